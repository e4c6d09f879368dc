#pragma once

#include "data/client/http/http_client.h"
#include "data/client/rest/rest_method.h"
#include "shared/config/flavor.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/log/stack_trace.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orlix {

class ApiFailover;
class DevConfig;

struct RestApiClientSettings {
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{90'000};
    std::chrono::milliseconds receiveTimeout{90'000};
    std::vector<std::shared_ptr<Interceptor>> interceptors;
    std::shared_ptr<ApiFailover> failoverService;
    std::shared_ptr<DevConfig> devConfig;
    bool useAppConfiguration = true;
    Flavor flavor = currentFlavor();
    QNetworkAccessManager *network = nullptr; // default: the process's
    Scheduler *scheduler = nullptr;           // default: the system's
};

// The optional parts of one call.
struct RestRequest {
    std::optional<Json> body; // never sent with GET
    HttpHeaders headers;
    QList<QueryParameter> queryParameters;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<qint64> maxResponseBytes; // a larger reply fails
    bool reportErrorsToTracker = true;
    RequestPriority priority = RequestPriority::normal;
};

// Turns a successful reply's body into the caller's value; throws TypeError
// (or anything) when it cannot.
template <typename T>
using SuccessMapper = std::function<T(const ResponseBody &)>;

// The REST client: one HTTP instance with its interceptor chain, one call per
// request(), every failure thrown as a completed RemoteException.
class RestApiClient {
public:
    explicit RestApiClient(RestApiClientSettings settings);
    virtual ~RestApiClient() = default;
    RestApiClient(const RestApiClient &) = delete;
    RestApiClient &operator=(const RestApiClient &) = delete;

    const QString &baseUrl() const { return settings_.baseUrl; }
    std::chrono::milliseconds connectTimeout() const { return settings_.connectTimeout; }
    std::chrono::milliseconds receiveTimeout() const { return settings_.receiveTimeout; }
    HttpClient &http() { return *http_; }

    // One REST call. The reply of a 2xx status goes through `mapper`; any
    // failure (of the call or of the mapper) is mapped, reported when serious,
    // completed and thrown as RemoteException.
    template <typename T>
    QCoro::Task<T> request(RestMethod method, QString path, SuccessMapper<T> mapper, RestRequest args = {})
    {
        std::optional<T> result;
        std::exception_ptr failure;
        StackTrace caught;
        const bool report = args.reportErrorsToTracker;
        try {
            ResponseBody body = co_await send(method, std::move(path), std::move(args));
            result.emplace(mapper(body));
        } catch (...) {
            failure = std::current_exception();
            caught = StackTrace::capture();
        }
        if (failure)
            throw fail(failure, report, caught);
        co_return std::move(*result);
    }

    // A call whose reply body is wanted as it came (the JSON value, or null).
    QCoro::Task<Json> requestJson(RestMethod method, QString path, RestRequest args = {});

    // Prepared options through the same chain; the raw reply or the raw
    // HttpRequestError, nothing mapped or reported.
    QCoro::Task<HttpResponse> fetch(RequestOptions options);

private:
    QCoro::Task<ResponseBody> send(RestMethod method, QString path, RestRequest args);
    // Static: it runs after the call's suspension, when the client may be gone.
    static RemoteException fail(std::exception_ptr failure, bool report, const StackTrace &caught);

    RestApiClientSettings settings_;
    std::unique_ptr<HttpClient> http_;
};

} // namespace orlix
