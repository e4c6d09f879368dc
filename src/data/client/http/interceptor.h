#pragma once

#include "data/client/http/http_request_error.h"
#include "data/client/http/http_response.h"
#include "data/client/http/request_options.h"

#include <QCoroTask>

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

// One link of the HTTP client's chain. Each step passes its input on unless
// an interceptor overrides it.
class Interceptor {
public:
    virtual ~Interceptor() = default;

    // Called once when the interceptor joins a client, for interceptors that
    // repeat requests on that client.
    virtual void attach(HttpClient &) {}

    virtual QCoro::Task<RequestStep> onRequest(RequestOptions options);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(HttpRequestError error);
};

} // namespace orlix
