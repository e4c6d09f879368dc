#include "data/preference/app_preferences.h"

#include "shared/crypto/aes_ctr.h"
#include "shared/crypto/random_bytes.h"
#include "shared/log/log.h"
#include "shared/utils/strict_decoding.h"

#include <QCoroFuture>

#include <expected>
#include <utility>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("AppPreferences");
const QString kCorruptedAuthDataMessage = QStringLiteral("Повреждены сохранённые данные авторизации. Требуется вход.");
const QString kClearUserDataFailedMessage = QStringLiteral("Ошибка при очистке данных пользователя");
const QString kMissingKeyMessage = QStringLiteral("Missing authentication encryption key");

constexpr int kIvSize = crypto::kAesBlockSize;

// The stored token cannot be decoded: the data is in the wrong format. The
// text names what is wrong, never the token, the key or the ciphertext.
class AuthDataFormatError : public std::runtime_error {
public:
    explicit AuthDataFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QString prefKey(const char *name)
{
    return QString::fromLatin1(name);
}

std::optional<QByteArray> decodeKey(const QByteArray &base64)
{
    auto key = decodeBase64Strict(base64);
    if (!key || key->size() != crypto::kAes256KeySize)
        return std::nullopt;
    return key;
}

std::optional<qsizetype> parsePosition(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<qsizetype>(value);
}

// Index entries are named by a token ciphertext: Base64 of whole AES blocks.
// Requiring that shape keeps a damaged "OrlixVPNAccessToken" from naming, and
// so deleting, an unrelated preference.
bool looksLikeCipherText(const QString &text)
{
    const QByteArray ascii = text.toUtf8();
    const auto bytes = decodeBase64Strict(ascii);
    return bytes && !bytes->isEmpty() && bytes->size() % crypto::kAesBlockSize == 0 && bytes->toBase64() == ascii;
}

} // namespace

AppPreferences::AppPreferences(std::shared_ptr<KeyValueStore> store, std::shared_ptr<platform::Keychain> keychain)
    : store_(std::move(store)), keychain_(std::move(keychain))
{
}

QCoro::Task<bool> AppPreferences::saveSpParam(const QString &key, const QString &value)
{
    co_return store_->setString(key, value);
}

QString AppPreferences::fetchSpParam(const QString &key) const
{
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
    if (!store_->setString(prefKey(PrefKeys::remoteAppConfig), json))
        Log::w(QStringLiteral("Could not store the application configuration"), kLogName);
    co_return;
}

std::optional<QString> AppPreferences::cachedAppConfig() const
{
    return store_->getString(prefKey(PrefKeys::remoteAppConfig));
}

QCoro::Task<bool> AppPreferences::saveAccessToken(const QString &token)
{
    if (token.isEmpty())
        co_return false;

    const KeyLookup lookup = co_await obtainKeyForWrite();
    if (lookup.status != KeyLookup::Status::found) {
        // A token stored without its key in the keychain would be unreadable
        // at the next start; better to store nothing and say so.
        Log::e(QStringLiteral("No key for the access token; the token was not saved"), kLogName,
               ErrorObject::fromText(lookup.problem), StackTrace::capture());
        co_return false;
    }

    // From here to the last write nothing is awaited: the IV list is read,
    // extended and written back without another caller in between.
    const auto iv = crypto::randomBytes(kIvSize);
    if (!iv) {
        Log::e(QStringLiteral("No random bytes for the token IV; the token was not saved"), kLogName);
        co_return false;
    }
    const auto cipher = crypto::aes256CtrEncrypt(lookup.key, *iv, token.toUtf8());
    if (!cipher) {
        Log::e(QStringLiteral("Could not encrypt the access token"), kLogName, ErrorObject::fromText(cipher.error()),
               StackTrace::capture());
        co_return false;
    }
    const QString cipherText = QString::fromLatin1(cipher->toBase64());

    QStringList ivs = store_->getStringList(prefKey(PrefKeys::ivList)).value_or(QStringList());
    ivs.append(QString::fromLatin1(iv->toBase64()));
    if (!store_->setStringList(prefKey(PrefKeys::ivList), ivs))
        co_return false;
    if (!store_->setString(cipherText, QString::number(ivs.size() - 1)))
        co_return false;

    const std::optional<QString> previous = store_->getString(prefKey(PrefKeys::accessToken));
    if (!store_->setString(prefKey(PrefKeys::accessToken), cipherText)) {
        removeIndexEntry(cipherText);
        co_return false;
    }
    // The former ciphertext is referenced by nothing now. The IV list stays
    // append-only: positions held by other entries must not move.
    if (previous && *previous != cipherText)
        removeIndexEntry(*previous);
    co_return true;
}

