#pragma once

#include "data/client/http/http_response.h"
#include "data/client/http/request_options.h"
#include "shared/log/stack_trace.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace orlix {

enum class HttpErrorType {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse, // a reply with a status outside 200 to 299
    cancel,
    connectionError,
    unknown, // the cause says more
};

// "connectionTimeout", "badResponse", ...
QString httpErrorTypeName(HttpErrorType type);

// A failed request as the HTTP client's chain raises it.
class HttpRequestError : public std::exception {
public:
    HttpRequestError(HttpErrorType type, RequestOptions requestOptions, std::optional<HttpResponse> response = {},
                     std::exception_ptr cause = {}, QString message = {},
                     std::source_location where = std::source_location::current());

    HttpErrorType type() const { return type_; }
    const RequestOptions &requestOptions() const { return requestOptions_; }
    RequestOptions &requestOptions() { return requestOptions_; }
    const std::optional<HttpResponse> &response() const { return response_; }
    std::exception_ptr cause() const { return cause_; }
    const QString &message() const { return message_; }
    const StackTrace &stackTrace() const { return stackTrace_; }

    // "HttpRequestError [receiveTimeout]: message"; never the address or body,
    // which may carry credentials.
    QString toString() const;
    const char *what() const noexcept override { return text_.c_str(); }

private:
    HttpErrorType type_;
    RequestOptions requestOptions_;
    std::optional<HttpResponse> response_;
    std::exception_ptr cause_;
    QString message_;
    StackTrace stackTrace_;
    std::string text_;
};

} // namespace orlix
