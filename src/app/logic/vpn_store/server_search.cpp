#include "app/logic/vpn_store/server_search.h"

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
    QList<ServerModel> found;
    for (const ServerModel &server : servers)
        if (namedWith(server.country, query))
            found.append(server);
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
