/*
 * Keeps the access token encrypted in the preferences and its AES key in the keychain. Saving
 * obtains a key, draws a new IV and writes three linked entries in one edit: the IV list, an index
 * entry named by the ciphertext that holds the IV's position, and the token entry that holds the
 * ciphertext. Reading follows those links back and remembers the plain text for as long as store
 * version and key stay the same. If the keychain fails, a new token lives in memory only and a
 * stored one is left alone, while damaged data is reported and removed.
 */
#include "data/preference/access_token_vault.h"

#include "data/preference/pref_keys.h"
#include "shared/crypto/aes_ctr.h"
#include "shared/crypto/random_bytes.h"
#include "shared/log/log.h"
#include "shared/utils/strict_decoding.h"

#include <QCoroFuture>

#include <expected>
#include <utility>

namespace orlix {

namespace {

// Reports keep the name under which the token was always reported.
const QString kLogName = QStringLiteral("AppPreferences");
// Says in Russian that the saved sign-in data is damaged and a new sign-in is required. The exact
// cause travels in the error object beside it.
const QString kCorruptedAuthDataMessage = QStringLiteral("Повреждены сохранённые данные авторизации. Требуется вход.");
const QString kMissingKeyMessage = QStringLiteral("Missing authentication encryption key");

// CTR mode starts from a full counter block, so an IV has the length of one AES block, 16 bytes.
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

// Accepts only strict Base64 of exactly 32 bytes, which is 44 characters with padding. A 16-byte
// key is refused, not stretched.
std::optional<QByteArray> decodeKey(const QByteArray &base64)
{
    auto key = decodeBase64Strict(base64);
    if (!key || key->size() != crypto::kAes256KeySize)
        return std::nullopt;
    return key;
}

// The flag is needed because toLongLong() also returns 0 on failure. "12" gives 12 and "12a" gives
// nothing, but "-1" passes, so whoever uses the position as an index must check its range.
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
    // 32 decoded bytes pass, 20 do not. Encoding the bytes again must give the same text, which
    // rejects other spellings of the same data that save() would not have written.
    return bytes && !bytes->isEmpty() && bytes->size() % crypto::kAesBlockSize == 0 && bytes->toBase64() == ascii;
}

// Asks for two signs before deleting: the name must look like a ciphertext and the value must be a
// number. The IV itself stays in the list.
void removeIndexEntry(PreferenceValues &values, const QString &cipherText)
{
    if (!looksLikeCipherText(cipherText))
        return;
    const std::optional<QString> entry = values.getString(cipherText);
    if (entry && parsePosition(*entry))
        values.remove(cipherText);
}

// Resolves ciphertext to index entry, to list position, to IV, and stops at the first broken link
// with a text for the report. With entry "2" and three IVs it uses the last one; with two IVs it
// fails as outside the list. It changes nothing, so the caller decides what happens to damaged
// data.
std::expected<QString, QString> decrypt(const PreferenceValues &values, const QByteArray &key,
                                        const QString &cipherText)
{
    const std::optional<QString> indexText = values.getString(cipherText);
    if (!indexText)
        return std::unexpected(QStringLiteral("The stored access token has no IV index entry"));
    const std::optional<qsizetype> position = parsePosition(*indexText);
    if (!position)
        return std::unexpected(QStringLiteral("The IV index entry of the access token is not a number"));
    const QStringList ivs = values.getStringList(prefKey(PrefKeys::ivList)).value_or(QStringList());
    // Negative numbers get through parsePosition(), and a missing list counts as empty, so this
    // check must come before at().
    if (*position < 0 || *position >= ivs.size())
        return std::unexpected(
            QStringLiteral("IV position %1 is outside the IV list of %2").arg(*position).arg(ivs.size()));
    const std::optional<QByteArray> iv = decodeBase64Strict(ivs.at(*position).toUtf8());
    if (!iv || iv->size() != kIvSize)
        return std::unexpected(QStringLiteral("The IV at position %1 is not Base64 of 16 bytes").arg(*position));
    const std::optional<QByteArray> cipher = decodeBase64Strict(cipherText.toUtf8());
    if (!cipher)
        return std::unexpected(QStringLiteral("The stored access token is not valid Base64"));
    const auto plain = crypto::aes256CtrDecrypt(key, *iv, *cipher);
    if (!plain)
        return std::unexpected(QStringLiteral("Cannot decrypt the access token: ") + plain.error());
    // Decryption in CTR mode can yield bytes even with a wrong key, so strict decoding is one more
    // place where a mismatch shows up.
    std::optional<QString> text = decodeUtf8Strict(*plain);
    if (!text)
        return std::unexpected(QStringLiteral("The decrypted access token is not valid UTF-8"));
    return *text;
}

// Only logs. Deleting is left to the caller, because read() clears damaged data but keeps a token
// whose key is merely missing.
void reportDamage(const QString &problem)
{
    const AuthDataFormatError error(problem);
    Log::e(kCorruptedAuthDataMessage, kLogName, ErrorObject::of(error), StackTrace::capture());
}

} // namespace

