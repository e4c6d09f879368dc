/*
 * Replaces the base address of a request with the developer's one when a DevConfig is registered
 * and its override is not empty; otherwise the request passes unchanged. The address is checked
 * each time before it is used, and a refused one ends the request with an error instead of falling
 * back to the usual address.
 */
#include "data/middleware/dev_base_url_interceptor.h"

#include "data/dev/dev_config.h"
#include "shared/di/service_locator.h"

#include <QHostAddress>
#include <QUrl>

#include <stdexcept>

namespace orlix {

DevBaseUrlInterceptor::DevBaseUrlInterceptor(ServiceLocator *locator)
    : locator_(locator ? locator : &ServiceLocator::instance())
{
}

bool DevBaseUrlInterceptor::isAcceptableBase(const QString &base)
{
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    const QString host = url.host();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

QCoro::Task<RequestStep> DevBaseUrlInterceptor::onRequest(RequestOptions options)
{
    if (!locator_->isRegistered<DevConfig>())
        co_return RequestStep::next(std::move(options));
    const auto devConfig = locator_->get<DevConfig>();
    if (devConfig->baseUrlOverride().isEmpty())
        co_return RequestStep::next(std::move(options));
    const QString base = devConfig->effectiveBaseUrl();
    if (!isAcceptableBase(base)) {
        co_return RequestStep::reject(
            HttpRequestError(HttpErrorType::unknown, options, std::nullopt,
                             std::make_exception_ptr(std::invalid_argument("developer base address refused")),
                             QStringLiteral("the developer base address must use https, or http to this machine")));
    }
    options.baseUrl = base;
    co_return RequestStep::next(std::move(options));
}

} // namespace orlix
