#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace orlix::crypto {

inline constexpr int kEd25519PublicKeySize = 32;
inline constexpr int kEd25519SignatureSize = 64;

// Checks an Ed25519 signature (RFC 8032, pure mode) over `message` with a raw
// 32-byte public key. Answers whether the signature holds; an error only when
// the key or signature has the wrong length or the key cannot be loaded.
std::expected<bool, QString> ed25519Verify(const QByteArray &publicKey, const QByteArray &message,
                                           const QByteArray &signature);

} // namespace orlix::crypto
