#pragma once

#include "data/client/http/interceptor.h"

#include <memory>

namespace orlix {

class AppPreferences;

// Adds the signed-in user's bearer token and the interface language.
class AccessTokenInterceptor final : public Interceptor {
public:
    explicit AccessTokenInterceptor(std::shared_ptr<AppPreferences> preferences);

    InterceptorSteps steps() const override { return stepsOverriddenBy<AccessTokenInterceptor>(); }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

private:
    std::shared_ptr<AppPreferences> preferences_;
};

} // namespace orlix
