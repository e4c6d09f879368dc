/*
 * Posts a stored log batch and translates the client's HttpRequestError into a
 * ClientLogRequestException. The status and retry delay are copied out while the error is caught,
 * and the new exception is thrown once the handler has ended. Exceptions of other types pass
 * through unchanged.
 */
#include "data/source/remote/client_logs/client_log_api_service.h"

#include "data/client/http/http_request_error.h"
#include "data/client/rest/rest_api_client.h"

namespace orlix {

namespace {

// The reply body is never read; a small cap keeps a large one from filling
// memory.
constexpr qint64 kMaxReplyBytes = 64 * 1024;

std::optional<qint64> decimalSeconds(const QString &text)
{
    // " 120 " gives 120, while "-5", "1.5" and an HTTP date give none.
    const QString trimmed = text.trimmed();
    // Eighteen digits reach at most 999999999999999999, which fits a qint64, so the conversion at
    // the end cannot overflow.
    if (trimmed.isEmpty() || trimmed.size() > 18)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return trimmed.toLongLong();
}

} // namespace

ClientLogApiService::ClientLogApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

QCoro::Task<> ClientLogApiService::send(ClientLogBatchData batch)
{
    // The local copy keeps the client alive while this coroutine is suspended, even if the service
    // goes away meanwhile.
    auto client = client_;
    RequestOptions options = client->http().newRequest(QStringLiteral("POST"), QStringLiteral("/app/logs"));
    options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    options.body = batch.text;
    options.responseType = ResponseType::bytes;
    options.maxResponseBytes = kMaxReplyBytes;
    std::optional<ClientLogRequestException> refused;
    try {
        co_await client->fetch(std::move(options));
    } catch (const HttpRequestError &error) {
        std::optional<int> status;
        std::optional<qint64> retryAfter;
        // A response with status 0 counts as no answer, so both values stay empty.
        if (error.response() && error.response()->statusCode > 0) {
            status = error.response()->statusCode;
            if (const auto header = error.response()->headers.get(QStringLiteral("Retry-After")))
                retryAfter = decimalSeconds(*header);
        }
        refused.emplace(status, retryAfter);
    }
    if (refused)
        throw *refused;
}

} // namespace orlix