AccessTokenVault::AccessTokenVault(std::shared_ptr<KeyValueStore> store, std::shared_ptr<platform::Keychain> keychain)
    : store_(std::move(store)), keychain_(std::move(keychain))
{
}

// Returns true when the token can be used in this run, even if it is held only in memory. The
// token is taken by value because the coroutine may be suspended after the caller's own string is
// gone.
QCoro::Task<bool> AccessTokenVault::save(QString token)
{
    if (token.isEmpty())
        co_return false;

    const KeyLookup lookup = co_await obtainKeyForWrite();
    // A failed status alone is not enough: a failing random source sets it too, but without
    // keychainFailed, and then the save is refused.
    if (lookup.status != KeyLookup::Status::found && lookup.keychainFailed) {
        Log::w(QStringLiteral("The keychain cannot be reached; the sign-in is kept for this run only: ") +
                   lookup.problem,
               kLogName);
        sessionToken_ = token;
        decrypted_.reset();
        // An earlier token left in the store would come back at the next start, when the session
        // token is gone. If removing it fails, the new sign-in still counts.
        if (store_->contains(prefKey(PrefKeys::accessToken)) && !store_->edit(&AccessTokenVault::removeToken))
            Log::w(QStringLiteral("Could not remove the stored access token of an earlier sign-in"), kLogName);
        co_return true;
    }
    if (lookup.status != KeyLookup::Status::found) {
        // A token stored without its key in the keychain would be unreadable
        // at the next start; better to store nothing and say so.
        Log::e(QStringLiteral("No key for the access token; the token was not saved"), kLogName,
               ErrorObject::fromText(lookup.problem), StackTrace::capture());
        co_return false;
    }

    // Each save needs a new IV: using the same key and IV for two texts in CTR mode exposes how
    // the texts differ.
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
    // read() prefers the session token, so an older one would hide the token about to be stored.
    // It is dropped only once encryption has succeeded.
    sessionToken_.reset();

    // IV list, index entry and token in one write, made on the file as it is
    // now: another process may have appended IVs meanwhile.
    co_return store_->edit([&](PreferenceValues &values) {
        QStringList ivs = values.getStringList(prefKey(PrefKeys::ivList)).value_or(QStringList());
        ivs.append(QString::fromLatin1(iv->toBase64()));
        values.setStringList(prefKey(PrefKeys::ivList), ivs);
        // The new IV is last in the list, so its position is the size minus one: with three IVs
        // already there, the fourth is recorded as "3".
        values.setString(cipherText, QString::number(ivs.size() - 1));
        // Must be read before the next line overwrites it, or the old index entry could no longer
        // be found.
        const std::optional<QString> previous = values.getString(prefKey(PrefKeys::accessToken));
        values.setString(prefKey(PrefKeys::accessToken), cipherText);
        // The former ciphertext is referenced by nothing now. The IV list stays
        // append-only: positions held by other entries must not move.
        if (previous && *previous != cipherText)
            removeIndexEntry(values, *previous);
    });
}

