#pragma once

#include "data/client/http/cancel_token.h"
#include "data/client/http/http_headers.h"
#include "shared/json/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace orlix {

enum class ResponseType {
    json,  // decode JSON replies (by content type); other replies arrive as text
    plain, // always text
    bytes, // raw bytes
};

// How soon Qt's network layer sends a request beside others to the same
// host: low ones give way to the rest.
enum class RequestPriority { normal, low };

// A request body: nothing, a JSON value (sent as JSON) or raw bytes.
using RequestBody = std::variant<std::monostate, Json, QByteArray>;

// One query parameter; a value of nothing writes the bare key.
using QueryParameter = std::pair<QString, std::optional<QString>>;

// Everything about one request as it travels through the interceptor chain.
struct RequestOptions {
    QString method = QStringLiteral("GET");
    QString baseUrl; // empty: `path` is an absolute address
    QString path;
    QList<QueryParameter> queryParameters;
    HttpHeaders headers;
    RequestBody body;
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // The whole reply, from its first sign (the status line and headers) to
    // its last byte; the receive time-out when not set. The receive time-out
    // alone starts again with every chunk, so a reply that trickles would
    // never end.
    std::optional<std::chrono::milliseconds> replyDeadline;
    RequestPriority priority = RequestPriority::normal;
    ResponseType responseType = ResponseType::json;
    // Replies larger than this fail instead of filling memory: Qt reads no
    // more of the reply than this (and a byte) before the call refuses it.
    std::optional<qint64> maxResponseBytes;
    QVariantMap extras;
    std::optional<CancelToken> cancelToken;

    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }

    // The address: base and path joined by plain concatenation (resolving
    // would drop the base's "/api"), then the percent-encoded query.
    QUrl uri() const;
    // The same as text, for logs.
    QString uriText() const { return uri().toString(QUrl::FullyEncoded); }
    // The path component of uri(), empty when the address does not parse.
    QString uriPath() const { return uri().path(); }

private:
    // The address last worked out, with what it was worked out from: a
    // request asks for it several times on its way (interceptors, the
    // transport, the error mapping), and parsing it is not cheap.
    struct WorkedOutUri {
        QString baseUrl;
        QString path;
        QList<QueryParameter> queryParameters;
        QUrl uri;
    };
    mutable std::shared_ptr<const WorkedOutUri> workedOut_;
};

} // namespace orlix
