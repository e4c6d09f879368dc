/*
 * Builds the user area's HTTP requests and decodes their replies, with the REST client doing the
 * transport. Each method is a coroutine that assembles a RestRequest where it needs parameters or
 * a body, picks a path, and passes a decoder for the client to run on the reply. The helpers at
 * the top hold the shared parts: query and body checks, the push timeouts, and the decoders, which
 * range from full model parsing to accepting whatever arrives. Only changePassword takes the JSON
 * reply undecoded.
 */
#include "data/source/remote/user/user_api_service.h"

#include "data/client/envelopes/success_response_mappers.h"
#include "data/client/rest/rest_api_client.h"
#include "data/source/remote/query_parameters.h"
#include "shared/exceptions/argument_error.h"
#include "shared/log/log.h"

namespace orlix {

namespace {

// Decoder for list replies: items are parsed with R::fromJson, so a type used here must offer that
// static function. The lambda captures nothing and can outlive this call.
template <typename R>
SuccessMapper<ItemArrayResponse<R>> itemsOf()
{
    return [](const ResponseBody &body) { return ItemJsonArrayResponseMapper::map<R>(body, &R::fromJson); };
}

// Counterpart of itemsOf for a single-object reply, with the same demand on R.
template <typename R>
SuccessMapper<R> objectOf()
{
    return [](const ResponseBody &body) { return JsonObjectResponseMapper::map<R>(body, &R::fromJson); };
}

// For calls whose reply is not read: any successful body will do.
bool ignoreReply(const ResponseBody &)
{
    return true;
}

// A null map leaves the parameter list empty, while any other non-object throws from
// queryParametersOf before the client is called.
RestRequest withQuery(const Json &map)
{
    RestRequest request;
    request.queryParameters = queryParametersOf(map);
    return request;
}

RestRequest withBody(Json body)
{
    // Stricter than withQuery: null is refused too, so a caller with nothing to send must pass an
    // empty object.
    if (!body.is_object())
        throw ArgumentError(QStringLiteral("a request body must be a map"));
    RestRequest request;
    request.body = std::move(body);
    return request;
}

// Sending and receiving are limited separately, each to 5000 ms; the other calls here leave both
// timeouts as RestRequest sets them.
RestRequest pushRequest(Json body)
{
    RestRequest request = withBody(std::move(body));
    request.sendTimeout = UserApiService::kPushTimeout;
    request.receiveTimeout = UserApiService::kPushTimeout;
    return request;
}

// Appends the decimal id to a prefix that must already end in a slash: "/support/" and 42 give
// "/support/42".
QString withId(const char *prefix, qint64 id)
{
    return QLatin1String(prefix) + QString::number(id);
}

// "confirmation_sent" counts only as the JSON value true.
bool confirmationSent(const Json &reply)
{
    const auto found = reply.find("confirmation_sent");
    // The type check has to precede get<bool>(), which throws on a non-boolean. A missing key, 1
    // or "true" therefore gives false rather than an error.
    return found != reply.end() && found->is_boolean() && found->get<bool>();
}

// An object reply counts as done without a look at its keys, so {} gives true, while the bare
// value false gives false. A body that isn't JSON, or is JSON null, an array, a number or a text,
// reaches the throw.
bool sessionDeleted(const ResponseBody &body)
{
    if (const auto *json = std::get_if<Json>(&body)) {
        if (json->is_object())
            return true;
        if (json->is_boolean())
            return json->get<bool>();
    }
    throw TypeError(QStringLiteral("the session delete reply is neither an object nor a boolean"));
}

// A 2xx reply to a sent message means the backend stored it, whatever the
// reply holds: failing here would make the user send it again, and the
// backend would store it twice. A reply we cannot read is only logged; the
// chat reads its messages from the backend anyway.
bool messageAccepted(const ResponseBody &body)
{
    // The parsed value is discarded: fromJson runs only to put an unexpected shape in the log.
    // Replies that are not JSON objects skip the check silently. Only TypeError is absorbed;
    // another exception type would still leave the decoder.
    if (const auto *json = std::get_if<Json>(&body); json && json->is_object()) {
        try {
            MessageSubmitData::fromJson(*json);
        } catch (const TypeError &error) {
            Log::w(QStringLiteral("The reply to a sent message could not be read: ") + QString::fromUtf8(error.what()),
                   QStringLiteral("UserApiService"));
        }
    }
    return true;
}

} // namespace

UserApiService::UserApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

QCoro::Task<UserDetailData> UserApiService::fetchUser()
{
    RestRequest request;
    request.queryParameters = {{QStringLiteral("embedded"), QString::fromLatin1(kEmbeddedPlans)}};
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/account/own"), objectOf<UserDetailData>(),
                                        std::move(request));
}

QCoro::Task<UserPlanData> UserApiService::fetchActiveUserPlan()
{
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/subscription/active"),
                                        objectOf<UserPlanData>());
}

QCoro::Task<Json> UserApiService::changePassword(qint64 accountId, QString password, QString oldPassword)
{
    Json body = Json::object();
    body["password"] = password.toStdString();
    body["old_password"] = oldPassword.toStdString();
    RestRequest request = withBody(std::move(body));
    co_return co_await client_->requestJson(RestMethod::patch, withId("/account/", accountId), std::move(request));
}