// Tries the session token, then the remembered plain text, then the store and keychain. An empty
// string means there is no usable token, for whatever reason.
QCoro::Task<QString> AccessTokenVault::read()
{
    if (sessionToken_) {
        QString token = *sessionToken_;
        co_return token;
    }
    const KeyValueStore::Snapshot before = store_->snapshot();
    // Both version and key must match, so a changed store or a forgotten key forces a new
    // decryption.
    if (decrypted_ && decrypted_->storeVersion == before.version && cachedKey_ && *cachedKey_ == decrypted_->key) {
        // A copy: QCoro moves from what co_return names.
        QString token = decrypted_->token;
        co_return token;
    }
    decrypted_.reset();
    // Without a stored token the keychain is not asked at all. Once the key was found missing it
    // is not asked again either, until a save caches a key.
    if (!before.values.contains(prefKey(PrefKeys::accessToken)) || (keyMissing_ && !cachedKey_))
        co_return QString();

    const KeyLookup lookup = co_await findKey();
    noteOutage(lookup);
    switch (lookup.status) {
    case KeyLookup::Status::failed:
        // Not knowing the key is no sign of damage: keep everything, go on as
        // signed out, and look again at the next read.
        co_return QString();
    case KeyLookup::Status::missing:
        // A locked keyring answers "not found" for a key it holds, so a missing
        // key deletes nothing: the token waits for the keyring or for the next
        // sign-in, which replaces it.
        if (!keyMissing_ && store_->contains(prefKey(PrefKeys::accessToken))) {
            // The flag limits the report to once per run and makes later reads return early. The
            // store is checked again above because the token may have gone during the wait.
            keyMissing_ = true;
            reportDamage(kMissingKeyMessage + QStringLiteral("; the stored token is kept but not used in this run"));
        }
        co_return QString();
    // An unusable key goes on to the damage path below, unlike a missing one, but only if a token
    // is still stored by then.
    case KeyLookup::Status::invalid:
    case KeyLookup::Status::found:
        break;
    }

    // The lookup may have waited; what it waited for may have changed the
    // store. The token is decrypted from values read together.
    const KeyValueStore::Snapshot now = store_->snapshot();
    if (!now.values.contains(prefKey(PrefKeys::accessToken)))
        co_return QString();
    const std::optional<QString> cipherText = now.values.getString(prefKey(PrefKeys::accessToken));
    const std::expected<QString, QString> decrypted =
        lookup.status == KeyLookup::Status::invalid ? std::unexpected(lookup.problem)
        : !cipherText ? std::unexpected(QStringLiteral("The stored access token is not a text"))
                      : decrypt(now.values, lookup.key, *cipherText);
    if (decrypted) {
        // Tagged with the version of the snapshot it was decrypted from, so a later change to the
        // store makes the next read miss this entry.
        decrypted_ = Decrypted{now.version, lookup.key, *decrypted};
        co_return *decrypted;
    }

    reportDamage(decrypted.error());
    // Removes the token and the saved password but not the key, which the next save() looks up
    // again.
    clear();
    co_return QString();
}

// True when a token is stored but its key cannot be had. It relies on flags set by an earlier
// read() or forgetKey() and asks the keychain nothing itself, so before either has run it returns
// false.
bool AccessTokenVault::storedTokenLocked() const
{
    return !sessionToken_ && (inOutage_ || keyMissing_) && store_->contains(prefKey(PrefKeys::accessToken));
}

// Memory is emptied whether or not the write succeeds. On false the stored entries may remain, and
// a later read() can pick the token up again.
bool AccessTokenVault::clear()
{
    decrypted_.reset();
    sessionToken_.reset();
    const bool cleared = store_->edit([](PreferenceValues &values) {
        removeToken(values);
        removeSavedPassword(values);
    });
    if (!cleared)
        Log::e(QStringLiteral("Could not remove the stored sign-in data"), kLogName,
               ErrorObject::fromText(QStringLiteral("preference write failed")), StackTrace::capture());
    return cleared;
}

