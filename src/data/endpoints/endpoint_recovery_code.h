#pragma once

#include <QString>

namespace orlix {

// A recovery code: "ORLIX1:" followed by the URL-safe Base64 of the zlib
// stream (RFC 1950) of an envelope's UTF-8 text.
inline constexpr auto kEndpointRecoveryPrefix = "ORLIX1:";
inline constexpr qsizetype kEndpointRecoveryCodeMaxChars = 98'304;

// The envelope text inside a recovery code. Bounded at every stage: the code's
// length before decoding, the decoded size before inflating, the inflated
// size while inflating. Throws FormatError with the reason.
QString decodeEndpointRecoveryCode(const QString &code);

} // namespace orlix
