/*
 * Handles sign-up and password-reset requests. Sign-up checks the form of the body first,
 * gathering the problems by field, and only then asks the shared state to create the user. The
 * reset handler checks its body and answers without touching any state.
 */
#include "backend_state.h"
#include "dev_backend_server.h"
#include "reply_shapes.h"
#include "routes.h"

namespace orlix::devbackend {

namespace {

// Compared with QString::size, which counts UTF-16 units: "12345" is refused and "123456" passes.
// The message below spells the number out, so change both together.
constexpr int kMinPasswordLength = 6;

Json okStatus()
{
    return Json{{"_status", "OK"}};
}

} // namespace

// Sign-up and the password-reset request. The reset answers the same for
// every address, so it tells nobody which accounts exist.
void addRegistrationRoutes(DevBackendServer &server, BackendState &state)
{
    // The state is captured by reference and must outlive the server's routes.
    server.route(QStringLiteral("POST"), kApiPrefix + QStringLiteral("/account"), [&state](const ApiRequest &request) {
        const std::optional<Json> body = request.jsonObject();
        if (!body)
            return ApiReply::error(400, QStringLiteral("error.bad_request"));
        const std::optional<QString> name = textMember(*body, "username");
        const std::optional<QString> password = textMember(*body, "password");
        Json issues = Json::object();
        if (!name || !name->contains(QLatin1Char('@')))
            issues["username"] = "must be an e-mail address";
        if (!password || password->size() < kMinPasswordLength)
            issues["password"] = "must be at least 6 characters long";
        if (body->contains("invite_link") && !textMember(*body, "invite_link"))
            issues["invite_link"] = "must be a text";
        // Replies only after every field has been checked, so a bad name and a short password come
        // back together.
        if (!issues.empty())
            return issuesReply(issues);
        // An empty result is reported as a name already in use, in the same field shape as the
        // problems above, so a client needs one way to show both.
        const std::optional<BackendUser> user = state.registerUser(*name, *password);
        if (!user)
            return issuesReply(Json{{"username", "is not unique"}});
        Json created = okStatus();
        created["_id"] = user->id;
        return ApiReply{201, std::move(created), {}};
    });

    // The handler captures no state, so its answer cannot depend on whether the account exists;
    // only a body without a usable "username" is answered differently.
    server.route(QStringLiteral("POST"), kApiPrefix + QStringLiteral("/auth/reset_password"),
                 [](const ApiRequest &request) {
                     const std::optional<Json> body = request.jsonObject();
                     if (!body)
                         return ApiReply::error(400, QStringLiteral("error.bad_request"));
                     if (!textMember(*body, "username"))
                         return issuesReply(Json{{"username", "required field"}});
                     return ApiReply::ok(okStatus());
                 });
}

} // namespace orlix::devbackend
