/*
 * Turns the sign-in operations into POSTs that carry a JSON object. Login decodes its reply into a
 * typed object, while registration and password reset pass a mapper that accepts whatever comes
 * back, so for those two an exception from the client is the only sign that something went wrong.
 */
#include "data/source/remote/auth/auth_api_service.h"

#include "data/client/envelopes/success_response_mappers.h"
#include "data/client/rest/rest_api_client.h"

namespace orlix {

namespace {

RestRequest withBody(Json body)
{
    RestRequest request;
    request.body = std::move(body);
    return request;
}

// Whatever a call whose reply is ignored gets back, text or JSON, is fine.
bool ignoreReply(const ResponseBody &)
{
    // The value carries no meaning: request needs a mapper with a result, and the callers below
    // discard it.
    return true;
}

} // namespace

AuthApiService::AuthApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

QCoro::Task<AuthResponseData> AuthApiService::login(QString username, QString password)
{
    Json body = Json::object();
    // toStdString converts the UTF-16 text to UTF-8, so names and passwords outside ASCII survive.
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    co_return co_await client_->request<AuthResponseData>(
        RestMethod::post, QStringLiteral("/auth/login"),
        [](const ResponseBody &reply) {
            return JsonObjectResponseMapper::map<AuthResponseData>(reply, &AuthResponseData::fromJson);
        },
        withBody(std::move(body)));
}

QCoro::Task<> AuthApiService::registration(QString username, QString password, QString inviteCode)
{
    Json body = Json::object();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    // Without a code the key is left out altogether, rather than sent as an empty text.
    if (!inviteCode.isEmpty())
        body["invite_link"] = inviteCode.toStdString();
    co_await client_->request<bool>(RestMethod::post, QStringLiteral("/account"), &ignoreReply,
                                    withBody(std::move(body)));
}

QCoro::Task<> AuthApiService::forgotPassword(QString username)
{
    Json body = Json::object();
    body["username"] = username.toStdString();
    co_await client_->request<bool>(RestMethod::post, QStringLiteral("/auth/reset_password"), &ignoreReply,
                                    withBody(std::move(body)));
}

} // namespace orlix
