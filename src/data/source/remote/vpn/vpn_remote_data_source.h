/*
 * Declares the VPN data source, which stands between the API service and code that works with
 * domain models. Callers use the public methods and get a RemoteResult; the private ones do the
 * work and give bare values.
 */
#pragma once

#include "domain/entity/pagination_model.h"
#include "domain/entity/server_model.h"
#include "domain/entity/speedtest_model.h"
#include "domain/entity/vpn_config_model.h"
#include "shared/json/json_fwd.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>

#include <memory>

namespace orlix {

// A forward declaration is enough for the shared_ptr member; only the source file needs the full
// class.
class VPNApiService;

// The VPN calls as results: the value, or the RemoteException of the call.
class VPNRemoteDataSource {
public:
    explicit VPNRemoteDataSource(std::shared_ptr<VPNApiService> api);

    QCoro::Task<RemoteResult<bool>> fetchHealthcheck(Json queryParameters);
    QCoro::Task<RemoteResult<VpnConfigModel>> setVpnConfig(bool automatic, qint64 countryId, qint64 serverId);
    QCoro::Task<RemoteResult<bool>> setVpnDisconnect();
    QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> fetchVPNServers(Json queryParameters);
    QCoro::Task<RemoteResult<SpeedtestModel>> fetchServerSpeedtest(qint64 serverId);
    // The bool is true for an add and for a removal alike; it does not tell whether the server is
    // now a favourite.
    QCoro::Task<RemoteResult<bool>> setFavouritesServer(qint64 serverId, bool add);

private:
    // The private steps let exceptions through, so they should be awaited by way of remoteResultOf
    // and not directly.
    QCoro::Task<bool> healthcheck(Json queryParameters);
    QCoro::Task<VpnConfigModel> sessionStart(bool automatic, qint64 countryId, qint64 serverId);
    QCoro::Task<bool> sessionStop();
    QCoro::Task<PaginationModel<ServerModel>> servers(Json queryParameters);
    QCoro::Task<SpeedtestModel> speedtest(qint64 serverId);
    QCoro::Task<bool> favourite(qint64 serverId, bool add);

    std::shared_ptr<VPNApiService> api_;
};

} // namespace orlix
