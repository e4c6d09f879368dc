/*
 * Hands out a buffer only after OpenSSL has filled it completely; a zero count skips the call.
 */
#include "shared/crypto/random_bytes.h"

#include <openssl/rand.h>

namespace orlix::crypto {

std::optional<QByteArray> randomBytes(int n)
{
    if (n < 0)
        return std::nullopt;
    QByteArray bytes(n, Qt::Uninitialized);
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), n) != 1)
        return std::nullopt;
    return bytes;
}

} // namespace orlix::crypto
