/*
 * Builds the requests, replies and failures that the error tests feed to the code they check. The
 * helpers stack: badResponse wraps a reply in transportError, and both reply and transportError
 * fall back on sampleRequest, so a failure names the same GET request unless a test passes its own
 * options. Failures come back as std::exception_ptr instead of being thrown, ready to be mapped,
 * compared or rethrown.
 */
#pragma once

#include "data/client/http/http_request_error.h"
#include "shared/json/json.h"

#include <exception>
#include <optional>

namespace orlix::test {

// A request as the REST client sends it: base address, path, query, the
// bearer header and a body with a password, so tests can check that none of
// it leaks where it must not.
inline RequestOptions sampleRequest(QString method = QStringLiteral("GET"),
                                    QString path = QStringLiteral("/system/status"))
{
    RequestOptions options;
    options.method = std::move(method);
    options.baseUrl = QStringLiteral("https://api.orlix.test/api");
    options.path = std::move(path);
    options.queryParameters = {{QStringLiteral("page"), QStringLiteral("2")},
                               {QStringLiteral("access_token"), QStringLiteral("querytoken9876")}};
    options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer headertoken5432"));
    options.headers.set(QStringLiteral("Accept-Language"), QStringLiteral("en"));
    options.body = Json::parse(R"({"email":"user@orlix.test","password":"hunter22pass"})");
    return options;
}

inline HttpResponse reply(int status, ResponseBody body = {})
{
    HttpResponse response;
    response.statusCode = status;
    response.statusMessage = QStringLiteral("Status %1").arg(status);
    response.body = std::move(body);
    // The reply carries its own copy of the default request, even when the transport error around
    // it was given other options.
    response.requestOptions = sampleRequest();
    return response;
}

inline std::exception_ptr transportError(HttpErrorType type, std::optional<HttpResponse> response = std::nullopt,
                                         std::exception_ptr cause = {}, RequestOptions options = sampleRequest())
{
    // An empty cause means no inner exception; a test passes one to see whether mapping looks
    // beneath the transport error.
    return std::make_exception_ptr(HttpRequestError(type, std::move(options), std::move(response), cause));
}

inline std::exception_ptr badResponse(int status, ResponseBody body = {})
{
    return transportError(HttpErrorType::badResponse, reply(status, std::move(body)));
}

inline Json json(const char *text)
{
    return Json::parse(text);
}

} // namespace orlix::test
