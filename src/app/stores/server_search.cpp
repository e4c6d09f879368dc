#include "app/stores/server_search.h"

#include <QHash>
#include <QRegularExpression>

#include <numeric>

namespace orlix {

namespace {

bool namedWith(const ServerCountryModel &country, const QString &query)
{
    if (country.name.toLower().contains(query))
        return true;
    for (const QString &name : country.names)
        if (name.toLower().contains(query))
            return true;
    return false;
}

QList<qsizetype> keptServers(const QList<ServerModel> &servers, const QString &query)
{
    QList<qsizetype> kept(servers.size());
    std::iota(kept.begin(), kept.end(), 0);
    if (query.isEmpty())
        return kept;
    kept.clear();
    // Thousands of servers share a few countries, and each keystroke filters
    // them all: a country's names are lowered once per search, not once per
    // server. A server whose country differs from the one remembered under
    // its id is judged by its own names.
    struct Verdict {
        QString name;
        QMap<QString, QString> names;
        bool named = false;
    };
    QHash<qint64, Verdict> countries;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const ServerCountryModel &country = servers.at(i).country;
        const auto known = countries.constFind(country.id);
        bool named = false;
        if (known != countries.cend() && known->name == country.name && known->names == country.names) {
            named = known->named;
        } else {
            named = namedWith(country, query);
            if (known == countries.cend())
                countries.insert(country.id, Verdict{country.name, country.names, named});
        }
        if (named)
            kept.append(i);
    }
    return kept;
}

QList<ServerModel> serversAt(const QList<ServerModel> &servers, const QList<qsizetype> &kept)
{
    // A first letter often keeps every server: the list given then shares
    // its data instead of copying each server.
    if (kept.size() == servers.size())
        return servers;
    QList<ServerModel> found;
    found.reserve(kept.size());
    for (const qsizetype i : kept)
        found.append(servers.at(i));
    return found;
}

} // namespace

bool isIpSearch(const QString &query)
{
    static const QRegularExpression addressLike(QStringLiteral("^[0-9.]+$"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return addressLike.match(query).hasMatch() && digit.match(query).hasMatch();
}

QList<ServerModel> filterServers(const QList<ServerModel> &servers, const QString &query)
{
    return serversAt(servers, keptServers(servers, query));
}

std::optional<QList<ServerModel>> ServerListFilter::filter(const QList<ServerModel> &servers, const QString &query,
                                                           const QList<ServerModel> &shown)
{
    QList<qsizetype> kept = keptServers(servers, query);
    if (servers.isSharedWith(source_) && kept == kept_ && shown.isSharedWith(answer_))
        return std::nullopt;
    source_ = servers;
    answer_ = serversAt(servers, kept);
    kept_ = std::move(kept);
    return answer_;
}

QList<ServerModel> favouritesOf(const QList<ServerModel> &servers)
{
    QList<ServerModel> favourites;
    for (const ServerModel &server : servers)
        if (server.isFavourite)
            favourites.append(server);
    return favourites;
}

QList<ServerModel> withFavourite(const QList<ServerModel> &servers, qint64 serverId, bool favourite)
{
    QList<ServerModel> changed = servers;
    for (ServerModel &server : changed)
        if (server.id == serverId)
            server.isFavourite = favourite;
    return changed;
}

} // namespace orlix
