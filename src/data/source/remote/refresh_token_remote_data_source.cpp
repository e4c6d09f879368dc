/*
 * Exchanges a token for a new one through the REST client, checking the reply's token before
 * handing it over. The request is sent by refreshToken, and tokenOf runs on the reply as part of
 * its decoder, so a rejected token surfaces as a failure of the call itself.
 */
#include "data/source/remote/refresh_token_remote_data_source.h"

#include "data/client/envelopes/success_response_mappers.h"
#include "data/client/http/http_headers.h"
#include "data/client/rest/rest_api_client.h"
#include "shared/exceptions/error_categories.h"

namespace orlix {

namespace {

// A missing or null token is a valid answer and gives nothing, while any other non-text value is
// an error: {"token":null} gives nullopt, {"token":5} throws.
std::optional<QString> tokenOf(const Json &reply)
{
    const auto it = reply.find("token");
    if (it == reply.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw TypeError(QStringLiteral("token: expected a text, got %1").arg(QString::fromUtf8(it->type_name())));
    QString token = jsonString(*it);
    // It goes into every later request's header: refused here, where it arrives.
    if (!isSafeHeaderText(token))
        throw TypeError(QStringLiteral("token: holds a control character"));
    return token;
}

} // namespace

RefreshTokenRemoteDataSource::RefreshTokenRemoteDataSource(std::shared_ptr<RestApiClient> client)
    : client_(std::move(client))
{
}

QCoro::Task<std::optional<QString>> RefreshTokenRemoteDataSource::refreshToken(QString token)
{
    RestRequest args;
    args.body = Json{{"token", token.toStdString()}};
    co_return co_await client_->request<std::optional<QString>>(
        RestMethod::post, QStringLiteral("/auth/refresh"),
        [](const ResponseBody &body) { return JsonObjectResponseMapper::map<std::optional<QString>>(body, &tokenOf); },
        std::move(args));
}

} // namespace orlix
