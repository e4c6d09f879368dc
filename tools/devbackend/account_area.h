#pragma once

#include "api_exchange.h"
#include "backend_state.h"
#include "routes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace orlix::devbackend {

class DevBackendServer;

// What the user area keeps for one account, made on the account's first
// request from a fixed demo set.
struct AccountAreaData {
    Json activeSubscription;
    QList<Json> activePlans;
    QList<Json> history; // newest first
    QList<Json> sessions;
    QList<Json> invitees;
    QList<Json> coupons;
    QList<Json> tickets;
    QList<Json> messages;
    QSet<QString> pushTokens;
    qint64 nextId = 1000;
};

// The user area's in-memory data of every account; emptied when the backend
// is reset, so the next request starts from the demo set again.
class AccountArea {
public:
    AccountArea(BackendState &state, AccountDemoSizes sizes);

    BackendState &state() { return state_; }
    AccountAreaData &of(const BackendUser &user);
    void clear() { data_.clear(); }

    // Runs `handler` for the account behind the request's token; a request
    // without a valid token gets the 401.
    using Handler = std::function<ApiReply(const ApiRequest &, const BackendUser &, AccountAreaData &)>;
    void route(DevBackendServer &server, const QString &method, const char *path, Handler handler);

private:
    BackendState &state_;
    AccountDemoSizes sizes_;
    QHash<int, AccountAreaData> data_;
};

// The id in the last segment of the path, when it is a whole number.
std::optional<qint64> pathId(const QString &path);
// The moment as the backend writes its dates.
std::string nowText();
// Sorts by one key ("-key" descending); items without it go last.
void sortItems(QList<Json> &items, QString key);
// The request's "where" as a JSON object: none when it is absent or a bare
// key, a 400 when it is not an object's JSON text.
std::expected<std::optional<Json>, ApiReply> whereOf(const ApiRequest &request);
// A 201 with {"_id": id, "_status": "OK"}.
ApiReply created(qint64 id);

void addActivityRoutes(DevBackendServer &server, AccountArea &area);
void addReferralRoutes(DevBackendServer &server, AccountArea &area);
void addSupportRoutes(DevBackendServer &server, AccountArea &area);

} // namespace orlix::devbackend
