#pragma once

#include "data/client/http/http_headers.h"
#include "data/client/http/http_response.h"
#include "data/client/http/interceptor.h"
#include "data/client/http/request_options.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace orlix {

class Scheduler;

// Defaults every request of a client starts from.
struct BaseOptions {
    QString baseUrl;
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    HttpHeaders headers;
};

// An HTTP client with an interceptor chain over QNetworkAccessManager.
//
// A request runs every interceptor's request step in chain order (after the
// client's own content-type step), is sent, and then runs the reply steps, or,
// on failure, the error steps, again in chain order. Replies with a status
// outside 200 to 299 are failures ("badResponse"). Redirects are never
// followed and TLS errors are never ignored.
class HttpClient {
public:
    explicit HttpClient(BaseOptions options, QNetworkAccessManager *network = nullptr, Scheduler *scheduler = nullptr);
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    const BaseOptions &options() const { return options_; }

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    const std::vector<std::shared_ptr<Interceptor>> &interceptors() const { return interceptors_; }

    // A request that starts from the client's base options.
    RequestOptions newRequest(const QString &method, const QString &path) const;

    // Runs one request through the whole chain; throws HttpRequestError.
    QCoro::Task<HttpResponse> fetch(RequestOptions options);

    Scheduler &scheduler() const { return *scheduler_; }

    // The process's shared network access manager (one connection pool).
    static QNetworkAccessManager &defaultNetwork();

private:
    QCoro::Task<HttpResponse> runChain(RequestOptions options);

    BaseOptions options_;
    QNetworkAccessManager *network_;
    Scheduler *scheduler_;
    std::vector<std::shared_ptr<Interceptor>> interceptors_;
};

} // namespace orlix
