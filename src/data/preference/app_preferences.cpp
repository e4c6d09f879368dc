/*
 * Gives typed reads and writes of single preferences over one shared key-value store, and hands
 * the access token to a vault built on that same store. Getters answer from the store directly,
 * turning an absent value into an empty text or a default except where the caller receives an
 * optional. Savers are coroutines that finish their store write without suspending. Signing out is
 * the one larger operation: it ends an in-memory sign-in, rewrites the preferences in a single
 * edit, and falls back to dropping the token key when that edit fails.
 */
#include "data/preference/app_preferences.h"

#include "shared/log/log.h"

#include <utility>
#include <vector>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("AppPreferences");
const QString kClearUserDataFailedMessage = QStringLiteral("Ошибка при очистке данных пользователя");

QString prefKey(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The store is copied into store_ before being moved into the vault; this relies on store_ being
// declared first in the class, as members initialize in declaration order.
AppPreferences::AppPreferences(std::shared_ptr<KeyValueStore> store, std::shared_ptr<platform::Keychain> keychain)
    : store_(store), vault_(std::move(store), std::move(keychain))
{
}

QCoro::Task<bool> AppPreferences::saveSpParam(const QString &key, const QString &value)
{
    // Nothing is awaited, so the caller's thread does the write itself, including a wait of up to
    // 2000 ms for the lock file.
    co_return store_->setString(key, value);
}

QString AppPreferences::fetchSpParam(const QString &key) const
{
    // A missing key, a value of another type and a stored empty text all look the same to the
    // caller.
    return store_->getString(key).value_or(QString());
}

QCoro::Task<bool> AppPreferences::saveSettingsString(SettingsPrefKey key, const QString &value)
{
    co_return store_->setString(settingsPrefKeyName(key), value);
}

QString AppPreferences::getSettingsString(SettingsPrefKey key) const
{
    return store_->getString(settingsPrefKeyName(key)).value_or(QString());
}

QCoro::Task<bool> AppPreferences::saveBool(SettingsPrefKey key, bool value)
{
    co_return store_->setBool(settingsPrefKeyName(key), value);
}

bool AppPreferences::getBool(SettingsPrefKey key, bool defaultValue) const
{
    return store_->getBool(settingsPrefKeyName(key)).value_or(defaultValue);
}

QCoro::Task<bool> AppPreferences::saveBoolParam(bool value)
{
    co_return store_->setBool(prefKey(PrefKeys::devLogsEnabled), value);
}

bool AppPreferences::getBoolParam() const
{
    return store_->getBool(prefKey(PrefKeys::devLogsEnabled)).value_or(false);
}

QCoro::Task<bool> AppPreferences::saveUsername(const QString &name)
{
    co_return store_->setString(prefKey(PrefKeys::username), name);
}

std::optional<QString> AppPreferences::username() const
{
    return store_->getString(prefKey(PrefKeys::username));
}

QCoro::Task<bool> AppPreferences::saveLocalization(const QString &code)
{
    co_return store_->setString(prefKey(PrefKeys::localization), code);
}

QString AppPreferences::localization() const
{
    return store_->getString(prefKey(PrefKeys::localization)).value_or(QString());
}

QCoro::Task<> AppPreferences::saveCachedAppConfig(const QString &json)
{
    // The task carries no result, so a failed write shows only in the log.
    if (!store_->setString(prefKey(PrefKeys::remoteAppConfig), json))
        Log::w(QStringLiteral("Could not store the application configuration"), kLogName);
    co_return;
}

std::optional<QString> AppPreferences::cachedAppConfig() const
{
    return store_->getString(prefKey(PrefKeys::remoteAppConfig));
}

QCoro::Task<> AppPreferences::clearAuthData()
{
    vault_.clear();
    co_return;
}

QCoro::Task<> AppPreferences::removeSavedPassword()
{
    if (!store_->edit(&AccessTokenVault::removeSavedPassword))
        Log::e(QStringLiteral("Could not remove the saved password"), kLogName,
               ErrorObject::fromText(QStringLiteral("preference write failed")), StackTrace::capture());
    co_return;
}

QCoro::Task<> AppPreferences::clearCurrentUserData()
{
    // A sign-in kept in memory ends here too, whatever the file write does.
    vault_.forgetSessionToken();
    // The store may run this function twice, first on its copy in memory and then on the file
    // reread under the lock. It must therefore work from `values` alone, and `kept` is rebuilt
    // inside on each run.
    const bool saved = store_->edit([](PreferenceValues &values) {
        const QString logSwitch = prefKey(PrefKeys::devLogsEnabled);
        std::vector<std::pair<QString, QString>> kept;
        for (const char *key : {PrefKeys::username, PrefKeys::localization, PrefKeys::privacy, PrefKeys::devOverrideUrl,
                                PrefKeys::devOverridePort})
            kept.emplace_back(prefKey(key), values.getString(prefKey(key)).value_or(QString()));
        const bool logsEnabled = values.getBool(logSwitch).value_or(false);

        AccessTokenVault::removeToken(values);
        AccessTokenVault::removeSavedPassword(values);
        for (SettingsPrefKey settingsKey : kAllSettingsPrefKeys)
            values.remove(settingsPrefKeyName(settingsKey));
        // Kept keys stay present: an absent one comes back as an empty text.
        for (const auto &[key, value] : kept)
            values.setString(key, value);
        // An absent switch is stored as false, so the key exists afterwards either way.
        values.setBool(logSwitch, logsEnabled);
    });
    if (saved)
        co_return;
    Log::e(kClearUserDataFailedMessage, kLogName,
           ErrorObject::fromText(QStringLiteral("Could not write the preferences")), StackTrace::capture());
    // The token is still on disk; without its key it can never sign the next
    // start in.
    auto forgetting = vault_.forgetKey();
    co_await std::move(forgetting);
}

} // namespace orlix
