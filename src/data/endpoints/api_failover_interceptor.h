#pragma once

#include "data/client/http/interceptor.h"

#include <chrono>
#include <memory>

namespace orlix {

class ApiFailoverService;
class DevConfig;

// Points a backend client's requests at the failover's base in force, caps
// their time-outs, and, when a request fails without any answer, finds a
// replacement base and repeats an idempotent request there once. Stands
// aside entirely while a developer base address is stored.
class ApiFailoverInterceptor final : public Interceptor {
public:
    // Request extra: this request is already the repeat on another base.
    static constexpr auto kRetriedMarker = "orlix.apiFailoverRetried";
    static constexpr std::chrono::milliseconds kConnectCap{10'000};
    static constexpr std::chrono::milliseconds kReceiveCap{30'000}; // GET and HEAD

    ApiFailoverInterceptor(std::shared_ptr<ApiFailoverService> service, std::shared_ptr<DevConfig> devConfig);

    void attach(HttpClient &client) override { client_ = &client; }
    InterceptorSteps steps() const override { return stepsOverriddenBy<ApiFailoverInterceptor>(); }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ErrorStep> onError(HttpRequestError error) override;

    // A set time-out that is not zero and not above the cap stays; anything
    // else becomes the cap.
    static std::chrono::milliseconds cap(const std::optional<std::chrono::milliseconds> &timeout,
                                         std::chrono::milliseconds limit);

private:
    bool developerBaseStored() const;

    std::shared_ptr<ApiFailoverService> service_;
    std::shared_ptr<DevConfig> devConfig_;
    HttpClient *client_ = nullptr; // the client that owns this interceptor
};

} // namespace orlix
