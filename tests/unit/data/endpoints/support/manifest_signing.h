#pragma once

#include "shared/json/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

namespace orlix::test {

// An Ed25519 key pair made for one test run; nothing of it is ever stored.
class Ed25519TestKey {
public:
    static Ed25519TestKey generate();

    QByteArray publicKey() const; // raw 32 bytes
    QString publicKeyBase64() const { return QString::fromLatin1(publicKey().toBase64()); }
    QByteArray sign(const QByteArray &message) const;
    // PKCS#8 PEM, as `openssl genpkey -algorithm ed25519` writes it.
    QByteArray privateKeyPem() const;

private:
    std::shared_ptr<EVP_PKEY> key_;
};

// A mirror address on this machine where nothing listens: a refresh that
// reaches for it fails at once and never leaves the machine.
inline const QString kClosedLoopbackMirror = QStringLiteral("https://127.0.0.1:9/endpoints.json");

// A manifest payload as a backend would sign it.
Json manifestJson(qint64 version, const QDateTime &expires, const QStringList &api, const QStringList &mirrors);
// "2030-01-01T00:00:00Z"
QString isoUtc(const QDateTime &time);

// The envelope JSON text around payload bytes: members key_id, payload,
// signature, the signature made over exactly `payload`.
QString envelopeFor(const QByteArray &payload, const Ed25519TestKey &key,
                    const QString &keyId = QStringLiteral("main"));
QString envelopeFor(const Json &manifest, const Ed25519TestKey &key, const QString &keyId = QStringLiteral("main"));

// zlib (RFC 1950) stream of `data`.
QByteArray zlibCompress(const QByteArray &data);
// "ORLIX1:" + URL-safe Base64 without padding of the zlib stream of `text`.
QString recoveryCodeFor(const QString &text);
QString recoveryCodeForBytes(const QByteArray &compressed);

} // namespace orlix::test
