#pragma once

#include "data/client/http/interceptor.h"

namespace orlix {

class ServiceLocator;

// Sends requests to the developer's base address while one is stored. It
// looks the developer configuration up on every request, so a change applies
// at once.
class DevBaseUrlInterceptor final : public Interceptor {
public:
    explicit DevBaseUrlInterceptor(ServiceLocator *locator = nullptr);

    InterceptorSteps steps() const override { return stepsOverriddenBy<DevBaseUrlInterceptor>(); }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

    // The override carries the user's bearer token to wherever it points, so
    // only https, or plain http to this machine, is accepted.
    static bool isAcceptableBase(const QString &base);

private:
    ServiceLocator *locator_;
};

} // namespace orlix
