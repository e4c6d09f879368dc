/*
 * Runs the VPN calls of the API service and gives each outcome as a RemoteResult of domain models.
 * Every call has two layers: a private coroutine awaits the service and maps the reply, and a
 * public method passes that coroutine to remoteResultOf, which makes the result. Mapping belongs
 * in the private layer, so that an exception thrown by a mapper takes the same way as one thrown
 * by the call itself.
 */
#include "data/source/remote/vpn/vpn_remote_data_source.h"

#include "data/mapper/pagination_mapper.h"
#include "data/mapper/server_data_mapper.h"
#include "data/mapper/speedtest_data_mapper.h"
#include "data/mapper/vpn_config_data_mapper.h"
#include "data/source/remote/remote_call.h"
#include "data/source/remote/vpn/vpn_api_service.h"
#include "shared/json/json.h"

namespace orlix {

VPNRemoteDataSource::VPNRemoteDataSource(std::shared_ptr<VPNApiService> api) : api_(std::move(api)) {}

QCoro::Task<RemoteResult<bool>> VPNRemoteDataSource::fetchHealthcheck(Json queryParameters)
{
    // The parameters are moved into the inner coroutine, which takes them by value and so owns
    // them while it is suspended.
    co_return co_await remoteResultOf(healthcheck(std::move(queryParameters)));
}

QCoro::Task<RemoteResult<VpnConfigModel>> VPNRemoteDataSource::setVpnConfig(bool automatic, qint64 countryId,
                                                                            qint64 serverId)
{
    co_return co_await remoteResultOf(sessionStart(automatic, countryId, serverId));
}

QCoro::Task<RemoteResult<bool>> VPNRemoteDataSource::setVpnDisconnect()
{
    co_return co_await remoteResultOf(sessionStop());
}

QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> VPNRemoteDataSource::fetchVPNServers(Json queryParameters)
{
    co_return co_await remoteResultOf(servers(std::move(queryParameters)));
}

QCoro::Task<RemoteResult<SpeedtestModel>> VPNRemoteDataSource::fetchServerSpeedtest(qint64 serverId)
{
    co_return co_await remoteResultOf(speedtest(serverId));
}

QCoro::Task<RemoteResult<bool>> VPNRemoteDataSource::setFavouritesServer(qint64 serverId, bool add)
{
    co_return co_await remoteResultOf(favourite(serverId, add));
}

QCoro::Task<bool> VPNRemoteDataSource::healthcheck(Json queryParameters)
{
    co_await api_->fetchHealthcheck(std::move(queryParameters));
    // Reached only when the await did not throw, so true means that the call succeeded; it says
    // nothing about the content of the reply.
    co_return true;
}

QCoro::Task<VpnConfigModel> VPNRemoteDataSource::sessionStart(bool automatic, qint64 countryId, qint64 serverId)
{
    const Json answer = co_await api_->setVPNConfig(automatic, countryId, serverId);
    // The answer arrives as plain JSON, so this is where it first gets a typed form.
    co_return VpnConfigDataMapper::toModel(answer);
}

QCoro::Task<bool> VPNRemoteDataSource::sessionStop()
{
    co_await api_->setDisconnect();
    co_return true;
}

QCoro::Task<PaginationModel<ServerModel>> VPNRemoteDataSource::servers(Json queryParameters)
{
    const auto reply = co_await api_->fetchVPNServers(std::move(queryParameters));
    // paginationOf gets the item mapper as a function and turns the page of ServerData into a page
    // of ServerModel.
    co_return paginationOf(reply, &ServerDataMapper::toModel);
}

QCoro::Task<SpeedtestModel> VPNRemoteDataSource::speedtest(qint64 serverId)
{
    const SpeedtestData data = co_await api_->fetchServerSpeedtest(serverId);
    co_return SpeedtestDataMapper::toModel(data);
}

QCoro::Task<bool> VPNRemoteDataSource::favourite(qint64 serverId, bool add)
{
    co_await api_->setFavouritesServer(serverId, add);
    co_return true;
}

} // namespace orlix
