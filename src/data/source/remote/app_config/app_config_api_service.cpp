/*
 * Fetches the app configuration with a single GET and hands the client a decoder, so a body of the
 * wrong kind and a failed request both leave through the same co_await.
 */
#include "data/source/remote/app_config/app_config_api_service.h"

#include "data/client/rest/rest_api_client.h"
#include "data/source/remote/query_parameters.h"
#include "shared/exceptions/error_categories.h"

namespace orlix {

AppConfigApiService::AppConfigApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

QCoro::Task<AppConfigData> AppConfigApiService::fetchConfig(Json query)
{
    RestRequest request;
    request.queryParameters = queryParametersOf(query);
    request.maxResponseBytes = kMaxReplyBytes;
    const SuccessMapper<AppConfigData> decode = [](const ResponseBody &body) {
        // A ResponseBody can hold something other than Json; get_if then gives null, and the throw
        // keeps the dereference below from being reached.
        const Json *json = std::get_if<Json>(&body);
        if (!json)
            throw TypeError(QStringLiteral("AppConfigData is not JSON"));
        return AppConfigData::fromJson(*json);
    };
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/app/config"), decode, std::move(request));
}

} // namespace orlix
