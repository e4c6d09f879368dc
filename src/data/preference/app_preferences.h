#pragma once

#include "data/preference/key_value_store.h"
#include "domain/entity/settings_pref_key.h"
#include "platform/api/keychain.h"
#include "shared/async/single_flight.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace orlix {

// Preference keys of the application, in one place.
namespace PrefKeys {
inline constexpr auto accessToken = "OrlixVPNAccessToken";
inline constexpr auto ivList = "randomKeyList";
inline constexpr auto legacyKey = "randomKey";
inline constexpr auto username = "username";
inline constexpr auto password = "password";
inline constexpr auto localization = "OrlixVPNLocalization";
inline constexpr auto privacy = "privacy";
inline constexpr auto devOverrideUrl = "dev_override_url";
inline constexpr auto devOverridePort = "dev_override_port";
inline constexpr auto devLogsEnabled = "dev_logs_enabled";
inline constexpr auto remoteAppConfig = "remote_app_config_v1";
inline constexpr auto failoverLastApi = "orlix.failover.lastApi";
inline constexpr auto failoverManifest = "orlix.failover.manifest";
inline constexpr auto failoverManifestSavedAt = "orlix.failover.manifestSavedAt";
inline constexpr auto vpnLastConnectIp = "vpn_last_connect_ip";
inline constexpr auto vpnLastConnectCountry = "vpn_last_connect_country";
inline constexpr auto pushToken = "fcm_push_token";
inline constexpr auto softUpdateDismissedVersion = "soft_update_dismissed_version";
inline constexpr auto softUpdateDismissedAtMs = "soft_update_dismissed_at_ms";
} // namespace PrefKeys

// Raised when the keychain cannot be reached (locked, no Secret Service, bus
// error). Unlike a missing key, this says nothing about the stored token, so
// nothing is deleted because of it.
class KeychainUnavailableError : public std::runtime_error {
public:
    explicit KeychainUnavailableError(const QString &message)
        : std::runtime_error(("Keychain unavailable: " + message).toStdString())
    {
    }
};

// The one preference store: typed access to the key-value store, plus the
// access token, kept encrypted (AES-256-CTR, PKCS#7) with a key that lives in
// the system keychain.
class AppPreferences {
public:
    // Name of the keychain item that holds the token key (Base64 of 32 bytes).
    static constexpr auto kKeychainKeyName = "orlix_access_token_key";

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

    // Encrypts and stores the token. An empty token is not stored (false). A
    // key that cannot be made or kept in the keychain stores nothing (false).
    QCoro::Task<bool> saveAccessToken(const QString &token);
    // The current token, or an empty text when none is stored or it cannot be
    // decrypted (then it is reported and the auth data is cleared). Throws
    // KeychainUnavailableError, deleting nothing, when the keychain fails.
    QCoro::Task<QString> _readAuthString();
    QCoro::Task<> clearAuthData();
    QCoro::Task<> removeSavedPassword();
    // Sign-out wipe: token, saved password and VPN settings go; user name,
    // language, privacy flag and developer settings stay.
    QCoro::Task<> clearCurrentUserData();

    // The raw store, for owners of keys with types of their own (the failover
    // keeps a millisecond timestamp).
    KeyValueStore &store() { return *store_; }

private:
    // What a search for the token key came to. `problem` says why for
    // invalid and failed; it never carries key material.
    struct KeyLookup {
        enum class Status { found, missing, invalid, failed };
        Status status = Status::missing;
        QByteArray key;
        QString problem;
    };

    // The key from memory, the keychain or the former "randomKey" entry (moved
    // to the keychain on the way). Concurrent callers share one lookup.
    QCoro::Task<KeyLookup> findKey();
    QCoro::Task<KeyLookup> lookUpKey();
    // As findKey, but makes and keeps a fresh key when there is none; found or
    // failed, never missing. Concurrent callers share one creation, so two
    // first saves cannot make two keys.
    QCoro::Task<KeyLookup> obtainKeyForWrite();
    QCoro::Task<KeyLookup> findOrCreateKey();

    // Each answers whether every removal reached the disk.
    bool removeAuthData();
    bool removePassword();
    bool removeIndexEntry(const QString &cipherText);

    std::shared_ptr<KeyValueStore> store_;
    std::shared_ptr<platform::Keychain> keychain_;
    std::optional<QByteArray> cachedKey_;
    SingleFlight<KeyLookup> keyLookup_;
    SingleFlight<KeyLookup> keyCreation_;
};

} // namespace orlix
