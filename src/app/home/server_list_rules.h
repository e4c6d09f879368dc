#pragma once

#include "app/services/server_catalog/server_list_enums.h"
#include "domain/entity/server_model.h"
#include "domain/entity/speedtest_model.h"

#include <QList>
#include <QMap>
#include <QString>

namespace orlix {

// The speed badge of a server: no speed test, empty; else by the download
// in thousands: below 10 low, below 50 medium, else high.
LevelConnectedVpn speedLevel(const QMap<QString, SpeedtestModel> &speedTests, qint64 serverId);

// What the list area shows, in this order of precedence: placeholders while
// the data load, the error with its retry when that load failed before a
// server could be chosen, else the list or the empty state.
enum class ServerListArea { loading, empty, list, error };
ServerListArea serverListArea(bool isSearchingByIp, bool isLoadingInitUser, bool isLoadingInitVPN, bool initVPNFailed,
                              qint64 selectedServerId, bool allListsEmpty);

// A row's blue ring: the selected server while the automatic one is not.
bool serverRowSelected(bool isAutoServerSelected, qint64 rowServerId, qint64 selectedServerId);

// One line of the list: a section's title, or one of its servers.
struct ServerListEntry {
    enum class Kind { title, row };
    Kind kind = Kind::row;
    ServerType section = ServerType::free;
    qint64 serverId = 0;
    QString flagCode;
    QString countryName;
    bool isFavourite = false;
    LevelConnectedVpn speed = LevelConnectedVpn::empty;
    bool isSelected = false;
    // The section's last row has more room below it.
    bool isLastInSection = false;

    bool operator==(const ServerListEntry &) const = default;
};

struct ServerListSections {
    QList<ServerModel> vip;
    QList<ServerModel> free;
    QList<ServerModel> premium;

    bool operator==(const ServerListSections &) const = default;
};

struct ServerRowContext {
    QMap<QString, SpeedtestModel> speedTests;
    bool isAutoServerSelected = false;
    qint64 selectedServerId = 0;
    QString language;
};

// The sections that have servers, VIP, free and premium, each its title and
// then its rows in list order.
QList<ServerListEntry> serverListEntries(const ServerListSections &sections, const ServerRowContext &context);

} // namespace orlix
