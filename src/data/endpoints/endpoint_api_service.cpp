#include "data/endpoints/endpoint_api_service.h"

#include "data/client/rest/rest_api_client.h"
#include "data/endpoints/limited_bytes_sink.h"
#include "shared/async/with_timeout.h"
#include "shared/exceptions/error_categories.h"

#include "shared/utils/strict_decoding.h"

namespace orlix {

namespace {

// Cancels the token when the call ends, so an unfinished transfer (one that
// lost the race against the overall time limit) is dropped, not left running.
struct CancelOnExit {
    CancelToken token;
    ~CancelOnExit() { token.cancel(); }
};

RequestOptions absoluteGet(HttpClient &http, const QString &address)
{
    RequestOptions options = http.newRequest(QStringLiteral("GET"), address);
    options.baseUrl.clear();
    options.connectTimeout = EndpointApiService::kTimeout;
    options.receiveTimeout = EndpointApiService::kTimeout;
    options.maxResponseBytes = kEndpointManifestMaxBytes;
    return options;
}

} // namespace

EndpointApiService::EndpointApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

QCoro::Task<QString> EndpointApiService::download(QUrl uri)
{
    CancelOnExit guard;
    RequestOptions options = absoluteGet(client_->http(), uri.toString(QUrl::FullyEncoded));
    options.headers.set(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
    options.responseType = ResponseType::bytes;
    options.cancelToken = guard.token;

    const HttpResponse response = co_await withTimeout(client_->http().scheduler(), client_->fetch(std::move(options)),
                                                       kTimeout, "endpoint manifest download timed out");
    LimitedBytesSink sink;
    if (const QByteArray *bytes = response.bytes())
        sink.add(*bytes);

    std::optional<QString> text = decodeUtf8Strict(sink.bytes());
    if (!text)
        throw FormatError(QStringLiteral("Endpoint manifest is not UTF-8 text"));
    co_return *text;
}

QCoro::Task<HttpResponse> EndpointApiService::ping(QString base, CancelToken cancelToken)
{
    // A token of this call's own, cancelled by the caller's token and at the
    // end of the call: a ping that ran out of time stops at once instead of
    // waiting for the caller to cancel everything.
    CancelOnExit guard;
    const size_t subscription = cancelToken.subscribe([own = guard.token]() mutable { own.cancel(); });
    struct Unsubscribe {
        CancelToken token;
        size_t id;
        ~Unsubscribe() { token.unsubscribe(id); }
    } unsubscribe{cancelToken, subscription};

    RequestOptions options = absoluteGet(client_->http(), base + QStringLiteral("/ping"));
    options.responseType = ResponseType::json;
    options.cancelToken = guard.token;
    co_return co_await withTimeout(client_->http().scheduler(), client_->fetch(std::move(options)), kTimeout,
                                   "endpoint ping timed out");
}

} // namespace orlix
