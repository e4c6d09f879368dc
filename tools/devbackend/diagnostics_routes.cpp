/*
 * Answers the app config and log routes with replies a test can script, and records what the
 * client sent. A test posts a script to a control route, the client's requests use up the queued
 * replies in order and then get the standing one, and a GET on the control path returns the
 * recorded queries or batches. The handlers and the reset hook share one DiagnosticsState, so
 * resetting the BackendState also drops scripts and records.
 */
#include "backend_state.h"
#include "dev_backend_server.h"
#include "routes.h"

#include <deque>
#include <memory>

namespace orlix::devbackend {

namespace {

// Replies a test put in line; when the line is empty, the standing reply.
struct ScriptedReplies {
    std::deque<ApiReply> queue;
    ApiReply standing;

    // A queued reply is moved out and used once, while the standing one is copied and never runs
    // out. With A and B queued and S standing, four calls give A, B, S, S.
    ApiReply next()
    {
        if (queue.empty())
            return standing;
        ApiReply reply = std::move(queue.front());
        queue.pop_front();
        return reply;
    }
};

Json defaultConfig()
{
    Json logs = Json::object();
    logs["enabled"] = true;
    logs["level"] = "info";
    Json links = Json::object();
    links["site"] = "https://orlixvpn.invalid/";
    Json update = Json::object();
    update["status"] = "none";
    Json config = Json::object();
    config["update"] = std::move(update);
    config["logs"] = std::move(logs);
    config["links"] = std::move(links);
    config["config_ttl_sec"] = 3600;
    return config;
}

struct DiagnosticsState {
    ScriptedReplies config;
    ScriptedReplies logs;
    // One encoded query text per request, empty when the request had no query.
    Json configQueries = Json::array();
    Json batches = Json::array(); // each as the text that arrived

    // Runs once at registration and again on each backend reset. It assigns into the existing
    // object, so handlers that share it see the new values.
    void reset()
    {
        config = ScriptedReplies{{}, ApiReply::ok(defaultConfig())};
        // These counts are constants: the default reply does not depend on the batch received.
        Json accepted = Json::object();
        accepted["accepted"] = 0;
        accepted["duplicates"] = 0;
        accepted["rejected"] = 0;
        logs = ScriptedReplies{{}, ApiReply::ok(std::move(accepted))};
        configQueries = Json::array();
        batches = Json::array();
    }
};

// {"status": 200, "body": …, "headers": {"Retry-After": "120"}}
std::optional<ApiReply> replyOf(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ApiReply reply;
    const auto status = json.find("status");
    // A missing status keeps the default 200. A text such as "200" or a number such as 99 makes
    // the whole reply invalid.
    if (status != json.end()) {
        if (!status->is_number_integer() || status->get<int>() < 100 || status->get<int>() > 599)
            return std::nullopt;
        reply.status = status->get<int>();
    }
    const auto body = json.find("body");
    // The body may be any JSON value, not just an object; when missing it is an empty object.
    reply.body = body != json.end() ? *body : Json::object();
    const auto headers = json.find("headers");
    if (headers != json.end()) {
        if (!headers->is_object())
            return std::nullopt;
        for (auto it = headers->begin(); it != headers->end(); ++it) {
            // Header values must be texts: "120" is accepted, the number 120 rejects the reply.
            if (!it.value().is_string())
                return std::nullopt;
            reply.headers.append(
                {QByteArray::fromStdString(it.key()), QByteArray::fromStdString(it.value().get<std::string>())});
        }
    }
    return reply;
}

// {"replies": [reply…], "standing": reply}: the replies join the line, the
// standing reply (when given) answers once the line is empty.
ApiReply script(ScriptedReplies &replies, const ApiRequest &request)
{
    const std::optional<Json> body = request.jsonObject();
    if (!body)
        return ApiReply::error(400, QStringLiteral("error.bad_script"));
    // Replies are gathered here first, so a script whose third item is bad queues none of the
    // first two.
    std::deque<ApiReply> added;
    if (const auto list = body->find("replies"); list != body->end()) {
        if (!list->is_array())
            return ApiReply::error(400, QStringLiteral("error.bad_script"));
        for (const Json &item : *list) {
            std::optional<ApiReply> reply = replyOf(item);
            if (!reply)
                return ApiReply::error(400, QStringLiteral("error.bad_script"));
            added.push_back(std::move(*reply));
        }
    }
    if (const auto standing = body->find("standing"); standing != body->end()) {
        std::optional<ApiReply> reply = replyOf(*standing);
        if (!reply)
            return ApiReply::error(400, QStringLiteral("error.bad_script"));
        // Nothing after this point can reject the script, so it takes effect as a whole or not at
        // all.
        replies.standing = std::move(*reply);
    }
    // New replies go behind those still waiting: a script of one followed by a script of two
    // leaves three in line.
    for (ApiReply &reply : added)
        replies.queue.push_back(std::move(reply));
    Json done = Json::object();
    done["_status"] = "OK";
    return ApiReply::ok(std::move(done));
}

} // namespace

void addDiagnosticsRoutes(DevBackendServer &server, BackendState &state)
{
    // Each handler and the hook hold a copy of this pointer, which keeps the data alive after this
    // function returns.
    auto diagnostics = std::make_shared<DiagnosticsState>();
    // Needed before the first request, as a fresh object would answer with an empty JSON object
    // instead of the defaults.
    diagnostics->reset();
    state.onReset([diagnostics] { diagnostics->reset(); });

    server.route(QStringLiteral("GET"), kApiPrefix + QStringLiteral("/app/config"),
                 [diagnostics](const ApiRequest &request) {
                     // Recorded before the reply is chosen, so requests that get a scripted error
                     // are listed too.
                     diagnostics->configQueries.push_back(request.query.toStdString());
                     return diagnostics->config.next();
                 });
    server.route(QStringLiteral("POST"), kApiPrefix + QStringLiteral("/app/logs"),
                 [diagnostics](const ApiRequest &request) {
                     // Stored without parsing, so a batch that is not valid JSON is kept as well.
                     diagnostics->batches.push_back(request.body.toStdString());
                     return diagnostics->logs.next();
                 });

    server.route(QStringLiteral("POST"), QStringLiteral("/__control/app_config"),
                 [diagnostics](const ApiRequest &request) { return script(diagnostics->config, request); });
    server.route(QStringLiteral("POST"), QStringLiteral("/__control/app_logs"),
                 [diagnostics](const ApiRequest &request) { return script(diagnostics->logs, request); });
    // The method is part of the route key, so this does not clash with the POST on the same path.
    server.route(QStringLiteral("GET"), QStringLiteral("/__control/app_config"), [diagnostics](const ApiRequest &) {
        Json body = Json::object();
        // Reading copies the list and leaves it in place; only a reset empties it.
        body["queries"] = diagnostics->configQueries;
        return ApiReply::ok(std::move(body));
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/__control/app_logs"), [diagnostics](const ApiRequest &) {
        Json body = Json::object();
        body["batches"] = diagnostics->batches;
        return ApiReply::ok(std::move(body));
    });
}

} // namespace orlix::devbackend
