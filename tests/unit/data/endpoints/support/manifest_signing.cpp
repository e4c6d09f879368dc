/*
 * Makes the signed inputs of the endpoint tests with OpenSSL and zlib. A manifest is built as
 * JSON, dumped to bytes, signed and wrapped in an envelope; the envelope text can then be
 * compressed and encoded into a recovery code. The stages can also be called one by one, so a test
 * can alter the bytes between them. Failed key operations and failed compression throw
 * std::runtime_error.
 */
#include "manifest_signing.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <zlib.h>

#include <stdexcept>

namespace orlix::test {

namespace {

void check(bool ok, const char *step)
{
    if (!ok) {
        // OpenSSL's error queue belongs to the thread, and entries left in it could be taken for
        // errors of a later call.
        ERR_clear_error();
        throw std::runtime_error(std::string("Ed25519 test key: ") + step + " failed");
    }
}

} // namespace

Ed25519TestKey Ed25519TestKey::generate()
{
    EVP_PKEY *raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    check(raw != nullptr, "key generation");
    Ed25519TestKey key;
    // Copies of the key share this one EVP_PKEY, which is freed with the last of them.
    key.key_ = std::shared_ptr<EVP_PKEY>(raw, &EVP_PKEY_free);
    return key;
}

QByteArray Ed25519TestKey::publicKey() const
{
    QByteArray bytes(32, '\0');
    // In and out: the room in the buffer goes in, the number of bytes written comes back, which
    // must be 32.
    size_t length = static_cast<size_t>(bytes.size());
    check(EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char *>(bytes.data()), &length) == 1 &&
              length == 32,
          "reading the public key");
    return bytes;
}

QByteArray Ed25519TestKey::sign(const QByteArray &message) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    // Ed25519 does its own hashing, so no digest is named and the whole message is signed in one
    // call. A null context stops the chain before it is used.
    check(context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) == 1 &&
              EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             static_cast<size_t>(message.size())) == 1,
          "signing");
    return signature;
}

QByteArray Ed25519TestKey::privateKeyPem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    // No cipher and no passphrase, so the PEM is written unencrypted.
    check(bio && PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "writing the PEM");
    char *data = nullptr;
    // `data` points into the BIO's own buffer, so the bytes are copied out before the BIO is
    // freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

QString isoUtc(const QDateTime &time)
{
    // Converting to UTC first makes Qt end the text in `Z`. Milliseconds are cut off, so the
    // written time can be up to a second earlier.
    return time.toUTC().toString(Qt::ISODate);
}

Json manifestJson(qint64 version, const QDateTime &expires, const QStringList &api, const QStringList &mirrors)
{
    Json manifest = Json::object();
    manifest["version"] = version;
    manifest["updated"] = "2023-11-01T00:00:00Z";
    manifest["expires"] = isoUtc(expires).toStdString();
    // Starting from an array makes an empty list come out as [] and not null.
    manifest["api"] = Json::array();
    for (const QString &origin : api)
        manifest["api"].push_back(origin.toStdString());
    manifest["mirrors"] = Json::array();
    for (const QString &mirror : mirrors)
        manifest["mirrors"].push_back(mirror.toStdString());
    return manifest;
}

QString envelopeFor(const QByteArray &payload, const Ed25519TestKey &key, const QString &keyId)
{
    Json envelope = Json::object();
    envelope["key_id"] = keyId.toStdString();
    envelope["payload"] = payload.toBase64().toStdString();
    // Signed over the raw payload, not its Base64 text, so a verifier has to decode before
    // checking.
    envelope["signature"] = key.sign(payload).toBase64().toStdString();
    return QString::fromStdString(envelope.dump());
}

QString envelopeFor(const Json &manifest, const Ed25519TestKey &key, const QString &keyId)
{
    // Dumped once, so the bytes signed and the bytes embedded are the same.
    return envelopeFor(QByteArray::fromStdString(manifest.dump()), key, keyId);
}

QByteArray zlibCompress(const QByteArray &data)
{
    // The upper bound for the compressed size; compress2() replaces it with the real length, to
    // which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Takes bytes that are already compressed, so a test can also wrap a stream zlibCompress() would
// not produce.
QString recoveryCodeForBytes(const QByteArray &compressed)
{
    return QStringLiteral("ORLIX1:") +
           QString::fromLatin1(compressed.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString recoveryCodeFor(const QString &text)
{
    return recoveryCodeForBytes(zlibCompress(text.toUtf8()));
}

} // namespace orlix::test