QCoro::Task<bool> AccessTokenVault::forgetKey()
{
    cachedKey_.reset();
    decrypted_.reset();
    sessionToken_.reset();
    // Set before the wait below, so a read() that starts meanwhile returns empty without asking
    // the keychain.
    keyMissing_ = true;
    // If this entry stayed, the next lookup would find the keychain empty and move the old key
    // back into it.
    if (store_->contains(prefKey(PrefKeys::legacyKey)) && !store_->remove(prefKey(PrefKeys::legacyKey)))
        Log::w(QStringLiteral("Could not remove the former key entry"), kLogName);
    const platform::KeychainResult removed = co_await keychain_->remove(QString::fromLatin1(kKeychainKeyName));
    if (removed.failed()) {
        Log::e(QStringLiteral("Could not remove the access token key from the keychain"), kLogName,
               ErrorObject::fromText(removed.errorMessage), StackTrace::capture());
        co_return false;
    }
    co_return true;
}

// The ciphertext must be fetched before its entry is removed, since it is the name of the index
// entry.
void AccessTokenVault::removeToken(PreferenceValues &values)
{
    const std::optional<QString> cipherText = values.getString(prefKey(PrefKeys::accessToken));
    values.remove(prefKey(PrefKeys::accessToken));
    if (cipherText)
        removeIndexEntry(values, *cipherText);
}

// The password entry holds the name of another entry, which is removed only if its value is a
// number. With the password naming "abc", an "abc" of "4" goes too, while an "abc" of "hello"
// stays.
void AccessTokenVault::removeSavedPassword(PreferenceValues &values)
{
    if (const std::optional<QString> entryName = values.getString(prefKey(PrefKeys::password))) {
        const std::optional<QString> entry = values.getString(*entryName);
        if (entry && parsePosition(*entry))
            values.remove(*entryName);
    }
    values.remove(prefKey(PrefKeys::password));
}

// Logs only when the state changes: the results failed, failed, found give one error and one
// notice.
void AccessTokenVault::noteOutage(const KeyLookup &lookup)
{
    const bool failed = lookup.status == KeyLookup::Status::failed;
    if (failed && !inOutage_) {
        const KeychainUnavailableError error(lookup.problem);
        Log::e(QStringLiteral("Cannot reach the keychain; requests go without the access token until it answers, "
                              "and the stored token is kept"),
               kLogName, ErrorObject::of(error), StackTrace::capture());
    } else if (!failed && inOutage_) {
        Log::i(QStringLiteral("The keychain answers again"), kLogName);
    }
    inOutage_ = failed;
}

QCoro::Task<AccessTokenVault::KeyLookup> AccessTokenVault::findKey()
{
    if (cachedKey_)
        co_return KeyLookup{KeyLookup::Status::found, *cachedKey_, {}};
    co_return co_await keyLookup_.run([this] { return lookUpKey(); });
}

