#pragma once

#include <QByteArray>

#include <optional>

namespace orlix::crypto {

// n bytes from the operating system's cryptographically secure source
// (OpenSSL's RAND_bytes). Nothing when the source fails or n is negative;
// never a weaker fallback.
std::optional<QByteArray> randomBytes(int n);

} // namespace orlix::crypto
