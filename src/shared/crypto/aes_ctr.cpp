/*
 * Encrypts and decrypts byte arrays with AES-256 in counter mode through OpenSSL, adding PKCS#7
 * padding around it. Encryption pads and then runs the cipher; decryption checks the length, runs
 * the same cipher and strips the padding. Failures come back as error text in std::expected, and
 * no state is kept between calls.
 */
#include "shared/crypto/aes_ctr.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace orlix::crypto {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray pkcs7Pad(const QByteArray &data)
{
    // The result is 1 to 16, never 0: 20 bytes get 12 pad bytes, and 32 bytes get a whole extra
    // block of 16. Unpadding relies on there being at least one pad byte.
    const int padLength = kAesBlockSize - static_cast<int>(data.size() % kAesBlockSize);
    QByteArray padded = data;
    padded.append(padLength, static_cast<char>(padLength));
    return padded;
}

std::expected<QByteArray, QString> pkcs7Unpad(const QByteArray &data)
{
    if (data.isEmpty() || data.size() % kAesBlockSize != 0)
        return std::unexpected(QStringLiteral("padded data is not a whole number of blocks"));
    // Read as unsigned, so a byte of 0x80 or more becomes a large number, not a negative one, and
    // fails the range check.
    const int padLength = static_cast<unsigned char>(data.back());
    if (padLength < 1 || padLength > kAesBlockSize)
        return std::unexpected(QStringLiteral("bad padding"));
    // Every pad byte is checked, not only the last one.
    for (qsizetype i = data.size() - padLength; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != padLength)
            return std::unexpected(QStringLiteral("bad padding"));
    }
    return data.left(data.size() - padLength);
}

} // namespace

// Counter mode XORs the data with a keystream, so this one function serves both directions. A key
// and IV pair must not be used for two messages, since both would get the same keystream.
std::expected<QByteArray, QString> aes256Ctr(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    if (key.size() != kAes256KeySize)
        return std::unexpected(
            QStringLiteral("AES-256 needs a %1-byte key, got %2 bytes").arg(kAes256KeySize).arg(key.size()));
    if (iv.size() != kAesBlockSize)
        return std::unexpected(
            QStringLiteral("AES-CTR needs a %1-byte IV, got %2 bytes").arg(kAesBlockSize).arg(iv.size()));
    // OpenSSL takes the length as an int; the margin of one block keeps the output buffer size
    // within int as well.
    if (data.size() > std::numeric_limits<int>::max() - kAesBlockSize)
        return std::unexpected(QStringLiteral("data too large"));

    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        return std::unexpected(QStringLiteral("cannot create a cipher context"));
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr, keyBytes, ivBytes) != 1)
        return std::unexpected(QStringLiteral("cannot initialise AES-256-CTR"));

    QByteArray out(data.size() + kAesBlockSize, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    // Empty input skips the update and leaves written at 0, so the result is empty.
    if (!data.isEmpty() &&
        EVP_EncryptUpdate(context.get(), outBytes, &written, reinterpret_cast<const unsigned char *>(data.constData()),
                          static_cast<int>(data.size())) != 1)
        return std::unexpected(QStringLiteral("AES-256-CTR failed"));
    int finalWritten = 0;
    if (EVP_EncryptFinal_ex(context.get(), outBytes + written, &finalWritten) != 1)
        return std::unexpected(QStringLiteral("AES-256-CTR failed"));
    // The buffer was allocated one block larger than the input; cut it to the bytes actually
    // produced.
    out.truncate(written + finalWritten);
    return out;
}

std::expected<QByteArray, QString> aes256CtrEncrypt(const QByteArray &key, const QByteArray &iv,
                                                    const QByteArray &plain)
{
    return aes256Ctr(key, iv, pkcs7Pad(plain));
}

std::expected<QByteArray, QString> aes256CtrDecrypt(const QByteArray &key, const QByteArray &iv,
                                                    const QByteArray &cipher)
{
    // Padded plaintext is always whole blocks and counter mode keeps the length, so any other size
    // cannot come from aes256CtrEncrypt().
    if (cipher.isEmpty() || cipher.size() % kAesBlockSize != 0)
        return std::unexpected(
            QStringLiteral("ciphertext of %1 bytes is not a whole number of blocks").arg(cipher.size()));
    auto padded = aes256Ctr(key, iv, cipher);
    if (!padded)
        return padded;
    return pkcs7Unpad(*padded);
}

} // namespace orlix::crypto
