/*
 * Builds a REST client's interceptor chain from its settings and sends calls through it. A JSON
 * call runs through `request`, with a mapper that unpacks the reply body; `send` turns the call's
 * arguments into request options, caps the reply size and returns only the body. `fetch` takes
 * ready-made options and returns the whole reply. `fail` turns a caught failure into the
 * RemoteException a caller gets, logging it on the way if it is worth a report.
 */
#include "data/client/rest/rest_api_client.h"

#include "data/client/envelopes/success_response_mappers.h"
#include "data/client/errors/dio_exception_mapper.h"
#include "data/client/errors/error_body_message.h"
#include "data/client/errors/remote_exception_completion.h"
#include "data/client/errors/report_rules.h"
#include "data/client/rest/api_failover.h"
#include "data/client/rest/dio_builder.h"
#include "data/middleware/dev_base_url_interceptor.h"
#include "data/middleware/pretty_log_interceptor.h"
#include "shared/log/log.h"

#include <algorithm>

namespace orlix {

RestApiClient::RestApiClient(RestApiClientSettings settings) : settings_(std::move(settings))
{
    BaseOptions base;
    base.baseUrl = settings_.baseUrl;
    base.connectTimeout = settings_.connectTimeout;
    base.receiveTimeout = settings_.receiveTimeout;
    http_ = DioBuilder::createDio(std::move(base), settings_.network, settings_.scheduler);

    const bool appConfiguration = settings_.useAppConfiguration;
    // The base must equal the failover's own production base, so a production build pointed at
    // another `apiBase` runs without failover. When it takes part it joins first, ahead of the
    // developer base and the client's own interceptors.
    if (appConfiguration && settings_.flavor == Flavor::production && settings_.failoverService &&
        settings_.baseUrl == settings_.failoverService->productionBase() && settings_.failoverService->enabled()) {
        http_->addInterceptor(settings_.failoverService->makeInterceptor(settings_.devConfig));
    }
    if (appConfiguration)
        http_->addInterceptor(std::make_shared<DevBaseUrlInterceptor>());
    for (const auto &interceptor : settings_.interceptors)
        http_->addInterceptor(interceptor);
    // Joins last, after every interceptor that came with the settings.
    if (appConfiguration && settings_.flavor == Flavor::develop)
        http_->addInterceptor(std::make_shared<PrettyLogInterceptor>());
}

// Not a coroutine itself: request() holds what it needs.
QCoro::Task<Json> RestApiClient::requestJson(RestMethod method, QString path, RestRequest args)
{
    return request<Json>(
        method, std::move(path),
        [](const ResponseBody &body) { return JsonObjectResponseMapper::map<Json>(body, nullptr); }, std::move(args));
}

QCoro::Task<ResponseBody> RestApiClient::send(RestMethod method, QString path, RestRequest args)
{
    RequestOptions options = http_->newRequest(restMethodName(method), path);
    // Call headers are set by name on top of what the new request already carries, whereas the
    // query list below replaces the request's list whole.
    for (const auto &[name, value] : args.headers.entries())
        options.headers.set(name, value);
    options.queryParameters = std::move(args.queryParameters);
    if (args.receiveTimeout)
        options.receiveTimeout = args.receiveTimeout;
    // DioBuilder clears the client-wide send time-out, so a call that needs one has to bring it
    // along.
    if (args.sendTimeout)
        options.sendTimeout = args.sendTimeout;
    options.priority = args.priority;
    // A GET goes out without the body even if the caller supplied one.
    if (method != RestMethod::get && args.body)
        options.body = std::move(*args.body);
    // A call may ask for less than every REST reply is allowed, never for more.
    options.maxResponseBytes = std::min(args.maxResponseBytes.value_or(kMaxRestReplyBytes), kMaxRestReplyBytes);
    HttpResponse response = co_await http_->fetch(std::move(options));
    co_return std::move(response.body);
}

QCoro::Task<HttpResponse> RestApiClient::fetch(RequestOptions options)
{
    // Only a missing cap is filled in: unlike in `send`, a larger one set by the caller stands.
    if (!options.maxResponseBytes)
        options.maxResponseBytes = kMaxRestReplyBytes;
    return http_->fetch(std::move(options));
}

// Returns the exception instead of throwing it, which is left to the caller. Logging needs both
// the `report` flag and the report rules to agree, and the log gets the sanitized error, not the
// raw failure.
RemoteException RestApiClient::fail(std::exception_ptr failure, bool report, const StackTrace &caught)
{
    // Read from the original failure, since the completion step below takes this text alongside
    // the mapped exception.
    const QString messageText = errorBodyMessageText(failure);
    const RemoteException mapped = DioExceptionMapper::map(failure);
    if (report && shouldReport(mapped)) {
        Log::e(QStringLiteral("API request failed"), QStringLiteral("RestApiClient"), sanitizedError(failure, mapped),
               caught);
    }
    return completeRemoteException(mapped, failure, messageText, caught);
}

} // namespace orlix
