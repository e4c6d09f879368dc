/*
 * Finds the country to show for a connection by searching the given server lists in order, and
 * builds one from the connection's own id and code when no server matches.
 */
#include "app/stores/auto_connected_country.h"

namespace orlix {

ServerCountryModel emptyConnectedCountry()
{
    return ServerCountryModel{};
}

ServerCountryModel autoConnectedCountryOf(const QList<const QList<ServerModel> *> &lists, qint64 connectCountryId,
                                          const QString &connectCountryCode)
{
    const QString code = connectCountryCode.toUpper();
    for (const QList<ServerModel> *list : lists) {
        for (const ServerModel &server : *list) {
            const bool sameId = connectCountryId > 0 && connectCountryId == server.countryId;
            // Either match is enough, so an earlier server with the same code wins over a later
            // one with the same id.
            const bool sameCode = !code.isEmpty() && code == server.country.isoName.toUpper();
            if (sameId || sameCode)
                return server.country;
        }
    }
    // The code as the connection stored it, not upper-cased.
    ServerCountryModel made;
    made.id = connectCountryId;
    made.name = connectCountryCode;
    made.isoName = connectCountryCode;
    made.flagPathIcon = connectCountryCode;
    return made;
}

} // namespace orlix
