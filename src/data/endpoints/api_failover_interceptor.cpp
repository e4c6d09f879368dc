/*
 * Sends API calls to the base the failover currently favours and reacts when that base gives no
 * answer. onRequest() swaps the production base for the current one and caps the timeouts;
 * onError() checks the network, asks the service for another base and, for reads, repeats the call
 * there once. A marker in the request's extras keeps the repeat from being handled a second time,
 * and a developer base override turns both steps off.
 */
#include "data/endpoints/api_failover_interceptor.h"

#include "data/client/http/http_client.h"
#include "data/dev/dev_config.h"
#include "data/endpoints/api_failover_service.h"
#include "shared/exceptions/remote_exception.h"

namespace orlix {

namespace {

const QString kMarker = QString::fromLatin1(ApiFailoverInterceptor::kRetriedMarker);

// "/v1/user" passes; "//host/x" does not, since a double slash names another host.
bool isRelativePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"));
}

bool isRetried(const RequestOptions &options)
{
    return options.extras.value(kMarker).toBool();
}

bool isIdempotentRead(const QString &method)
{
    return method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0 ||
           method.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0;
}

// Failures where no server answered at all; only these can mean the base is
// unreachable.
bool isUnreachable(HttpErrorType type)
{
    switch (type) {
    case HttpErrorType::connectionError:
    case HttpErrorType::connectionTimeout:
    case HttpErrorType::sendTimeout:
    case HttpErrorType::receiveTimeout:
        return true;
    default:
        return false;
    }
}

HttpRequestError noInternet(const RequestOptions &options)
{
    // The type stays unknown; the wrapped RemoteException is what says there is no internet.
    return HttpRequestError(HttpErrorType::unknown, options, std::nullopt,
                            std::make_exception_ptr(RemoteException::noInternet()), QStringLiteral("no network"));
}

} // namespace

ApiFailoverInterceptor::ApiFailoverInterceptor(std::shared_ptr<ApiFailoverService> service,
                                               std::shared_ptr<DevConfig> devConfig)
    : service_(std::move(service)), devConfig_(std::move(devConfig))
{
}

// With a limit of 5000 ms, 3000 stays 3000, while 9000, 0 and an unset timeout all become 5000.
std::chrono::milliseconds ApiFailoverInterceptor::cap(const std::optional<std::chrono::milliseconds> &timeout,
                                                      std::chrono::milliseconds limit)
{
    if (timeout && timeout->count() > 0 && *timeout <= limit)
        return *timeout;
    return limit;
}

bool ApiFailoverInterceptor::developerBaseStored() const
{
    return devConfig_ && !devConfig_->baseUrlOverride().isEmpty();
}

QCoro::Task<RequestStep> ApiFailoverInterceptor::onRequest(RequestOptions options)
{
    // Only production's base is replaced, so a client set to some other base is left alone; a
    // marked repeat keeps the base recover() chose.
    if (!developerBaseStored() && isRelativePath(options.path) && options.baseUrl == service_->productionBase() &&
        !isRetried(options)) {
        options.baseUrl = service_->current();
        options.connectTimeout = cap(options.connectTimeout, kConnectCap);
        // A write is not repeated after a timeout, so it keeps its own, possibly longer, receive
        // timeout.
        if (isIdempotentRead(options.method))
            options.receiveTimeout = cap(options.receiveTimeout, kReceiveCap);
    }
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ErrorStep> ApiFailoverInterceptor::onError(HttpRequestError error)
{
    // May refer into `error`, so read it only before `error` is moved.
    const RequestOptions &options = error.requestOptions();
    // A reply, of any status, says the base is reachable; that is most
    // failures, so it is asked first (the others read preferences).
    if (error.response() || isRetried(options) || !isRelativePath(options.path) || developerBaseStored() ||
        !service_->candidates().contains(options.baseUrl))
        co_return ErrorStep::next(std::move(error));
    if (!isUnreachable(error.type()))
        co_return ErrorStep::next(std::move(error));

    // Offline, the base is not to blame, so recovery is skipped.
    if (!co_await service_->hasNetwork())
        co_return ErrorStep::reject(noInternet(options));

    const std::optional<QString> replacement = co_await service_->recover(options.baseUrl);
    if (!replacement) {
        // The connection may have dropped during the recovery; then that is reported rather than
        // the base's error.
        if (!co_await service_->hasNetwork())
            co_return ErrorStep::reject(noInternet(error.requestOptions()));
        co_return ErrorStep::next(std::move(error));
    }

    // Only reads are safe to send twice; other requests fail, and the next
    // ones go to the new base through `current`.
    const bool cancelled = options.cancelToken && options.cancelToken->isCancelled();
    if (!isIdempotentRead(options.method) || cancelled || !client_)
        co_return ErrorStep::next(std::move(error));

    RequestOptions repeat = options;
    repeat.baseUrl = *replacement;
    // Stops onRequest() from replacing the base again and onError() from starting another recovery
    // if the repeat fails.
    repeat.extras.insert(kMarker, true);
    std::optional<HttpRequestError> repeatFailure;
    try {
        HttpResponse response = co_await client_->fetch(std::move(repeat));
        co_return ErrorStep::resolve(std::move(response));
    } catch (const HttpRequestError &failure) {
        repeatFailure = failure;
    }
    // The caller gets the repeat's failure, not the first one.
    co_return ErrorStep::reject(std::move(*repeatFailure));
}

} // namespace orlix