QCoro::Task<QString> AppPreferences::_readAuthString()
{
    if (!store_->contains(prefKey(PrefKeys::accessToken)))
        co_return QString();

    const KeyLookup lookup = co_await findKey();
    if (lookup.status == KeyLookup::Status::failed) {
        // Not knowing the key is no sign of damage: keep everything and let
        // the caller retry once the keychain is back.
        const KeychainUnavailableError error(lookup.problem);
        Log::e(QStringLiteral("Cannot read the access token key; the stored token is kept"), kLogName,
               ErrorObject::of(error), StackTrace::capture());
        throw error;
    }

    // The lookup may have waited; what it waited for may have changed the store.
    const std::optional<QString> cipherText = store_->getString(prefKey(PrefKeys::accessToken));
    if (!cipherText && !store_->contains(prefKey(PrefKeys::accessToken)))
        co_return QString();

    const auto decrypted = [&]() -> std::expected<QString, QString> {
        if (lookup.status == KeyLookup::Status::missing)
            return std::unexpected(kMissingKeyMessage);
        if (lookup.status == KeyLookup::Status::invalid)
            return std::unexpected(lookup.problem);
        if (!cipherText)
            return std::unexpected(QStringLiteral("The stored access token is not a text"));
        const std::optional<QString> indexText = store_->getString(*cipherText);
        if (!indexText)
            return std::unexpected(QStringLiteral("The stored access token has no IV index entry"));
        const std::optional<qsizetype> position = parsePosition(*indexText);
        if (!position)
            return std::unexpected(QStringLiteral("The IV index entry of the access token is not a number"));
        const QStringList ivs = store_->getStringList(prefKey(PrefKeys::ivList)).value_or(QStringList());
        if (*position < 0 || *position >= ivs.size())
            return std::unexpected(
                QStringLiteral("IV position %1 is outside the IV list of %2").arg(*position).arg(ivs.size()));
        const std::optional<QByteArray> iv = decodeBase64Strict(ivs.at(*position).toUtf8());
        if (!iv || iv->size() != kIvSize)
            return std::unexpected(QStringLiteral("The IV at position %1 is not Base64 of 16 bytes").arg(*position));
        const std::optional<QByteArray> cipher = decodeBase64Strict(cipherText->toUtf8());
        if (!cipher)
            return std::unexpected(QStringLiteral("The stored access token is not valid Base64"));
        const auto plain = crypto::aes256CtrDecrypt(lookup.key, *iv, *cipher);
        if (!plain)
            return std::unexpected(QStringLiteral("Cannot decrypt the access token: ") + plain.error());
        std::optional<QString> text = decodeUtf8Strict(*plain);
        if (!text)
            return std::unexpected(QStringLiteral("The decrypted access token is not valid UTF-8"));
        return *text;
    }();
    if (decrypted)
        co_return *decrypted;

    const AuthDataFormatError error(decrypted.error());
    Log::e(kCorruptedAuthDataMessage, kLogName, ErrorObject::of(error), StackTrace::capture());
    co_await clearAuthData();
    co_return QString();
}

QCoro::Task<> AppPreferences::clearAuthData()
{
    if (!removeAuthData())
        Log::e(QStringLiteral("Could not remove the stored sign-in data"), kLogName,
               ErrorObject::fromText(QStringLiteral("preference write failed")), StackTrace::capture());
    co_return;
}

