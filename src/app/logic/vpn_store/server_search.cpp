#include "app/logic/vpn_store/server_search.h"

#include <QHash>
#include <QRegularExpression>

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

} // namespace

bool isIpSearch(const QString &query)
{
    static const QRegularExpression addressLike(QStringLiteral("^[0-9.]+$"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return addressLike.match(query).hasMatch() && digit.match(query).hasMatch();
}

QList<ServerModel> filterServers(const QList<ServerModel> &servers, const QString &query)
{
    if (query.isEmpty())
        return servers;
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
    QList<ServerModel> found;
    for (const ServerModel &server : servers) {
        const ServerCountryModel &country = server.country;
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
            found.append(server);
    }
    return found;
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
