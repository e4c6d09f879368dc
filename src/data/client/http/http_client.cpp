/*
 * Runs a request through the interceptors, the network and the interceptors again. fetch settles
 * the content type and hands over to runChain, which goes through the request steps, sends, and
 * then takes either the reply steps or the error steps. Each step can pass its value on or end the
 * call early. Failures leave as HttpRequestError, with asRequestError wrapping foreign exceptions.
 */
#include "data/client/http/http_client.h"

#include "data/client/http/network_transport.h"
#include "shared/async/scheduler.h"

#include <QNetworkAccessManager>

#include <stdexcept>

namespace orlix {

namespace {

// Turns anything an interceptor throws into the chain's own error type.
HttpRequestError asRequestError(std::exception_ptr error, const RequestOptions &options)
{
    // A request error passes through with its type and reply intact; any other exception becomes
    // `unknown` and is kept as the cause.
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestError &requestError) {
        return requestError;
    } catch (...) {
        return HttpRequestError(HttpErrorType::unknown, options, std::nullopt, std::current_exception(),
                                QStringLiteral("an interceptor failed"));
    }
}

} // namespace

// Null arguments select the shared defaults. The client does not delete what it is given, so both
// objects must outlive it and its running requests.
HttpClient::HttpClient(BaseOptions options, QNetworkAccessManager *network, Scheduler *scheduler)
    : options_(std::move(options)), network_(network ? network : &defaultNetwork()),
      scheduler_(scheduler ? scheduler : &Scheduler::system())
{
}

QNetworkAccessManager &HttpClient::defaultNetwork()
{
    // Created on first use and never deleted, so it stays usable during the destruction of static
    // objects.
    static QNetworkAccessManager *network = [] {
        auto *manager = new QNetworkAccessManager;
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return manager;
    }();
    return *network;
}

// The interceptor must not be null. It is attached before it joins the list, so if attach throws
// the chain is unchanged.
void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor)
{
    interceptor->attach(*this);
    interceptors_.push_back(std::move(interceptor));
}

RequestOptions HttpClient::newRequest(const QString &method, const QString &path) const
{
    RequestOptions request;
    request.method = method;
    request.baseUrl = options_.baseUrl;
    request.path = path;
    request.headers = options_.headers;
    request.connectTimeout = options_.connectTimeout;
    request.receiveTimeout = options_.receiveTimeout;
    request.sendTimeout = options_.sendTimeout;
    return request;
}

// Not a coroutine itself: one frame less on every request, runChain holds
// what it needs.
QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options)
{
    // The client's own first step: bodies go out as JSON unless told otherwise.
    if (options.hasBody() && !options.headers.contains(QStringLiteral("content-type")))
        options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    return runChain(std::move(options));
}

// Takes the options by value so that the coroutine frame owns them across suspensions.
QCoro::Task<HttpResponse> HttpClient::runChain(RequestOptions options)
{
    // Keep the chain alive even if interceptors are added while this runs;
    // nothing of `this` is read after the first suspension.
    const auto chain = interceptors_;
    QNetworkAccessManager &network = *network_;
    Scheduler &scheduler = *scheduler_;

    for (const auto &interceptor : chain) {
        // Interceptors that declare no such step are skipped without starting a coroutine for
        // them.
        if (!interceptor->steps().request)
            continue;
        std::optional<RequestStep> step;
        std::exception_ptr thrown;
        try {
            step = co_await interceptor->onRequest(options);
        } catch (...) {
            thrown = std::current_exception();
        }
        // Thrown from here, the error goes straight to the caller; the error steps of the chain do
        // not see it.
        if (thrown)
            throw asRequestError(thrown, options);
        // New options go on to the next interceptor. A reply ends the call without sending
        // anything and without the reply steps, and an error ends it without the error steps.
        if (auto *next = std::get_if<RequestOptions>(&step->outcome))
            options = std::move(*next);
        else if (auto *answer = std::get_if<HttpResponse>(&step->outcome))
            co_return std::move(*answer);
        else
            throw std::get<HttpRequestError>(std::move(step->outcome));
    }

    std::optional<HttpResponse> response;
    std::optional<HttpRequestError> error;
    try {
        response = co_await performRequest(network, scheduler, options);
    } catch (...) {
        error = asRequestError(std::current_exception(), options);
    }
    // 200 and 299 pass, 304 and 404 do not. The reply moves into the error, and the reset leaves
    // exactly one of `response` and `error` set for the code below.
    if (response && (response->statusCode < 200 || response->statusCode > 299)) {
        error = HttpRequestError(HttpErrorType::badResponse, options, std::move(*response), {},
                                 QStringLiteral("status %1").arg(response->statusCode));
        response.reset();
    }

    if (response) {
        for (const auto &interceptor : chain) {
            if (!interceptor->steps().response)
                continue;
            std::optional<ResponseStep> step;
            std::exception_ptr thrown;
            try {
                // The reply is moved into the step, so `response` must be refilled from the
                // outcome before the next round or the return.
                step = co_await interceptor->onResponse(std::move(*response));
            } catch (...) {
                thrown = std::current_exception();
            }
            if (thrown)
                throw asRequestError(thrown, options);
            if (auto *next = std::get_if<HttpResponse>(&step->outcome))
                response = std::move(*next);
            else
                throw std::get<HttpRequestError>(std::move(step->outcome));
        }
        co_return std::move(*response);
    }

    for (const auto &interceptor : chain) {
        if (!interceptor->steps().error)
            continue;
        std::optional<ErrorStep> step;
        std::exception_ptr thrown;
        try {
            step = co_await interceptor->onError(*error);
        } catch (...) {
            thrown = std::current_exception();
        }
        if (thrown)
            throw asRequestError(thrown, options);
        // An error outcome replaces the current one for the next interceptor. A reply turns the
        // failure into a success at once, skipping the reply steps, and a Reject ends the chain
        // with its own error.
        if (auto *next = std::get_if<HttpRequestError>(&step->outcome))
            error = std::move(*next);
        else if (auto *answer = std::get_if<HttpResponse>(&step->outcome))
            co_return std::move(*answer);
        else
            throw std::get<ErrorStep::Reject>(std::move(step->outcome)).error;
    }
    // No interceptor recovered the call, so the caller gets the error as the last step left it.
    throw std::move(*error);
}

} // namespace orlix
