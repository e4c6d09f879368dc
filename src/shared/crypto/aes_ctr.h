#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace orlix::crypto {

inline constexpr int kAes256KeySize = 32;
inline constexpr int kAesBlockSize = 16;

// AES-256 in counter mode over the whole 16-byte IV as a big-endian counter.
// No padding: the output is as long as the input. Encryption and decryption
// are the same operation.
std::expected<QByteArray, QString> aes256Ctr(const QByteArray &key, const QByteArray &iv, const QByteArray &data);

// AES-256-CTR with PKCS#7 padding to whole blocks. A stream mode needs no
// padding, but stored ciphertexts carry it, so it is added and checked here
// (OpenSSL's padding switch does nothing for CTR).
std::expected<QByteArray, QString> aes256CtrEncrypt(const QByteArray &key, const QByteArray &iv,
                                                    const QByteArray &plain);
// Fails on a wrong key or IV length, a length that is not whole blocks, and a
// malformed pad; the plaintext never leaves in that case.
std::expected<QByteArray, QString> aes256CtrDecrypt(const QByteArray &key, const QByteArray &iv,
                                                    const QByteArray &cipher);

} // namespace orlix::crypto