QCoro::Task<> AppPreferences::removeSavedPassword()
{
    if (!removePassword())
        Log::e(QStringLiteral("Could not remove the saved password"), kLogName,
               ErrorObject::fromText(QStringLiteral("preference write failed")), StackTrace::capture());
    co_return;
}

QCoro::Task<> AppPreferences::clearCurrentUserData()
{
    try {
        const QString name = store_->getString(prefKey(PrefKeys::username)).value_or(QString());
        const QString language = store_->getString(prefKey(PrefKeys::localization)).value_or(QString());
        const QString privacy = store_->getString(prefKey(PrefKeys::privacy)).value_or(QString());
        const QString overrideUrl = store_->getString(prefKey(PrefKeys::devOverrideUrl)).value_or(QString());
        const QString overridePort = store_->getString(prefKey(PrefKeys::devOverridePort)).value_or(QString());
        const bool logsEnabled = store_->getBool(prefKey(PrefKeys::devLogsEnabled)).value_or(false);

        // Every step runs even after one fails: the token must go whatever
        // happens to the settings, and the kept values must be written back.
        QStringList failed;
        if (!removeAuthData())
            failed << QStringLiteral("sign-in data");
        for (SettingsPrefKey settingsKey : kAllSettingsPrefKeys) {
            if (!store_->remove(settingsPrefKeyName(settingsKey)))
                failed << settingsPrefKeyName(settingsKey);
        }
        const std::pair<const char *, QString> kept[] = {
            {PrefKeys::username, name},
            {PrefKeys::localization, language},
            {PrefKeys::privacy, privacy},
            {PrefKeys::devOverrideUrl, overrideUrl},
            {PrefKeys::devOverridePort, overridePort},
        };
        for (const auto &[keptKey, value] : kept) {
            if (!store_->setString(prefKey(keptKey), value))
                failed << prefKey(keptKey);
        }
        if (!store_->setBool(prefKey(PrefKeys::devLogsEnabled), logsEnabled))
            failed << prefKey(PrefKeys::devLogsEnabled);

        if (!failed.isEmpty())
            Log::e(kClearUserDataFailedMessage, kLogName,
                   ErrorObject::fromText(QStringLiteral("Could not write: ") + failed.join(QStringLiteral(", "))),
                   StackTrace::capture());
    } catch (...) {
        Log::e(kClearUserDataFailedMessage, kLogName, ErrorObject::fromCurrentException(), StackTrace::capture());
    }
    co_return;
}

QCoro::Task<AppPreferences::KeyLookup> AppPreferences::findKey()
{
    if (cachedKey_)
        co_return KeyLookup{KeyLookup::Status::found, *cachedKey_, {}};
    co_return co_await keyLookup_.run([this] { return lookUpKey(); });
}

