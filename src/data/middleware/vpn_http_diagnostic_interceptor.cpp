/*
 * Measures how long selected backend calls take. onRequest puts a start time into the request's
 * extras; onResponse or onError takes it out again and hands the elapsed milliseconds to the sink,
 * with the status and, on failure, the error type. The start time travels with the request, so
 * this object keeps no state per call and calls may overlap.
 */
#include "data/middleware/vpn_http_diagnostic_interceptor.h"

#include "domain/diagnostics/http_diagnostic_sink.h"

#include <chrono>

namespace orlix {

namespace {

// Steady, because a change of the system clock during a call would distort the duration. The value
// is good only for differences.
qint64 steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

VpnHttpDiagnosticInterceptor::VpnHttpDiagnosticInterceptor(std::shared_ptr<HttpDiagnosticSink> sink)
    : sink_(std::move(sink))
{
}

// Compares the method in any letter case and only the end of the path, then returns a fixed label,
// so the label stays the same under another base address.
std::optional<QString> VpnHttpDiagnosticInterceptor::timedCallName(const RequestOptions &options)
{
    const QString method = options.method.toUpper();
    const QString path = options.uriPath();
    if (method == u"GET" && path.endsWith(QLatin1String("/system/status")))
        return QStringLiteral("GET /api/system/status");
    if (method == u"POST" && path.endsWith(QLatin1String("/network/start")))
        return QStringLiteral("POST /api/network/start");
    if (method == u"POST" && path.endsWith(QLatin1String("/network/stop")))
        return QStringLiteral("POST /api/network/stop");
    return std::nullopt;
}

QCoro::Task<RequestStep> VpnHttpDiagnosticInterceptor::onRequest(RequestOptions options)
{
    if (timedCallName(options))
        options.extras.insert(QLatin1String(kStopwatchExtra), steadyNowMs());
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> VpnHttpDiagnosticInterceptor::onResponse(HttpResponse response)
{
    recordAndForget(response.requestOptions, std::nullopt, response.statusCode);
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> VpnHttpDiagnosticInterceptor::onError(HttpRequestError error)
{
    // Stays empty when no reply arrived; a 500 reply gives both a status and an error type.
    std::optional<int> status;
    if (error.response())
        status = error.response()->statusCode;
    recordAndForget(error.requestOptions(), httpErrorTypeName(error.type()), status);
    co_return ErrorStep::next(std::move(error));
}

// options is a reference into the reply or error being passed on, so the start time is gone from
// what the next interceptor receives.
void VpnHttpDiagnosticInterceptor::recordAndForget(RequestOptions &options, std::optional<QString> error,
                                                   std::optional<int> status)
{
    // Taken out first, so a repeat of this request starts its own stopwatch.
    const QVariant started = options.extras.take(QLatin1String(kStopwatchExtra));
    // Only the timed calls carry a stopwatch; no other reply needs its name.
    if (!started.isValid() || !sink_)
        return;
    const auto name = timedCallName(options);
    if (!name)
        return;
    try {
        // Started at 1000 and finished at 1250, the call is recorded as 250 ms.
        sink_->record(steadyNowMs() - started.toLongLong(), std::move(error), *name, status);
    } catch (...) {
        // Diagnostics must never fail a request.
    }
}

} // namespace orlix
