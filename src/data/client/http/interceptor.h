#pragma once

#include "data/client/http/http_request_error.h"
#include "data/client/http/http_response.h"
#include "data/client/http/request_options.h"

#include <QCoroTask>

#include <type_traits>
#include <variant>

namespace orlix {

class HttpClient;

// What a request step decided: pass the (possibly changed) request on, answer
// it with a reply, or reject it (straight to the caller, skipping error steps).
struct RequestStep {
    std::variant<RequestOptions, HttpResponse, HttpRequestError> outcome;

    static RequestStep next(RequestOptions options) { return {std::move(options)}; }
    static RequestStep resolve(HttpResponse response) { return {std::move(response)}; }
    static RequestStep reject(HttpRequestError error) { return {std::move(error)}; }
};

// A reply step passes the reply on or turns it into a failure.
struct ResponseStep {
    std::variant<HttpResponse, HttpRequestError> outcome;

    static ResponseStep next(HttpResponse response) { return {std::move(response)}; }
    static ResponseStep reject(HttpRequestError error) { return {std::move(error)}; }
};

// An error step passes the error on to the next error step, answers the
// request with a reply after all, or ends the chain with a (new) error.
struct ErrorStep {
    struct Reject {
        HttpRequestError error;
    };
    std::variant<HttpRequestError, HttpResponse, Reject> outcome;

    static ErrorStep next(HttpRequestError error) { return {std::move(error)}; }
    static ErrorStep resolve(HttpResponse response) { return {std::move(response)}; }
    static ErrorStep reject(HttpRequestError error) { return {Reject{std::move(error)}}; }
};

// The steps of a request an interceptor takes part in.
struct InterceptorSteps {
    bool request = true;
    bool response = true;
    bool error = true;
};

// One link of the HTTP client's chain. Each step passes its input on unless
// an interceptor overrides it.
class Interceptor {
public:
    virtual ~Interceptor() = default;

    // Called once when the interceptor joins a client, for interceptors that
    // repeat requests on that client.
    virtual void attach(HttpClient &) {}

    // The steps the client calls. One that is left out would only pass its
    // input on, and every call is a coroutine frame and a copy of a request or
    // reply, on every request. All of them is always right; an interceptor
    // answers `stepsOverriddenBy<itself>()`, which cannot name fewer than it
    // overrides.
    virtual InterceptorSteps steps() const { return {}; }

    virtual QCoro::Task<RequestStep> onRequest(RequestOptions options);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(HttpRequestError error);
};

// The steps `T` (or a class between it and Interceptor) overrides: a member
// pointer to a step `T` does not declare names Interceptor's own.
template <typename T>
constexpr InterceptorSteps stepsOverriddenBy()
{
    static_assert(std::is_base_of_v<Interceptor, T>);
    return {
        !std::is_same_v<decltype(&T::onRequest), decltype(&Interceptor::onRequest)>,
        !std::is_same_v<decltype(&T::onResponse), decltype(&Interceptor::onResponse)>,
        !std::is_same_v<decltype(&T::onError), decltype(&Interceptor::onError)>,
    };
}

} // namespace orlix
