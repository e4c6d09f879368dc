/*
 * Adds the ping route and the endpoints through which a test steers the running backend: reset,
 * planned failures, the list of seen requests and token expiry. The control handlers work on the
 * same BackendState and server as the API routes, so their effect shows from the next request on.
 * Their paths begin with "/__control/", which dispatch() leaves out of the recorded requests.
 */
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
    server.route(QStringLiteral("POST"), QStringLiteral("/__control/reset"), [&state, &server](const ApiRequest &) {
        // This also runs the hooks of other areas; the request list belongs to the server and
        // needs its own call.
        state.reset();
        server.forgetSeenRequests();
        return done();
    });
    // {"method": "GET", "path": "/api/user/info", "status": 500, "message": "error.x", "count": 1}; the
    // message and the count are optional.
    server.route(QStringLiteral("POST"), QStringLiteral("/__control/fail"), [&server](const ApiRequest &request) {
        const std::optional<Json> body = request.jsonObject();
        const std::optional<QString> method = body ? textMember(*body, "method") : std::nullopt;
        const std::optional<QString> path = body ? textMember(*body, "path") : std::nullopt;
        // Without a body both texts are empty, so the test stops before body is dereferenced.
        if (!method || !path || !body->contains("status") || !(*body)["status"].is_number_integer())
            return ApiReply::error(400, QStringLiteral("error.bad_request"));
        const int status = (*body)["status"].get<int>();
        // A count that is absent or not an integer means one failure.
        const int count =
            body->contains("count") && (*body)["count"].is_number_integer() ? (*body)["count"].get<int>() : 1;
        // Only error statuses can be planned. A count of 0 is accepted and cancels an earlier plan
        // for the same method and path, because failNext() overwrites it and dispatch() passes
        // over a plan with nothing remaining.
        if (status < 400 || status > 599 || count < 0 || count > 1000)
            return ApiReply::error(400, QStringLiteral("error.bad_request"));
        const QString message = textMember(*body, "message").value_or(QStringLiteral("error.injected"));
        server.failNext(*method, *path, status, message, count);
        return done();
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/__control/requests"), [&server](const ApiRequest &) {
        Json body = Json::object();
        Json seen = Json::array();
        for (const QString &line : server.seenRequests())
            seen.push_back(line.toStdString());
        body["requests"] = std::move(seen);
        return ApiReply::ok(std::move(body));
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/__control/expire"), [&state](const ApiRequest &) {
        state.expireTokens();
        return done();
    });
}

} // namespace orlix::devbackend
