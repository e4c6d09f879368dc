#include "backend_state.h"
#include "dev_backend_server.h"
#include "routes.h"

namespace orlix::devbackend {

namespace {

ApiReply done()
{
    Json body = Json::object();
    body["_status"] = "OK";
    return ApiReply::ok(std::move(body));
}

} // namespace

void addServiceRoutes(DevBackendServer &server)
{
    server.route(QStringLiteral("GET"), kApiPrefix + QStringLiteral("/ping"), [](const ApiRequest &) {
        Json body = Json::object();
        body["service"] = "orlix";
        return ApiReply::ok(std::move(body));
    });
}

// For tests only: put the backend back to its starting state, or let every
// token handed out so far run out, without restarting the program.
void addControlRoutes(DevBackendServer &server, BackendState &state)
{
    server.route(QStringLiteral("POST"), QStringLiteral("/__control/reset"), [&state](const ApiRequest &) {
        state.reset();
        return done();
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/__control/expire"), [&state](const ApiRequest &) {
        state.expireTokens();
        return done();
    });
}

} // namespace orlix::devbackend
