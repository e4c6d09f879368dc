#pragma once

#include "data/client/http/interceptor.h"

#include <memory>

namespace orlix {

namespace platform {
class Connectivity;
}

// Refuses requests while the device reports no network at all.
class ConnectivityInterceptor final : public Interceptor {
public:
    explicit ConnectivityInterceptor(std::shared_ptr<platform::Connectivity> connectivity);

    InterceptorSteps steps() const override { return stepsOverriddenBy<ConnectivityInterceptor>(); }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

private:
    std::shared_ptr<platform::Connectivity> connectivity_;
};

} // namespace orlix
