#pragma once

#include "domain/entity/server_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// Digits and dots with at least one digit: the text is sent to the backend as
// a server address instead of filtering the loaded lists.
bool isIpSearch(const QString &query);

// The servers whose country is named (in any language) with `query`, which
// the caller has trimmed and lower-cased; an empty query gives the list back.
QList<ServerModel> filterServers(const QList<ServerModel> &servers, const QString &query);

// The search of one list that remembers its last answer: a keystroke that
// keeps the same servers of the same list (more letters of one country's
// name) costs neither a copy of thousands of servers nor a comparison of them.
class ServerListFilter {
public:
    // The servers of `servers` named with `query` (as filterServers), or
    // nothing when `shown` is this filter's last answer and still the answer.
    std::optional<QList<ServerModel>> filter(const QList<ServerModel> &servers, const QString &query,
                                             const QList<ServerModel> &shown);

private:
    QList<ServerModel> source_;
    QList<qsizetype> kept_;
    QList<ServerModel> answer_;
};

// The favourites of `servers`, in their order.
QList<ServerModel> favouritesOf(const QList<ServerModel> &servers);

// `servers` with every server of that id marked (or unmarked) as favourite.
QList<ServerModel> withFavourite(const QList<ServerModel> &servers, qint64 serverId, bool favourite);

} // namespace orlix
