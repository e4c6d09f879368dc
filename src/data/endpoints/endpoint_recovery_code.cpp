#include "data/endpoints/endpoint_recovery_code.h"

#include "data/endpoints/limited_bytes_sink.h"
#include "shared/exceptions/error_categories.h"

#include "shared/utils/strict_decoding.h"

#include <zlib.h>

#include <array>
#include <optional>

namespace orlix {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw FormatError(message);
}

bool isUrlSafeBase64Character(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
}

// URL-safe Base64, accepting the standard alphabet's "+" and "/" and missing
// padding; anything else (a stray character, padding in the middle, an
// impossible length) is refused.
std::optional<QByteArray> decodeUrlSafeBase64(QStringView text)
{
    qsizetype dataLength = text.size();
    while (dataLength > 0 && text[dataLength - 1] == u'=')
        --dataLength;
    const qsizetype padding = text.size() - dataLength;

    QByteArray normalised;
    normalised.reserve(dataLength + 3);
    for (qsizetype i = 0; i < dataLength; ++i) {
        QChar c = text[i];
        if (c == u'+')
            c = u'-';
        else if (c == u'/')
            c = u'_';
        if (!isUrlSafeBase64Character(c))
            return std::nullopt;
        normalised.append(static_cast<char>(c.unicode()));
    }
    const qsizetype remainder = dataLength % 4;
    if (remainder == 1)
        return std::nullopt;
    const qsizetype needed = remainder == 0 ? 0 : 4 - remainder;
    // Padding, when present, must be exactly what the length calls for.
    if (padding != 0 && padding != needed)
        return std::nullopt;
    normalised.append(needed, '=');

    return decodeBase64Strict(normalised, QByteArray::Base64UrlEncoding);
}

// Inflates one complete zlib stream into a bounded sink. Anything but exactly
// one whole stream (truncated, corrupt, a raw deflate or gzip stream, bytes
// after its end) is refused.
QByteArray inflateZlib(const QByteArray &compressed)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15) != Z_OK) // 15: zlib wrapper only
        refuse(QStringLiteral("Invalid endpoint recovery code compression"));
    struct End {
        z_stream &stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};

    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());

    LimitedBytesSink sink;
    std::array<char, 16 * 1024> chunk{};
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            refuse(QStringLiteral("Invalid endpoint recovery code compression"));
        sink.add(chunk.data(), static_cast<qsizetype>(chunk.size() - stream.avail_out));
        // No progress possible: the input ended before the stream did.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            refuse(QStringLiteral("Invalid endpoint recovery code compression"));
    }
    if (stream.avail_in != 0)
        refuse(QStringLiteral("Invalid endpoint recovery code compression"));
    return sink.take();
}

} // namespace

QString decodeEndpointRecoveryCode(const QString &code)
{
    const QString trimmed = code.trimmed();
    const QLatin1String prefix(kEndpointRecoveryPrefix);
    if (!trimmed.startsWith(prefix) || trimmed.size() > kEndpointRecoveryCodeMaxChars)
        refuse(QStringLiteral("Invalid endpoint recovery code"));

    const std::optional<QByteArray> compressed = decodeUrlSafeBase64(QStringView(trimmed).mid(prefix.size()));
    if (!compressed)
        refuse(QStringLiteral("Invalid endpoint recovery code encoding"));
    if (compressed->size() > kEndpointManifestMaxBytes)
        refuse(QStringLiteral("Recovery code exceeds size limit"));

    const QByteArray inflated = inflateZlib(*compressed);

    std::optional<QString> text = decodeUtf8Strict(inflated);
    if (!text)
        refuse(QStringLiteral("Invalid endpoint recovery code text"));
    return *text;
}

} // namespace orlix
