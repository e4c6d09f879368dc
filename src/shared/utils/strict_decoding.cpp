#include "shared/utils/strict_decoding.h"

#include <QStringDecoder>

namespace orlix {

std::optional<QByteArray> decodeBase64Strict(const QByteArray &text, QByteArray::Base64Options alphabet)
{
    auto decoded = QByteArray::fromBase64Encoding(text, alphabet | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QString> decodeUtf8Strict(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end is an error, not state kept for
    // a next chunk that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace orlix
