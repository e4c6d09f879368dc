#pragma once

#include "data/preference/access_token_vault.h"
#include "data/preference/key_value_store.h"
#include "data/preference/pref_keys.h"
#include "domain/entity/settings_pref_key.h"
#include "platform/api/keychain.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orlix {

// The one preference store: typed access to the key-value store. The access
// token is kept by its vault; the token calls here hand over to it.
class AppPreferences {
public:
    static constexpr auto kKeychainKeyName = AccessTokenVault::kKeychainKeyName;

    AppPreferences(std::shared_ptr<KeyValueStore> store, std::shared_ptr<platform::Keychain> keychain);

    QCoro::Task<bool> saveSpParam(const QString &key, const QString &value);
    QString fetchSpParam(const QString &key) const;

    QCoro::Task<bool> saveSettingsString(SettingsPrefKey key, const QString &value);
    QString getSettingsString(SettingsPrefKey key) const;
    QCoro::Task<bool> saveBool(SettingsPrefKey key, bool value);
    bool getBool(SettingsPrefKey key, bool defaultValue = false) const;

    // The developer log switch, "dev_logs_enabled".
    QCoro::Task<bool> saveBoolParam(bool value);
    bool getBoolParam() const;

    QCoro::Task<bool> saveUsername(const QString &name);
    std::optional<QString> username() const;
    QCoro::Task<bool> saveLocalization(const QString &code);
    QString localization() const;
    QCoro::Task<> saveCachedAppConfig(const QString &json);
    std::optional<QString> cachedAppConfig() const;

    // See AccessTokenVault::save and read.
    QCoro::Task<bool> saveAccessToken(const QString &token) { return vault_.save(token); }
    // See AccessTokenVault::keptForThisRunOnly.
    bool signInKeptForThisRunOnly() const { return vault_.keptForThisRunOnly(); }
    // See AccessTokenVault::storedTokenLocked.
    bool storedSignInLocked() const { return vault_.storedTokenLocked(); }
    QCoro::Task<QString> _readAuthString() { return vault_.read(); }
    QCoro::Task<> clearAuthData();
    QCoro::Task<> removeSavedPassword();
    // Sign-out wipe, one write: token, saved password and VPN settings go;
    // user name, language, privacy flag and developer settings stay.
    QCoro::Task<> clearCurrentUserData();

    // The raw store, for owners of keys with types of their own (the failover
    // keeps a millisecond timestamp).
    KeyValueStore &store() { return *store_; }

private:
    std::shared_ptr<KeyValueStore> store_;
    AccessTokenVault vault_;
};

} // namespace orlix
