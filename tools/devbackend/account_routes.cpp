/*
 * Registers the account's own endpoints and creates the one AccountArea that the other route
 * groups share. Each handler runs behind the area's token check; those that take a body gather the
 * problems they find into one issues reply and change something only when there are none. Most
 * replies are fixed demo values, while the plans, the invitee count and the push tokens come from
 * the account's stored data. The area is handed on to the activity, referral and support routes at
 * the end, so one reset clears what they all keep.
 */
#include "account_area.h"
#include "dev_backend_server.h"
#include "reply_shapes.h"
#include "routes.h"

#include <memory>

namespace orlix::devbackend {

namespace {

// Which embedded parts the account request asked for: the "embedded" query
// is the JSON text of an object naming each part with 1.
std::expected<Json, ApiReply> embeddedOf(const ApiRequest &request)
{
    const std::optional<QString> text = queryValue(request.query, QStringLiteral("embedded"));
    // Without the query the result is an empty object, so asked() is false for each part and the
    // reply holds the plain account. A query that is present but empty is not valid JSON and gets
    // the 400, whereas whereOf accepts an empty text.
    if (!text)
        return Json::object();
    const std::string raw = text->toStdString();
    Json embedded = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
    if (embedded.is_discarded() || !embedded.is_object())
        return std::unexpected(ApiReply::error(400, QStringLiteral("error.bad_embedded")));
    return embedded;
}

bool asked(const Json &embedded, const char *part)
{
    const auto found = embedded.find(part);
    // Only a number equal to 1 counts: {"_last_plan": 1} asks for the part, while 0, true and "1"
    // do not.
    return found != embedded.end() && *found == 1;
}

// The invited count follows the stored list, 30 in the demo set, while the invited amount is a
// constant. Embedded parts that were not asked for are left out of the body, not sent as null.
Json account(const BackendUser &user, const AccountAreaData &data, const Json &embedded)
{
    Json body{{"_created", "2024-01-15T10:00:00Z"},
              {"_id", user.id},
              {"_updated", "2024-06-01T08:30:00Z"},
              {"approved", true},
              {"browser", ""},
              {"country_id", 1},
              {"ip", "203.0.113.7"},
              {"language_id", 1},
              {"lastauth", "2024-06-01T08:30:00Z"},
              {"own", true},
              {"plan_type", 3},
              {"platform", "desktop"},
              {"user_id", user.id},
              {"username", user.email.toStdString()},
              {"number_of_vpn_connects", 5},
              {"coupon_used", false},
              {"invite_link", QStringLiteral("DEMO%1").arg(user.id).toStdString()},
              {"invited_amount", 15},
              {"invited_count", qint64(data.invitees.size())},
              {"username_changed", false},
              {"count_of_active_private_vpn", 1}};
    // constLast() needs a list that is not empty, so without plans the member is left out. In the
    // demo set this is plan 43, the last in the list whatever its state.
    if (asked(embedded, "_last_plan") && !data.activePlans.isEmpty())
        body["_last_plan"] = data.activePlans.constLast();
    // Unlike "_last_plan", this part is present whenever it is asked for, as an empty array if the
    // account has no plans.
    if (asked(embedded, "_active_plans")) {
        Json plans = Json::array();
        for (const Json &plan : data.activePlans)
            plans.push_back(plan);
        body["_active_plans"] = std::move(plans);
    }
    return body;
}

ApiReply ok()
{
    return ApiReply::ok(Json{{"_status", "OK"}});
}

} // namespace

// The account, its plans, the password, the deletion request, push devices,
// the personal information and the quota. The per-account data lives as
// long as the program and goes back to the demo set on reset.
void addAccountRoutes(DevBackendServer &server, BackendState &state, AccountDemoSizes sizes)
{
    // The state keeps the area alive through its reset hook, and the state
    // outlives the server's handlers.
    auto area = std::make_shared<AccountArea>(state, sizes);
    state.onReset([area] { area->clear(); });

    area->route(server, QStringLiteral("GET"), "/account/own",
                [](const ApiRequest &request, const BackendUser &user, AccountAreaData &data) {
                    const auto embedded = embeddedOf(request);
                    if (!embedded)
                        return embedded.error();
                    return ApiReply::ok(account(user, data, *embedded));
                });

    area->route(server, QStringLiteral("GET"), "/subscription/active",
                [](const ApiRequest &, const BackendUser &, AccountAreaData &data) {
                    return ApiReply::ok(data.activeSubscription);
                });

    // A bare pointer is enough for the handler, because the shared pointer held by the reset hook
    // keeps the area alive. The closures made in AccountArea::route depend on that hook in the
    // same way.
    AccountArea *areaRef = area.get();
    area->route(server, QStringLiteral("PATCH"), "/account/{id}",
                [areaRef](const ApiRequest &request, const BackendUser &user, AccountAreaData &) {
                    // Comparing optionals covers two cases at once: another account's number and a
                    // segment that is no number, such as "abc", both differ from the user's id and
                    // get the 403.
                    if (pathId(request.path) != std::optional<qint64>(user.id))
                        return ApiReply::error(403, QStringLiteral("error.forbidden"));
                    const std::optional<Json> body = request.jsonObject();
                    // A missing or unreadable body leaves both values empty, so the reply below
                    // names both members at once.
                    const auto password = body ? textMember(*body, "password") : std::nullopt;
                    const auto oldPassword = body ? textMember(*body, "old_password") : std::nullopt;
                    Json issues = Json::object();
                    // The shortest accepted password has six UTF-16 units: "abcde" is refused and
                    // "abcdef" passes. Testing for presence first keeps the size from being read
                    // through an empty optional.
                    if (!password || password->size() < 6)
                        issues["password"] = "min length is 6";
                    if (!oldPassword)
                        issues["old_password"] = "required field";
                    if (!issues.empty())
                        return issuesReply(issues);
                    // Both optionals are known to hold a value here, since a missing one was
                    // reported above. A refusal by the state is reported against the old password,
                    // in the same issues shape as the checks before it.
                    if (!areaRef->state().changePassword(user.id, *oldPassword, *password))
                        return issuesReply(Json{{"old_password", "does not match"}});
                    return ApiReply::ok(Json{{"_id", user.id}, {"_status", "OK"}});
                });

    area->route(server, QStringLiteral("DELETE"), "/user/remove",
                [](const ApiRequest &, const BackendUser &, AccountAreaData &) {
                    // Only confirms the request; the account and its data stay as they are, and
                    // the same token goes on working here.
                    return ApiReply::ok(Json{{"confirmation_sent", true}});
                });

    area->route(server, QStringLiteral("POST"), "/push/devices",
                [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                    const std::optional<Json> body = request.jsonObject();
                    const auto token = body ? textMember(*body, "token") : std::nullopt;
                    Json issues = Json::object();
                    if (!token || token->isEmpty())
                        issues["token"] = "required field";
                    // The version has to be present as a text but is not stored; only the token is
                    // kept.
                    if (!body || !textMember(*body, "app_version"))
                        issues["app_version"] = "required field";
                    // The order of the tests matters: operator[] on a const object must not be
                    // used with a missing key, so contains() comes first. A real number such as
                    // 1.0 is refused too.
                    if (!body || !body->contains("language_id") || !(*body)["language_id"].is_number_integer())
                        issues["language_id"] = "must be of integer type";
                    if (!issues.empty())
                        return issuesReply(issues);
                    // The tokens form a set, so registering the same one again adds nothing and
                    // still answers 201.
                    data.pushTokens.insert(*token);
                    return ApiReply{201, Json{{"_status", "OK"}}, {}};
                });

    area->route(server, QStringLiteral("DELETE"), "/push/devices",
                [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                    const std::optional<Json> body = request.jsonObject();
                    const auto token = body ? textMember(*body, "token") : std::nullopt;
                    if (!token)
                        return issuesReply(Json{{"token", "required field"}});
                    // remove() tells whether the token was there, so deleting it a second time
                    // gives the 404.
                    if (!data.pushTokens.remove(*token))
                        return ApiReply::error(404, QStringLiteral("error.not_found"));
                    return ok();
                });

    // The location numbers come as texts, as this backend's geo lookup
    // writes them; the client reads them leniently.
    area->route(server, QStringLiteral("GET"), "/user/info",
                [ip = sizes.userIp](const ApiRequest &, const BackendUser &, AccountAreaData &) {
                    // Latitude and country id are texts while the longitude is a real number, so
                    // the client meets both forms in one reply. The address was copied from the
                    // sizes when the route was registered.
                    return ApiReply::ok(Json{{"_status", "OK"},
                                             {"browser", ""},
                                             {"city", "Berlin"},
                                             {"country", "Germany"},
                                             {"country_code", "DE"},
                                             {"country_code_3", "DEU"},
                                             {"country_id", "1"},
                                             {"ip", ip},
                                             {"latitude", "52.52"},
                                             {"longitude", 13.405},
                                             {"platform", "desktop"},
                                             {"provider", "Demo ISP"}});
                });

    // No "day" in the quota, and the total as a real number.
    area->route(
        server, QStringLiteral("GET"), "/subscription/clients",
        [](const ApiRequest &, const BackendUser &, AccountAreaData &) {
            // The total is 1024 * 1024 * 1024 bytes and the used part, an integer, is 50 * 1024 *
            // 1024, so a little under 5% of the quota is used.
            return ApiReply::ok(
                Json{{"quota", Json{{"is_limited", true}, {"total_bytes", 1073741824.0}, {"used_bytes", 52428800}}}});
        });

    // These calls receive a reference and take no ownership. They have to use this same area: a
    // second one would hold separate data and would not be emptied by the hook above.
    addActivityRoutes(server, *area);
    addReferralRoutes(server, *area);
    addSupportRoutes(server, *area);
}

} // namespace orlix::devbackend
