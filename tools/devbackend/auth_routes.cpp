/*
 * Adds the sign-in and token-exchange routes, which read text members from a JSON body, pass them
 * to the shared BackendState and wrap the token it returns. A body that is not an object or lacks
 * a needed text gets 400, while well-formed input that the state refuses gets 401. The handlers
 * hold a reference to the state, so it must live as long as they can be called.
 */
#include "backend_state.h"
#include "dev_backend_server.h"
#include "routes.h"

namespace orlix::devbackend {

namespace {

Json tokenReply(const QString &token)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    return body;
}

} // namespace

void addAuthRoutes(DevBackendServer &server, BackendState &state)
{
    // The client signs in with "username"; older callers send "email".
    server.route(QStringLiteral("POST"), kApiPrefix + QStringLiteral("/auth/login"),
                 [&state](const ApiRequest &request) {
                     const std::optional<Json> body = request.jsonObject();
                     if (!body)
                         return ApiReply::error(400, QStringLiteral("error.bad_request"));
                     // "username" wins when both are present. A value that is not a text, such as
                     // 5, counts as missing and falls back to "email"; an empty text does not.
                     std::optional<QString> name = textMember(*body, "username");
                     if (!name)
                         name = textMember(*body, "email");
                     const std::optional<QString> password = textMember(*body, "password");
                     if (!name || !password)
                         return ApiReply::error(400, QStringLiteral("error.bad_request"));
                     if (const std::optional<QString> token = state.login(*name, *password))
                         return ApiReply::ok(tokenReply(*token));
                     return ApiReply::error(401, QStringLiteral("error.wrong_auth"));
                 });

    server.route(QStringLiteral("POST"), kApiPrefix + QStringLiteral("/auth/refresh"),
                 [&state](const ApiRequest &request) {
                     const std::optional<Json> body = request.jsonObject();
                     if (!body)
                         return ApiReply::error(400, QStringLiteral("error.bad_request"));
                     const std::optional<QString> token = textMember(*body, "token");
                     if (!token)
                         return ApiReply::error(400, QStringLiteral("error.bad_request"));
                     // The token comes from the body and does not pass through authenticate(), so
                     // an expired one can still be exchanged here.
                     if (const std::optional<QString> fresh = state.refresh(*token))
                         return ApiReply::ok(tokenReply(*fresh));
                     return ApiReply::error(401, QStringLiteral("error.token_invalid"));
                 });
}

} // namespace orlix::devbackend
