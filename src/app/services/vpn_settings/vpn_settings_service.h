#pragma once

#include "domain/entity/server_model.h"
#include "domain/entity/settings_pref_key.h"
#include "domain/use_cases/settings/settings_use_cases.h"

#include <QCoroTask>
#include <QProperty>

#include <memory>
#include <optional>

namespace orlix {

// The twelve settings use cases the VPN settings read and write through.
struct VpnSettingsUseCases {
    std::shared_ptr<FetchKillSwitchUseCase> fetchKillSwitch;
    std::shared_ptr<FetchAutoConnectUseCase> fetchAutoConnect;
    std::shared_ptr<FetchLastSelectedUseCase> fetchLastSelected;
    std::shared_ptr<FetchRecommendedUseCase> fetchRecommended;
    std::shared_ptr<FetchLastSelectedServerUseCase> fetchLastSelectedServer;
    std::shared_ptr<FetchLastConnectedServerUseCase> fetchLastConnectedServer;
    std::shared_ptr<SaveKillSwitchUseCase> saveKillSwitch;
    std::shared_ptr<SaveAutoConnectUseCase> saveAutoConnect;
    std::shared_ptr<SaveLastSelectedUseCase> saveLastSelected;
    std::shared_ptr<SaveRecommendedUseCase> saveRecommended;
    std::shared_ptr<SaveLastSelectedServerUseCase> saveLastSelectedServer;
    std::shared_ptr<SaveLastConnectedServerUseCase> saveLastConnectedServer;

    // All twelve over one repository.
    static VpnSettingsUseCases over(const std::shared_ptr<UserRepository> &repository);
};

// The VPN settings of this installation as observable values, mirrored into
// the preferences. The kill switch is only kept and shown; nothing acts on it.
class VpnSettingsService {
public:
    explicit VpnSettingsService(VpnSettingsUseCases useCases);

    const QProperty<bool> &isKillSwitch() const { return isKillSwitch_; }
    const QProperty<bool> &isAutoconnect() const { return isAutoconnect_; }
    const QProperty<bool> &isLastSelected() const { return isLastSelected_; }
    const QProperty<bool> &isRecommended() const { return isRecommended_; }
    const QProperty<ServerModel> &selectedServer() const { return selectedServer_; }
    const QProperty<ServerModel> &lastSelectedServer() const { return lastSelectedServer_; }
    const QProperty<ServerModel> &lastConnectedServer() const { return lastConnectedServer_; }
    QBindable<ServerModel> bindableSelectedServer() { return QBindable<ServerModel>(&selectedServer_); }

    // Loads one stored value into its observable; a missing server reads as
    // the empty one.
    void fetch(SettingsPrefKey key);
    // A flag key inverts the flag in memory and starts storing the new value;
    // a server key sets the value (for lastSelectedServer: the selected
    // server) and starts storing the server. Nothing waits for the write.
    void save(std::optional<ServerModel> server, SettingsPrefKey key);
    // Recommended or last-selected mode: both flags, opposite, both stored.
    QCoro::Task<> setServerSelectionStrategy(bool recommended);
    // Repairs two equal strategy flags: both on becomes recommended mode, both
    // off last-selected mode.
    QCoro::Task<> normalizeServerSelectionStrategy();
    void selectServer(const ServerModel &server);
    // Sets the last connected server and starts storing it. The connection
    // calls this on every status snapshot while the tunnel is up, so a server
    // that was stored already is not written again.
    void saveLastConnected(const ServerModel &server);
    bool isAutoServerSelected() const { return selectedServer_.value().id == -1; }

private:
    void store(QCoro::Task<bool> write, const QString &what);

    VpnSettingsUseCases useCases_;
    QProperty<bool> isKillSwitch_{false};
    QProperty<bool> isAutoconnect_{false};
    QProperty<bool> isLastSelected_{false};
    QProperty<bool> isRecommended_{false};
    QProperty<ServerModel> selectedServer_;
    QProperty<ServerModel> lastSelectedServer_;
    QProperty<ServerModel> lastConnectedServer_;
    std::optional<ServerModel> storedLastConnected_;
};

} // namespace orlix