QCoro::Task<AccessTokenVault::KeyLookup> AccessTokenVault::lookUpKey()
{
    const platform::KeychainResult stored = co_await keychain_->read(QString::fromLatin1(kKeychainKeyName));
    // Another call may have cached a key during the wait. That key wins over the answer just
    // received, which may be older.
    if (cachedKey_)
        co_return KeyLookup{KeyLookup::Status::found, *cachedKey_, {}};
    // The last value sets keychainFailed, which lets save() fall back to a token kept in memory.
    if (stored.failed())
        co_return KeyLookup{KeyLookup::Status::failed, {}, stored.errorMessage, true};
    if (stored.ok()) {
        const std::optional<QByteArray> keyBytes = decodeKey(stored.data);
        if (!keyBytes)
            co_return KeyLookup{
                KeyLookup::Status::invalid, {}, QStringLiteral("The key in the keychain is not Base64 of 32 bytes")};
        cachedKey_ = *keyBytes;
        co_return KeyLookup{KeyLookup::Status::found, *keyBytes, {}};
    }

    // Only a keychain that answered "not found" sends us to the former place.
    if (!store_->contains(prefKey(PrefKeys::legacyKey)))
        co_return KeyLookup{KeyLookup::Status::missing, {}, {}};
    const std::optional<QString> legacy = store_->getString(prefKey(PrefKeys::legacyKey));
    const std::optional<QByteArray> keyBytes = legacy ? decodeKey(legacy->toUtf8()) : std::nullopt;
    if (!keyBytes)
        co_return KeyLookup{
            KeyLookup::Status::invalid, {}, QStringLiteral("The former key entry is not Base64 of 32 bytes")};

    // The key is written to its new place before the former entry is removed, so it is at no time
    // in neither.
    const platform::KeychainResult moved =
        co_await keychain_->write(QString::fromLatin1(kKeychainKeyName), keyBytes->toBase64());
    if (!moved.ok()) {
        // The former entry stays until the keychain holds the key; this call
        // goes on with it, and the next lookup tries the move again.
        Log::e(QStringLiteral("Could not move the access token key to the keychain"), kLogName,
               ErrorObject::fromText(moved.errorMessage), StackTrace::capture());
        co_return KeyLookup{KeyLookup::Status::found, *keyBytes, {}};
    }
    cachedKey_ = *keyBytes;
    // A leftover entry is only worth a warning, because lookups ask the keychain first and find
    // the key there.
    if (!store_->remove(prefKey(PrefKeys::legacyKey)))
        Log::w(QStringLiteral("Could not remove the former key entry"), kLogName);
    co_return KeyLookup{KeyLookup::Status::found, *keyBytes, {}};
}

QCoro::Task<AccessTokenVault::KeyLookup> AccessTokenVault::obtainKeyForWrite()
{
    if (cachedKey_)
        co_return KeyLookup{KeyLookup::Status::found, *cachedKey_, {}};
    // Creation uses a different object from keyLookup_, because findOrCreateKey() itself waits for
    // findKey() while it runs.
    co_return co_await keyCreation_.run([this] { return findOrCreateKey(); });
}

QCoro::Task<AccessTokenVault::KeyLookup> AccessTokenVault::findOrCreateKey()
{
    const KeyLookup existing = co_await findKey();
    // A failed lookup ends here, so a keychain that is merely out of reach does not get its key
    // replaced. Only a missing or invalid key leads to a new one.
    if (existing.status == KeyLookup::Status::found || existing.status == KeyLookup::Status::failed)
        co_return existing;
    if (existing.status == KeyLookup::Status::invalid)
        Log::w(QStringLiteral("Replacing an unusable access token key: ") + existing.problem, kLogName);

    const std::optional<QByteArray> fresh = crypto::randomBytes(crypto::kAes256KeySize);
    // Leaves keychainFailed unset, so save() returns false and does not keep the token for the
    // session.
    if (!fresh)
        co_return KeyLookup{KeyLookup::Status::failed, {}, QStringLiteral("The random source failed")};
    const platform::KeychainResult written =
        co_await keychain_->write(QString::fromLatin1(kKeychainKeyName), fresh->toBase64());
    if (!written.ok())
        co_return KeyLookup{KeyLookup::Status::failed,
                            {},
                            QStringLiteral("Cannot store the key in the keychain: ") + written.errorMessage,
                            true};
    // Cached only after the keychain has accepted the key, so no token is encrypted with a key
    // that would be lost at exit.
    cachedKey_ = *fresh;
    keyMissing_ = false;
    // A former entry is only consulted while the keychain is empty, which it
    // no longer is.
    if (store_->contains(prefKey(PrefKeys::legacyKey)) && !store_->remove(prefKey(PrefKeys::legacyKey)))
        Log::w(QStringLiteral("Could not remove the former key entry"), kLogName);
    co_return KeyLookup{KeyLookup::Status::found, *fresh, {}};
}

} // namespace orlix
