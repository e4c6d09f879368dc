#pragma once

#include "data/client/http/interceptor.h"

#include <memory>
#include <optional>

namespace orlix {

class AppPreferences;
class RefreshTokenRepository;

// Handles a 401 to a request that carried a token: exchanges the token once
// (shared with every other request that carried the same one), then repeats the
// request with the new token through the whole chain. A token whose exchange
// the backend refused is remembered, and requests that would carry it fail at
// once with refreshTokenFailed.
class UpdateTokenInterceptor final : public Interceptor {
public:
    UpdateTokenInterceptor(std::shared_ptr<AppPreferences> preferences,
                           std::shared_ptr<RefreshTokenRepository> repository);

    void attach(HttpClient &client) override { client_ = &client; }
    InterceptorSteps steps() const override { return stepsOverriddenBy<UpdateTokenInterceptor>(); }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ErrorStep> onError(HttpRequestError error) override;

    const std::optional<QString> &failedToken() const { return failedToken_; }

private:
    std::shared_ptr<AppPreferences> preferences_;
    std::shared_ptr<RefreshTokenRepository> repository_;
    HttpClient *client_ = nullptr;
    std::optional<QString> failedToken_;
};

} // namespace orlix