QCoro::Task<bool> UserApiService::removeUser()
{
    SuccessMapper<bool> decode = [](const ResponseBody &body) {
        return JsonObjectResponseMapper::map<bool>(body, &confirmationSent);
    };
    co_return co_await client_->request(RestMethod::delete_, QStringLiteral("/user/remove"), std::move(decode));
}

QCoro::Task<bool> UserApiService::registerPushDevice(QString token, QString appVersion, qint64 languageId)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    body["app_version"] = appVersion.toStdString();
    body["language_id"] = languageId;
    RestRequest request = pushRequest(std::move(body));
    // The result type is written out because a bare function pointer, unlike a SuccessMapper, does
    // not let the compiler deduce it.
    co_return co_await client_->request<bool>(RestMethod::post, QStringLiteral("/push/devices"), &ignoreReply,
                                              std::move(request));
}

QCoro::Task<bool> UserApiService::deletePushDevice(QString token)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    RestRequest request = pushRequest(std::move(body));
    co_return co_await client_->request<bool>(RestMethod::delete_, QStringLiteral("/push/devices"), &ignoreReply,
                                              std::move(request));
}

QCoro::Task<PersonalInfoData> UserApiService::fetchPersonalInfo()
{
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/user/info"), objectOf<PersonalInfoData>());
}

QCoro::Task<TrafficQuotaData> UserApiService::fetchTrafficQuota()
{
    // The quota is nested in the reply, so fromResponseJson replaces the usual fromJson and
    // objectOf does not fit.
    SuccessMapper<TrafficQuotaData> decode = [](const ResponseBody &body) {
        return JsonObjectResponseMapper::map<TrafficQuotaData>(body, &TrafficQuotaData::fromResponseJson);
    };
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/subscription/clients"), std::move(decode));
}

QCoro::Task<ItemArrayResponse<ConnectionHistoryData>>
UserApiService::fetchConnectionHistory(ConnectionHistoryQueryData query)
{
    // The typed query becomes JSON first so that it takes the same path as caller-built maps;
    // toJson must therefore give an object or null.
    RestRequest request = withQuery(query.toJson());
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/user/connection_history"),
                                        itemsOf<ConnectionHistoryData>(), std::move(request));
}

QCoro::Task<ItemArrayResponse<DeviceSessionData>> UserApiService::fetchDeviceSessions()
{
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/user/sessions"),
                                        itemsOf<DeviceSessionData>());
}

QCoro::Task<bool> UserApiService::deleteDeviceSession(qint64 id)
{
    // Differs from the bulk delete below: the reply decides the result here, so a successful call
    // can still give false.
    co_return co_await client_->request<bool>(RestMethod::delete_, withId("/user/sessions/", id), &sessionDeleted);
}

QCoro::Task<bool> UserApiService::deleteOtherDeviceSessions()
{
    co_return co_await client_->request<bool>(RestMethod::delete_, QStringLiteral("/user/sessions"), &ignoreReply);
}

QCoro::Task<ItemArrayResponse<InviteUserData>> UserApiService::fetchInviteUserList(Json queryParameters)
{
    RestRequest request = withQuery(queryParameters);
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/lookup/invite"), itemsOf<InviteUserData>(),
                                        std::move(request));
}

QCoro::Task<ItemArrayResponse<CouponData>> UserApiService::fetchCouponsList(Json queryParameters)
{
    RestRequest request = withQuery(queryParameters);
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/promo"), itemsOf<CouponData>(),
                                        std::move(request));
}

QCoro::Task<bool> UserApiService::setCoupon(Json body)
{
    // The check in withBody runs before the client is called, so a wrong body type sends nothing;
    // its ArgumentError reaches the caller when the task is awaited.
    RestRequest request = withBody(std::move(body));
    co_return co_await client_->request<bool>(RestMethod::post, QStringLiteral("/promo"), &ignoreReply,
                                              std::move(request));
}

QCoro::Task<ItemArrayResponse<TicketData>> UserApiService::fetchTickets(Json queryParameters)
{
    RestRequest request = withQuery(queryParameters);
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/support"), itemsOf<TicketData>(),
                                        std::move(request));
}

QCoro::Task<TicketData> UserApiService::fetchTicketDetail(qint64 id)
{
    co_return co_await client_->request(RestMethod::get, withId("/support/", id), objectOf<TicketData>());
}

QCoro::Task<bool> UserApiService::createTicket(Json body)
{
    RestRequest request = withBody(std::move(body));
    co_return co_await client_->request<bool>(RestMethod::post, QStringLiteral("/support"), &ignoreReply,
                                              std::move(request));
}

QCoro::Task<ItemArrayResponse<MessageData>> UserApiService::fetchTicketMessages(Json queryParameters)
{
    RestRequest request = withQuery(queryParameters);
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/support_message"), itemsOf<MessageData>(),
                                        std::move(request));
}

QCoro::Task<bool> UserApiService::createMessageTicket(Json body)
{
    RestRequest request = withBody(std::move(body));
    // The result is true as with ignoreReply, but here an object reply that cannot be parsed
    // leaves a warning in the log.
    co_return co_await client_->request<bool>(RestMethod::post, QStringLiteral("/support_message"), &messageAccepted,
                                              std::move(request));
}

} // namespace orlix
