#pragma once

#include "data/preference/settings_pref_key.h"
#include "domain/repositories/user_repository.h"

#include <memory>

namespace orlix {

class AppPreferences;

// The VPN settings go straight to the preference store, under the names of
// the SettingsPrefKey values; a server is kept as the JSON text of its record.
class UserRepositoryImpl final : public UserRepository {
public:
    explicit UserRepositoryImpl(std::shared_ptr<AppPreferences> preferences);

    QCoro::Task<bool> saveKillSwitch(bool on) override;
    QCoro::Task<bool> saveAutoConnect(bool on) override;
    QCoro::Task<bool> saveLastSelected(bool on) override;
    QCoro::Task<bool> saveRecommended(bool on) override;
    QCoro::Task<bool> saveLastSelectedServer(ServerModel server) override;
    QCoro::Task<bool> saveLastConnectedServer(ServerModel server) override;
    bool getKillSwitch() override;
    bool getAutoConnect() override;
    bool getLastSelected() override;
    bool getRecommended() override;
    std::optional<ServerModel> getLastSelectedServer() override;
    std::optional<ServerModel> getLastConnectedServer() override;

private:
    QCoro::Task<bool> saveServer(SettingsPrefKey key, ServerModel server);
    std::optional<ServerModel> server(SettingsPrefKey key) const;

    std::shared_ptr<AppPreferences> preferences_;
};

} // namespace orlix
