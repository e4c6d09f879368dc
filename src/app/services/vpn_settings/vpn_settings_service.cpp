#include "app/services/vpn_settings/vpn_settings_service.h"

#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

namespace orlix {

VpnSettingsUseCases VpnSettingsUseCases::over(const std::shared_ptr<UserRepository> &repository)
{
    VpnSettingsUseCases useCases;
    useCases.fetchKillSwitch = std::make_shared<FetchKillSwitchUseCase>(repository);
    useCases.fetchAutoConnect = std::make_shared<FetchAutoConnectUseCase>(repository);
    useCases.fetchLastSelected = std::make_shared<FetchLastSelectedUseCase>(repository);
    useCases.fetchRecommended = std::make_shared<FetchRecommendedUseCase>(repository);
    useCases.fetchLastSelectedServer = std::make_shared<FetchLastSelectedServerUseCase>(repository);
    useCases.fetchLastConnectedServer = std::make_shared<FetchLastConnectedServerUseCase>(repository);
    useCases.saveKillSwitch = std::make_shared<SaveKillSwitchUseCase>(repository);
    useCases.saveAutoConnect = std::make_shared<SaveAutoConnectUseCase>(repository);
    useCases.saveLastSelected = std::make_shared<SaveLastSelectedUseCase>(repository);
    useCases.saveRecommended = std::make_shared<SaveRecommendedUseCase>(repository);
    useCases.saveLastSelectedServer = std::make_shared<SaveLastSelectedServerUseCase>(repository);
    useCases.saveLastConnectedServer = std::make_shared<SaveLastConnectedServerUseCase>(repository);
    return useCases;
}

VpnSettingsService::VpnSettingsService(VpnSettingsUseCases useCases) : useCases_(std::move(useCases)) {}

void VpnSettingsService::fetch(SettingsPrefKey key)
{
    ActionGuard action;
    switch (key) {
    case SettingsPrefKey::isKillSwitch:
        isKillSwitch_ = useCases_.fetchKillSwitch->execute();
        break;
    case SettingsPrefKey::isAutoConnect:
        isAutoconnect_ = useCases_.fetchAutoConnect->execute();
        break;
    case SettingsPrefKey::isLastSelected:
        isLastSelected_ = useCases_.fetchLastSelected->execute();
        break;
    case SettingsPrefKey::isRecommended:
        isRecommended_ = useCases_.fetchRecommended->execute();
        break;
    case SettingsPrefKey::lastSelectedServer:
        lastSelectedServer_ = useCases_.fetchLastSelectedServer->execute().value_or(ServerModel{});
        break;
    case SettingsPrefKey::lastConnectedServer: {
        const std::optional<ServerModel> stored = useCases_.fetchLastConnectedServer->execute();
        lastConnectedServer_ = stored.value_or(ServerModel{});
        storedLastConnected_ = stored;
        break;
    }
    }
}

void VpnSettingsService::store(QCoro::Task<bool> write, const QString &what)
{
    spawn(std::move(write), QStringLiteral("storing the VPN setting ") + what);
}

void VpnSettingsService::save(std::optional<ServerModel> server, SettingsPrefKey key)
{
    const QString name = settingsPrefKeyName(key);
    ActionGuard action;
    switch (key) {
    case SettingsPrefKey::isKillSwitch:
        isKillSwitch_ = !isKillSwitch_.value();
        store(useCases_.saveKillSwitch->execute(isKillSwitch_.value()), name);
        break;
    case SettingsPrefKey::isAutoConnect:
        isAutoconnect_ = !isAutoconnect_.value();
        store(useCases_.saveAutoConnect->execute(isAutoconnect_.value()), name);
        break;
    case SettingsPrefKey::isLastSelected:
        isLastSelected_ = !isLastSelected_.value();
        store(useCases_.saveLastSelected->execute(isLastSelected_.value()), name);
        break;
    case SettingsPrefKey::isRecommended:
        isRecommended_ = !isRecommended_.value();
        store(useCases_.saveRecommended->execute(isRecommended_.value()), name);
        break;
    case SettingsPrefKey::lastSelectedServer: {
        const ServerModel chosen = server.value_or(ServerModel{});
        selectedServer_ = chosen;
        store(useCases_.saveLastSelectedServer->execute(chosen), name);
        break;
    }
    case SettingsPrefKey::lastConnectedServer: {
        const ServerModel connected = server.value_or(ServerModel{});
        lastConnectedServer_ = connected;
        storedLastConnected_ = connected;
        store(useCases_.saveLastConnectedServer->execute(connected), name);
        break;
    }
    }
}

QCoro::Task<> VpnSettingsService::setServerSelectionStrategy(bool recommended)
{
    {
        ActionGuard action;
        isRecommended_ = recommended;
        isLastSelected_ = !recommended;
    }
    // Both writes run at once; tasks start when made.
    auto recommendedWrite = useCases_.saveRecommended->execute(recommended);
    auto lastSelectedWrite = useCases_.saveLastSelected->execute(!recommended);
    co_await std::move(recommendedWrite);
    co_await std::move(lastSelectedWrite);
}

QCoro::Task<> VpnSettingsService::normalizeServerSelectionStrategy()
{
    if (isRecommended_.value() == isLastSelected_.value())
        co_await setServerSelectionStrategy(isRecommended_.value());
}

void VpnSettingsService::selectServer(const ServerModel &server)
{
    ActionGuard action;
    selectedServer_ = server;
}

void VpnSettingsService::saveLastConnected(const ServerModel &server)
{
    {
        ActionGuard action;
        lastConnectedServer_ = server;
    }
    if (storedLastConnected_ == server)
        return;
    storedLastConnected_ = server;
    store(useCases_.saveLastConnectedServer->execute(server),
          settingsPrefKeyName(SettingsPrefKey::lastConnectedServer));
}

} // namespace orlix
