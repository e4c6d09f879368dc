#include "data/repositories/user_repository_impl.h"

#include "data/preference/app_preferences.h"

namespace orlix {

UserRepositoryImpl::UserRepositoryImpl(std::shared_ptr<AppPreferences> preferences)
    : preferences_(std::move(preferences))
{
}

QCoro::Task<bool> UserRepositoryImpl::saveKillSwitch(bool on)
{
    return preferences_->saveBool(SettingsPrefKey::isKillSwitch, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveAutoConnect(bool on)
{
    return preferences_->saveBool(SettingsPrefKey::isAutoConnect, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveLastSelected(bool on)
{
    return preferences_->saveBool(SettingsPrefKey::isLastSelected, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveRecommended(bool on)
{
    return preferences_->saveBool(SettingsPrefKey::isRecommended, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveLastSelectedServer(ServerModel server)
{
    return saveServer(SettingsPrefKey::lastSelectedServer, std::move(server));
}

QCoro::Task<bool> UserRepositoryImpl::saveLastConnectedServer(ServerModel server)
{
    return saveServer(SettingsPrefKey::lastConnectedServer, std::move(server));
}

bool UserRepositoryImpl::getKillSwitch()
{
    return preferences_->getBool(SettingsPrefKey::isKillSwitch);
}

bool UserRepositoryImpl::getAutoConnect()
{
    return preferences_->getBool(SettingsPrefKey::isAutoConnect);
}

bool UserRepositoryImpl::getLastSelected()
{
    return preferences_->getBool(SettingsPrefKey::isLastSelected);
}

bool UserRepositoryImpl::getRecommended()
{
    return preferences_->getBool(SettingsPrefKey::isRecommended, true);
}

std::optional<ServerModel> UserRepositoryImpl::getLastSelectedServer()
{
    return server(SettingsPrefKey::lastSelectedServer);
}

std::optional<ServerModel> UserRepositoryImpl::getLastConnectedServer()
{
    return server(SettingsPrefKey::lastConnectedServer);
}

QCoro::Task<bool> UserRepositoryImpl::saveServer(SettingsPrefKey key, ServerModel server)
{
    const QString text = jsonText(server.toJson());
    co_return co_await preferences_->saveSettingsString(key, text);
}

std::optional<ServerModel> UserRepositoryImpl::server(SettingsPrefKey key) const
{
    const std::string text = preferences_->getSettingsString(key).toStdString();
    if (text.empty())
        return std::nullopt;
    const Json stored = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (stored.is_discarded() || !stored.is_object())
        return std::nullopt;
    try {
        return ServerModel::fromJson(stored);
    } catch (const TypeError &) {
        // A server this version cannot read is as good as none; the stored
        // text stays as it is.
        return std::nullopt;
    }
}

} // namespace orlix
