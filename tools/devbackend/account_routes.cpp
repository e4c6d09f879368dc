#include "authenticate.h"
#include "dev_backend_server.h"
#include "routes.h"

namespace orlix::devbackend {

void addAccountRoutes(DevBackendServer &server, BackendState &state)
{
    server.route(QStringLiteral("GET"), kApiPrefix + QStringLiteral("/account/own"),
                 [&state](const ApiRequest &request) {
                     const std::expected<BackendUser, ApiReply> user = authenticate(state, request);
                     if (!user)
                         return user.error();
                     Json body = Json::object();
                     body["id"] = user->id;
                     body["email"] = user->email.toStdString();
                     return ApiReply::ok(std::move(body));
                 });
}

} // namespace orlix::devbackend
