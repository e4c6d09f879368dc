#pragma once

#include "data/preference/key_value_store.h"
#include "platform/api/keychain.h"
#include "shared/async/single_flight.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace orlix {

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

// The access token of the signed-in account, kept in the preference store
// encrypted (AES-256-CTR, PKCS#7) with a key that lives in the system
// keychain, and the sign-in data that goes with it (the legacy saved password).
class AccessTokenVault {
public:
    // Name of the keychain item that holds the token key (Base64 of 32 bytes).
    static constexpr auto kKeychainKeyName = "orlix_access_token_key";

    AccessTokenVault(std::shared_ptr<KeyValueStore> store, std::shared_ptr<platform::Keychain> keychain);

    // Encrypts and stores the token in one write. An empty token is not stored
    // (false). Where the keychain cannot be reached (no Secret Service, a
    // locked keyring) the token is kept in memory for this run only (true),
    // and a token stored before is removed, so that the next start is signed
    // out rather than signed in as whoever that was. A key that cannot be
    // made for another reason stores nothing (false).
    QCoro::Task<bool> save(QString token);

    // Whether the current sign-in lives in memory only and ends with the run.
    bool keptForThisRunOnly() const { return sessionToken_.has_value(); }
    // Whether a stored sign-in could not be read because the keychain would
    // not give its key (locked, or no Secret Service): the run goes on signed
    // out, though the token stays for a later run.
    bool storedTokenLocked() const;
    // Ends a sign-in kept for this run only (a sign-out).
    void forgetSessionToken() { sessionToken_.reset(); }

    // The current token, or an empty text when none can be used now:
    // - none is stored;
    // - it is damaged (reported; the sign-in data is removed);
    // - the keychain has no key for it (reported once; the token stays, as a
    //   locked keyring answers so too, and is not read again this run);
    // - the keychain cannot be reached (reported once per outage; everything
    //   stays and the next read asks again).
    // Never throws.
    QCoro::Task<QString> read();

    // Removes the token and the saved password in one write; answers whether
    // it reached the disk, and reports when it did not.
    bool clear();

    // Makes a stored token unreadable for good: the key leaves the keychain
    // (and the former "randomKey" entry the store), and this run stops
    // reading the token. For a sign-out whose removal of the token did not
    // reach the disk. Answers whether the keychain let the key go.
    QCoro::Task<bool> forgetKey();

    // The parts of one edit that remove the token with its index entry, and
    // the saved password with the entry it names.
    static void removeToken(PreferenceValues &values);
    static void removeSavedPassword(PreferenceValues &values);

private:
    // What a search for the token key came to. `problem` says why for
    // invalid and failed; it never carries key material.
    struct KeyLookup {
        enum class Status { found, missing, invalid, failed };
        Status status = Status::missing;
        QByteArray key;
        QString problem;
        // The keychain itself failed (as opposed to the random source).
        bool keychainFailed = false;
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
    // Reports the start of a keychain outage, once.
    void noteOutage(const KeyLookup &lookup);

    // The token last decrypted, in memory only. Every request reads the token
    // (twice), and values unchanged since, with the same key held, hold the
    // same token: the store's version covers another process's write and a
    // refresh's save alike.
    struct Decrypted {
        quint64 storeVersion = 0;
        QByteArray key;
        QString token;
    };

    std::shared_ptr<KeyValueStore> store_;
    std::shared_ptr<platform::Keychain> keychain_;
    std::optional<QByteArray> cachedKey_;
    SingleFlight<KeyLookup> keyLookup_;
    SingleFlight<KeyLookup> keyCreation_;
    // The keychain said it has no key for the stored token.
    bool keyMissing_ = false;
    // The last lookup of a read found the keychain failing.
    bool inOutage_ = false;
    std::optional<Decrypted> decrypted_;
    // A token that could not be stored for want of a keychain; never written anywhere.
    std::optional<QString> sessionToken_;
};

} // namespace orlix
