#pragma once

#include "app/l10n/app_localizations.h"
#include "app/services/server_catalog/vpn_server_service.h"
#include "app/services/vpn_connection/vpn_connection_service.h"
#include "app/services/vpn_settings/vpn_settings_service.h"
#include "shared/async/shared_future.h"

#include <QCoroTask>
#include <QProperty>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

// Everything the VPN needs from the data layer, handed on to the three
// services the facade makes.
struct VpnServiceUseCases {
    VpnSettingsUseCases settings;
    VpnServerUseCases servers;
    VpnConnectionUseCases connection;
    // Read at start-up to fill display values the engine did not restore.
    std::shared_ptr<FetchLastConnectedServerUseCase> fetchLastConnectedServer;
};

// The one way the rest of the application reaches the VPN: settings, server
// catalogue and connection behind one object, plus the start-up
// initialisation, the loading of the main flow's VPN data and the choice of
// the selected server.
class VpnService {
public:
    using OnError = NetworkRequestHandler::OnError;

    // Starts the initialisation at once; `onVpnStateChanged` hears whether
    // the tunnel is up (anything but disconnected).
    VpnService(AppEventBus &bus, std::function<void(bool)> onVpnStateChanged, VpnServiceUseCases useCases,
               VpnConnectionEnvironment environment);
    VpnService(const VpnService &) = delete;
    VpnService &operator=(const VpnService &) = delete;

    // The start-up initialisation that everybody waits on; it can fail.
    SharedFuture<void> initialization() const { return initialization_; }

    VPNStatus vpnStatus() const { return connection_->vpnStatus(); }
    const QProperty<VPNStatus> &vpnStatusObs() const { return connection_->vpnStatusObs(); }
    const QProperty<QString> &connectCountry() const { return connection_->connectCountry(); }
    const QProperty<QString> &connectIpServer() const { return connection_->connectIpServer(); }
    const QProperty<qint64> &connectCountryId() const { return connection_->connectCountryId(); }
    const QProperty<qint64> &connectVpnServerId() const { return connection_->connectVpnServerId(); }
    const QProperty<VpnTraffic> &trafficObs() const { return connection_->trafficObs(); }
    const QProperty<QList<VpnOutboundOption>> &outboundOptionsObs() const { return connection_->outboundOptionsObs(); }

    const QProperty<ServerModel> &selectedServer() const { return settings_->selectedServer(); }
    bool isAutoServerSelected() const { return settings_->isAutoServerSelected(); }
    const QProperty<bool> &isRecommended() const { return settings_->isRecommended(); }
    const QProperty<bool> &isLastSelected() const { return settings_->isLastSelected(); }
    const QProperty<bool> &isAutoconnect() const { return settings_->isAutoconnect(); }
    const QProperty<bool> &isKillSwitch() const { return settings_->isKillSwitch(); }
    const QProperty<ServerModel> &lastSelectedServer() const { return settings_->lastSelectedServer(); }
    const QProperty<ServerModel> &lastConnectedServer() const { return settings_->lastConnectedServer(); }

    const QProperty<QList<ServerModel>> &freeServers() const { return servers_->freeServers(); }
    const QProperty<QList<ServerModel>> &premiumServers() const { return servers_->premiumServers(); }
    const QProperty<QList<ServerModel>> &privateServers() const { return servers_->privateServers(); }
    const QProperty<QList<ServerModel>> &favouriteFreeServers() const { return servers_->favouriteFreeServers(); }
    const QProperty<QList<ServerModel>> &favouritePremiumServers() const { return servers_->favouritePremiumServers(); }
    const QProperty<QList<ServerModel>> &favouritePrivateServers() const { return servers_->favouritePrivateServers(); }
    const QProperty<QMap<QString, SpeedtestModel>> &speedTests() const { return servers_->speedTests(); }

    const QProperty<bool> &isLoadingInitData() const { return isLoadingInitData_; }
    // The last load of the main flow's data stopped on a failure.
    const QProperty<bool> &isInitDataFailed() const { return isInitDataFailed_; }
    // Why the load failed, as the text the user is shown: the engine's cause
    // when the engine could not be initialised, else the missing internet.
    const QProperty<TextKey> &initDataFailureText() const { return initDataFailureText_; }
    const QProperty<bool> &autoConnectRequested() const { return autoConnectRequested_; }
    // The VPN store lowers the request when it acts on it.
    void setAutoConnectRequested(bool value);

    QCoro::Task<> actionConnectVpn(bool automatic, qint64 countryId, OnError onError, qint64 serverId);
    QCoro::Task<bool> disconnectRequest(bool preserveDisplayInfo = false);
    QCoro::Task<bool> disconnectForReconnect();
    QCoro::Task<> clearDisconnectedSessionInfo();
    QCoro::Task<bool> hasNetworkConnection();
    QCoro::Task<> selectOutboundOption(QString tag);
    QCoro::Task<> refreshOutboundPing();

    QCoro::Task<> fetchSettingsParameters(SettingsPrefKey key);
    void setSettingsParameters(SettingsPrefKey key, std::optional<ServerModel> server = std::nullopt);
    QCoro::Task<> setServerSelectionStrategy(bool recommended);
    void selectServer(const ServerModel &server);

    QCoro::Task<bool> fetchFreeServers();
    QCoro::Task<bool> fetchPremiumServers();
    QCoro::Task<bool> fetchPrivateServers();
    void fetchFreeFavouritesServers();
    void fetchPremiumFavouritesServers();
    void fetchPrivateFavouritesServers();
    QCoro::Task<std::optional<ServerSearchResult>> searchServersByIp(QString ip);
    QCoro::Task<bool> setFavouriteServer(bool favourite, OnError onError, ServerModel server);
    void updateFavourite(qint64 serverId, bool favourite);

    // Waits for the initialisation, then re-reads the engine's state; fails
    // when the initialisation failed.
    QCoro::Task<> refreshState();
    // Loads the VPN data of the main flow; never fails outward, and says in
    // isInitDataFailed whether it stopped on a failure.
    QCoro::Task<> initDataMainFlow();
    // Chooses the selected server and may raise the auto-connect request,
    // after asking the user on the very first automatic connection.
    QCoro::Task<> initSelectedServer();

    VpnConnectionService &connection() { return *connection_; }
    VpnServerService &servers() { return *servers_; }
    VpnSettingsService &settings() { return *settings_; }

private:
    QCoro::Task<> init();
    // False when a server list could not be loaded.
    QCoro::Task<bool> loadMainFlowData();
    QCoro::Task<bool> askFirstConnect(ServerModel server);

    QProperty<bool> isLoadingInitData_{true};
    QProperty<bool> isInitDataFailed_{false};
    QProperty<TextKey> initDataFailureText_{TextKey::errorNoInternetMessage};
    QProperty<bool> autoConnectRequested_{false};
    VpnServiceUseCases useCases_;
    std::shared_ptr<NavigationService> navigation_;
    std::shared_ptr<TextLookup> texts_;
    std::unique_ptr<VpnSettingsService> settings_;
    std::unique_ptr<VpnServerService> servers_;
    std::unique_ptr<VpnConnectionService> connection_;
    SharedFuture<void> initialization_;
};

} // namespace orlix
