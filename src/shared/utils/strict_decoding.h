#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orlix {

// Decoders that refuse damaged input instead of skipping over it: stored
// secrets and signed documents must not be read "mostly".

// Base64 (or, with Base64UrlEncoding, its URL alphabet); any character
// outside the alphabet fails.
std::optional<QByteArray> decodeBase64Strict(const QByteArray &text,
                                             QByteArray::Base64Options alphabet = QByteArray::Base64Encoding);

// UTF-8 where a broken or cut-off sequence fails; a leading byte-order mark is
// kept as U+FEFF.
std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);

} // namespace orlix
