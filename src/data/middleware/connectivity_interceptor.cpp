/*
 * Asks the platform for its current connections before a request goes out and rejects the request
 * with a noInternet error when there are none. If the check itself throws, the failure is logged
 * and the request goes on, so a broken check does not block traffic.
 */
#include "data/middleware/connectivity_interceptor.h"

#include "platform/api/connectivity.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/log/log.h"

#include <QCoroFuture>

#include <algorithm>

namespace orlix {

ConnectivityInterceptor::ConnectivityInterceptor(std::shared_ptr<platform::Connectivity> connectivity)
    : connectivity_(std::move(connectivity))
{
}

QCoro::Task<RequestStep> ConnectivityInterceptor::onRequest(RequestOptions options)
{
    std::optional<QList<platform::ConnectivityResult>> results;
    std::exception_ptr failure;
    try {
        results = co_await connectivity_->checkConnectivity();
    } catch (...) {
        failure = std::current_exception();
    }
    // results is empty when the check threw, so this branch has to return before results is
    // dereferenced below.
    if (failure) {
        Log::e(QStringLiteral("Connectivity check failed, allowing request"), QStringLiteral("ConnectivityInterceptor"),
               ErrorObject::fromException(failure), StackTrace::capture());
        co_return RequestStep::next(std::move(options));
    }
    // One entry other than none is enough to go on. all_of is true for an empty list, so a report
    // without entries counts as offline too.
    const bool offline = std::all_of(results->begin(), results->end(),
                                     [](auto result) { return result == platform::ConnectivityResult::none; });
    if (offline) {
        Log::w(QStringLiteral("No network for ") + options.method + QLatin1Char(' ') + options.uriPath(),
               QStringLiteral("Connectivity"));
        co_return RequestStep::reject(HttpRequestError(HttpErrorType::unknown, options, std::nullopt,
                                                       std::make_exception_ptr(RemoteException::noInternet()),
                                                       QStringLiteral("no network")));
    }
    co_return RequestStep::next(std::move(options));
}

} // namespace orlix
