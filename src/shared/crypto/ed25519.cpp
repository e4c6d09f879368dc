#include "shared/crypto/ed25519.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace orlix::crypto {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

std::expected<bool, QString> ed25519Verify(const QByteArray &publicKey, const QByteArray &message,
                                           const QByteArray &signature)
{
    if (publicKey.size() != kEd25519PublicKeySize)
        return std::unexpected(QStringLiteral("Ed25519 needs a %1-byte public key, got %2 bytes")
                                   .arg(kEd25519PublicKeySize)
                                   .arg(publicKey.size()));
    if (signature.size() != kEd25519SignatureSize)
        return std::unexpected(QStringLiteral("Ed25519 signatures are %1 bytes, got %2 bytes")
                                   .arg(kEd25519SignatureSize)
                                   .arg(signature.size()));

    KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(publicKey),
                                           static_cast<size_t>(publicKey.size())),
               &EVP_PKEY_free);
    if (!key) {
        ERR_clear_error();
        return std::unexpected(QStringLiteral("cannot load the Ed25519 public key"));
    }
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally: no digest is named, and the message goes in
    // whole (one-shot), as the algorithm requires.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        ERR_clear_error();
        return std::unexpected(QStringLiteral("cannot start Ed25519 verification"));
    }
    const int result = EVP_DigestVerify(context.get(), bytesOf(signature), static_cast<size_t>(signature.size()),
                                        bytesOf(message), static_cast<size_t>(message.size()));
    // A signature that does not hold leaves an error on OpenSSL's queue; it is
    // an answer here, not a failure, and must not leak into later calls.
    ERR_clear_error();
    return result == 1;
}

} // namespace orlix::crypto
