/*
 * Flattens the three server lists into the lines of one list and picks which area the list's place
 * shows. Nothing is kept between calls. serverListEntries builds each row through speedLevel and
 * serverRowSelected, while serverListArea works apart from them, on flags and an id alone.
 */
#include "app/home/server_list_rules.h"

#include "app/home/home_rules.h"

namespace orlix {

LevelConnectedVpn speedLevel(const QMap<QString, SpeedtestModel> &speedTests, qint64 serverId)
{
    // The map is keyed by the id in decimal text, so server 42 is looked up as "42".
    const auto found = speedTests.constFind(QString::number(serverId));
    if (found == speedTests.constEnd())
        return LevelConnectedVpn::empty;
    // A download of 9999 gives 9.999 and is low, 10000 gives 10 and is medium, 50000 gives 50 and
    // is high. A recorded test of 0 is low, not empty.
    const double thousands = double(found->download) / 1000.0;
    if (thousands < 10)
        return LevelConnectedVpn::low;
    if (thousands < 50)
        return LevelConnectedVpn::medium;
    return LevelConnectedVpn::high;
}

ServerListArea serverListArea(bool isSearchingByIp, bool isLoadingInitUser, bool isLoadingInitVPN, bool initVPNFailed,
                              qint64 selectedServerId, bool allListsEmpty)
{
    if (isSearchingByIp || isLoadingInitUser || isLoadingInitVPN)
        return ServerListArea::loading;
    // Without a chosen server the list would wait for good.
    if (selectedServerId == 0)
        return initVPNFailed ? ServerListArea::error : ServerListArea::loading;
    // Only reached with a chosen server, so a failed load still shows the list then.
    return allListsEmpty ? ServerListArea::empty : ServerListArea::list;
}

bool serverRowSelected(bool isAutoServerSelected, qint64 rowServerId, qint64 selectedServerId)
{
    return !isAutoServerSelected && rowServerId == selectedServerId;
}

QList<ServerListEntry> serverListEntries(const ServerListSections &sections, const ServerRowContext &context)
{
    QList<ServerListEntry> entries;
    // The 3 leaves room for one title per section.
    entries.reserve(sections.vip.size() + sections.free.size() + sections.premium.size() + 3);
    // Upper-cased once: the names' keys are, and an upper-case code then
    // costs each of thousands of rows no new string.
    const QString language = context.language.toUpper();
    const auto addSection = [&](ServerType type, const QList<ServerModel> &servers) {
        if (servers.isEmpty())
            return;
        ServerListEntry title;
        title.kind = ServerListEntry::Kind::title;
        title.section = type;
        entries << title;
        for (const ServerModel &server : servers) {
            ServerListEntry row;
            row.section = type;
            row.serverId = server.id;
            row.flagCode = server.country.flagPathIcon;
            row.countryName = localizedCountryName(server.country, language);
            row.isFavourite = server.isFavourite;
            row.speed = speedLevel(context.speedTests, server.id);
            row.isSelected = serverRowSelected(context.isAutoServerSelected, server.id, context.selectedServerId);
            entries << row;
        }
        // The early return for an empty section guarantees that the last entry is a row here, not
        // a title.
        entries.last().isLastInSection = true;
    };
    addSection(ServerType::vip, sections.vip);
    addSection(ServerType::free, sections.free);
    addSection(ServerType::premium, sections.premium);
    return entries;
}

} // namespace orlix
