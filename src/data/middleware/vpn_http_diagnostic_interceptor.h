#pragma once

#include "data/client/http/interceptor.h"

#include <memory>

namespace orlix {

class HttpDiagnosticSink;

// Times the three backend calls of a VPN connection (status, start, stop) and
// hands each duration, status and error to the diagnostic sink. It never fails
// a request.
class VpnHttpDiagnosticInterceptor final : public Interceptor {
public:
    static constexpr auto kStopwatchExtra = "vpn_http_diagnostic_stopwatch";

    explicit VpnHttpDiagnosticInterceptor(std::shared_ptr<HttpDiagnosticSink> sink);

    InterceptorSteps steps() const override { return stepsOverriddenBy<VpnHttpDiagnosticInterceptor>(); }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorStep> onError(HttpRequestError error) override;

    // "GET /api/system/status" and the like, or nothing for untimed calls.
    static std::optional<QString> timedCallName(const RequestOptions &options);

private:
    void recordAndForget(RequestOptions &options, std::optional<QString> error, std::optional<int> status);

    std::shared_ptr<HttpDiagnosticSink> sink_;
};

} // namespace orlix
