/*
 * Passes the VPN operations on to the shared remote source: health check, configuration,
 * disconnect, server list, speed test and favourites. The methods return the source's task without
 * awaiting it, so results and errors are left for the caller to handle.
 */
#include "data/repositories/vpn_repository_impl.h"

#include "data/source/remote/vpn/vpn_remote_data_source.h"
#include "shared/json/json.h"

namespace orlix {

VPNRepositoryImpl::VPNRepositoryImpl(std::shared_ptr<VPNRemoteDataSource> remote) : remote_(std::move(remote)) {}

QCoro::Task<RemoteResult<bool>> VPNRepositoryImpl::fetchHealthcheck(Json queryParameters)
{
    return remote_->fetchHealthcheck(std::move(queryParameters));
}

QCoro::Task<RemoteResult<VpnConfigModel>> VPNRepositoryImpl::setVpnConfig(bool automatic, qint64 countryId,
                                                                          qint64 serverId)
{
    // The two ids have the same type, country first and server second, so a swapped pair would
    // compile unnoticed.
    return remote_->setVpnConfig(automatic, countryId, serverId);
}

QCoro::Task<RemoteResult<bool>> VPNRepositoryImpl::setVpnDisconnect()
{
    return remote_->setVpnDisconnect();
}

QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> VPNRepositoryImpl::fetchVPNServers(Json queryParameters)
{
    return remote_->fetchVPNServers(std::move(queryParameters));
}

QCoro::Task<RemoteResult<SpeedtestModel>> VPNRepositoryImpl::fetchServerSpeedtest(qint64 serverId)
{
    return remote_->fetchServerSpeedtest(serverId);
}

QCoro::Task<RemoteResult<bool>> VPNRepositoryImpl::setFavouritesServer(qint64 serverId, bool add)
{
    // One call covers both directions: add decides between setting and clearing the favourite.
    return remote_->setFavouritesServer(serverId, add);
}

} // namespace orlix
