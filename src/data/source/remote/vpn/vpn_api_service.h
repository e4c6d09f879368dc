#pragma once

#include "data/client/envelopes/response_envelopes.h"
#include "data/model/server_data.h"
#include "data/model/speedtest_data.h"
#include "shared/json/json.h"

#include <QCoroTask>

#include <memory>

namespace orlix {

class RestApiClient;

// The VPN side of the backend, on VPNAppServerApiClient.
class VPNApiService {
public:
    explicit VPNApiService(std::shared_ptr<RestApiClient> client);

    // GET "/system/status"; any successful object answer counts.
    QCoro::Task<> fetchHealthcheck(Json queryParameters);
    // POST "/network/start": {"auto": true} when automatic, else the country,
    // and the server too when its id is 1 or more. The answer object as it came.
    QCoro::Task<Json> setVPNConfig(bool automatic, qint64 countryId, qint64 serverId);
    // POST "/network/stop" without a body.
    QCoro::Task<> setDisconnect();
    // GET "/network_node": one page of servers.
    QCoro::Task<ItemArrayResponse<ServerData>> fetchVPNServers(Json queryParameters);
    // POST "/network/test_speed"; its failures are not reported to the tracker.
    QCoro::Task<SpeedtestData> fetchServerSpeedtest(qint64 serverId);
    // POST "/favorites/servers" to add, DELETE "/favorites/servers/<id>" to remove.
    QCoro::Task<> setFavouritesServer(qint64 serverId, bool add);

    // The body of a session start.
    static Json sessionStartBody(bool automatic, qint64 countryId, qint64 serverId);

private:
    std::shared_ptr<RestApiClient> client_;
};

} // namespace orlix
