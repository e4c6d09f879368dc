/*
 * Turns each VPN call into one REST request on the shared client and hands back the decoded reply.
 * The methods follow one path: put query parameters or a JSON body into a RestRequest where the
 * call has any, await client_->request with a method, a path and a mapper, and return what the
 * mapper makes of the reply. Calls whose answer holds nothing useful pass acceptAny and finish
 * without a value. Nothing is caught here, so an exception from the client or a mapper reaches
 * whoever awaits the task.
 */
#include "data/source/remote/vpn/vpn_api_service.h"

#include "data/client/envelopes/success_response_mappers.h"
#include "data/client/rest/rest_api_client.h"
#include "data/source/remote/query_parameters.h"

namespace orlix {

namespace {

// The session start's answer as it came; the data source reads it.
Json bodyItself(const ResponseBody &body)
{
    return JsonObjectResponseMapper::map<Json>(body, Decoder<Json>());
}

// Calls whose answer carries nothing: any successful reply counts.
bool acceptAny(const ResponseBody &)
{
    // The value only gives request<bool> something to return; the callers drop it.
    return true;
}

// Fields other than the body keep their defaults, so a caller can still set them afterwards, as
// fetchServerSpeedtest does.
RestRequest withBody(Json body)
{
    RestRequest request;
    request.body = std::move(body);
    return request;
}

} // namespace

VPNApiService::VPNApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

Json VPNApiService::sessionStartBody(bool automatic, qint64 countryId, qint64 serverId)
{
    Json body = Json::object();
    // Automatic wins over both ids: (true, 5, 9) gives {"auto": true} and nothing else.
    if (automatic) {
        body["auto"] = true;
        return body;
    }
    body["country_id"] = countryId;
    // An id below 1 stands for no chosen server, so the key is left out instead of being sent as
    // 0: (false, 5, 0) gives only country_id 5, while (false, 5, 9) adds vpn_server_id 9.
    if (serverId >= 1)
        body["vpn_server_id"] = serverId;
    return body;
}

QCoro::Task<> VPNApiService::fetchHealthcheck(Json queryParameters)
{
    RestRequest request;
    request.queryParameters = queryParametersOf(queryParameters);
    co_await client_->request<bool>(RestMethod::get, QStringLiteral("/system/status"), &acceptAny, std::move(request));
}

QCoro::Task<Json> VPNApiService::setVPNConfig(bool automatic, qint64 countryId, qint64 serverId)
{
    RestRequest request = withBody(sessionStartBody(automatic, countryId, serverId));
    co_return co_await client_->request<Json>(RestMethod::post, QStringLiteral("/network/start"), &bodyItself,
                                              std::move(request));
}

QCoro::Task<> VPNApiService::setDisconnect()
{
    co_await client_->request<bool>(RestMethod::post, QStringLiteral("/network/stop"), &acceptAny);
}

QCoro::Task<ItemArrayResponse<ServerData>> VPNApiService::fetchVPNServers(Json queryParameters)
{
    RestRequest request;
    request.queryParameters = queryParametersOf(queryParameters);
    co_return co_await client_->request<ItemArrayResponse<ServerData>>(
        RestMethod::get, QStringLiteral("/network_node"),
        [](const ResponseBody &body) {
            return ItemJsonArrayResponseMapper::map<ServerData>(body, &ServerData::fromJson);
        },
        std::move(request));
}

QCoro::Task<SpeedtestData> VPNApiService::fetchServerSpeedtest(qint64 serverId)
{
    Json body = Json::object();
    body["vpn_server_id"] = serverId;
    RestRequest request = withBody(std::move(body));
    request.reportErrorsToTracker = false;
    // Measurements wait for the calls a screen waits for.
    request.priority = RequestPriority::low;
    co_return co_await client_->request<SpeedtestData>(
        RestMethod::post, QStringLiteral("/network/test_speed"),
        [](const ResponseBody &reply) {
            return JsonObjectResponseMapper::map<SpeedtestData>(reply, &SpeedtestData::fromJson);
        },
        std::move(request));
}

QCoro::Task<> VPNApiService::setFavouritesServer(qint64 serverId, bool add)
{
    if (add) {
        Json body = Json::object();
        body["server_id"] = serverId;
        RestRequest request = withBody(std::move(body));
        co_await client_->request<bool>(RestMethod::post, QStringLiteral("/favorites/servers"), &acceptAny,
                                        std::move(request));
        // Without this return an add would run on into the DELETE below and remove the favourite
        // again.
        co_return;
    }
    // Removal carries the id in the path and sends no body: server 42 gives
    // "/favorites/servers/42".
    const QString path = QStringLiteral("/favorites/servers/") + QString::number(serverId);
    co_await client_->request<bool>(RestMethod::delete_, path, &acceptAny);
}

} // namespace orlix