QCoro::Task<AppPreferences::KeyLookup> AppPreferences::lookUpKey()
{
    const platform::KeychainResult stored = co_await keychain_->read(QString::fromLatin1(kKeychainKeyName));
    if (cachedKey_)
        co_return KeyLookup{KeyLookup::Status::found, *cachedKey_, {}};
    if (stored.failed())
        co_return KeyLookup{KeyLookup::Status::failed, {}, stored.errorMessage};
    if (stored.ok()) {
        const std::optional<QByteArray> keyBytes = decodeKey(stored.data);
        if (!keyBytes)
            co_return KeyLookup{KeyLookup::Status::invalid, {},
                                QStringLiteral("The key in the keychain is not Base64 of 32 bytes")};
        cachedKey_ = *keyBytes;
        co_return KeyLookup{KeyLookup::Status::found, *keyBytes, {}};
    }

    // Only a keychain that answered "not found" sends us to the former place.
    if (!store_->contains(prefKey(PrefKeys::legacyKey)))
        co_return KeyLookup{KeyLookup::Status::missing, {}, {}};
    const std::optional<QString> legacy = store_->getString(prefKey(PrefKeys::legacyKey));
    const std::optional<QByteArray> keyBytes = legacy ? decodeKey(legacy->toUtf8()) : std::nullopt;
    if (!keyBytes)
        co_return KeyLookup{KeyLookup::Status::invalid, {},
                            QStringLiteral("The former key entry is not Base64 of 32 bytes")};

    const platform::KeychainResult moved = co_await keychain_->write(QString::fromLatin1(kKeychainKeyName), keyBytes->toBase64());
    if (!moved.ok()) {
        // The former entry stays until the keychain holds the key; this call
        // goes on with it, and the next lookup tries the move again.
        Log::e(QStringLiteral("Could not move the access token key to the keychain"), kLogName,
               ErrorObject::fromText(moved.errorMessage), StackTrace::capture());
        co_return KeyLookup{KeyLookup::Status::found, *keyBytes, {}};
    }
    cachedKey_ = *keyBytes;
    if (!store_->remove(prefKey(PrefKeys::legacyKey)))
        Log::w(QStringLiteral("Could not remove the former key entry"), kLogName);
    co_return KeyLookup{KeyLookup::Status::found, *keyBytes, {}};
}

QCoro::Task<AppPreferences::KeyLookup> AppPreferences::obtainKeyForWrite()
{
    if (cachedKey_)
        co_return KeyLookup{KeyLookup::Status::found, *cachedKey_, {}};
    co_return co_await keyCreation_.run([this] { return findOrCreateKey(); });
}

QCoro::Task<AppPreferences::KeyLookup> AppPreferences::findOrCreateKey()
{
    const KeyLookup existing = co_await findKey();
    if (existing.status == KeyLookup::Status::found || existing.status == KeyLookup::Status::failed)
        co_return existing;
    if (existing.status == KeyLookup::Status::invalid)
        Log::w(QStringLiteral("Replacing an unusable access token key: ") + existing.problem, kLogName);

    const std::optional<QByteArray> fresh = crypto::randomBytes(crypto::kAes256KeySize);
    if (!fresh)
        co_return KeyLookup{KeyLookup::Status::failed, {}, QStringLiteral("The random source failed")};
    const platform::KeychainResult written = co_await keychain_->write(QString::fromLatin1(kKeychainKeyName), fresh->toBase64());
    if (!written.ok())
        co_return KeyLookup{KeyLookup::Status::failed, {},
                            QStringLiteral("Cannot store the key in the keychain: ") + written.errorMessage};
    cachedKey_ = *fresh;
    // A former entry is only consulted while the keychain is empty, which it
    // no longer is.
    if (store_->contains(prefKey(PrefKeys::legacyKey)) && !store_->remove(prefKey(PrefKeys::legacyKey)))
        Log::w(QStringLiteral("Could not remove the former key entry"), kLogName);
    co_return KeyLookup{KeyLookup::Status::found, *fresh, {}};
}

bool AppPreferences::removeAuthData()
{
    const std::optional<QString> cipherText = store_->getString(prefKey(PrefKeys::accessToken));
    bool ok = store_->remove(prefKey(PrefKeys::accessToken));
    // The index entry goes only after the token: a stored token always finds its IV.
    if (ok && cipherText)
        ok = removeIndexEntry(*cipherText);
    return removePassword() && ok;
}

bool AppPreferences::removePassword()
{
    bool ok = true;
    if (const std::optional<QString> entryName = store_->getString(prefKey(PrefKeys::password))) {
        const std::optional<QString> entry = store_->getString(*entryName);
        if (entry && parsePosition(*entry))
            ok = store_->remove(*entryName);
    }
    return store_->remove(prefKey(PrefKeys::password)) && ok;
}

bool AppPreferences::removeIndexEntry(const QString &cipherText)
{
    if (!looksLikeCipherText(cipherText))
        return true;
    const std::optional<QString> entry = store_->getString(cipherText);
    if (!entry || !parsePosition(*entry))
        return true;
    return store_->remove(cipherText);
}

} // namespace orlix
