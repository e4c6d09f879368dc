#pragma once

#include "domain/entity/pagination_model.h"
#include "domain/entity/server_model.h"
#include "domain/entity/speedtest_model.h"
#include "domain/entity/vpn_config_model.h"
#include "shared/json/json_fwd.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>

namespace orlix {

// The VPN side of the backend: health, sessions, servers, speed tests and
// favourites. Failures come back inside the results, never thrown.
class VPNRepository {
public:
    virtual ~VPNRepository() = default;

    virtual QCoro::Task<RemoteResult<bool>> fetchHealthcheck(Json queryParameters) = 0;
    // `automatic` asks for any server; otherwise a server id below 1 asks for
    // the country alone.
    virtual QCoro::Task<RemoteResult<VpnConfigModel>> setVpnConfig(bool automatic, qint64 countryId,
                                                                   qint64 serverId) = 0;
    virtual QCoro::Task<RemoteResult<bool>> setVpnDisconnect() = 0;
    virtual QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> fetchVPNServers(Json queryParameters) = 0;
    virtual QCoro::Task<RemoteResult<SpeedtestModel>> fetchServerSpeedtest(qint64 serverId) = 0;
    virtual QCoro::Task<RemoteResult<bool>> setFavouritesServer(qint64 serverId, bool add) = 0;
};

} // namespace orlix
