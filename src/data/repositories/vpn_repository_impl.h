/*
 * Declares the VPN repository as a thin layer between the domain interface and the remote source,
 * with no state of its own beyond the pointer to that source.
 */
#pragma once

#include "domain/repositories/vpn_repository.h"

#include <memory>

namespace orlix {

class VPNRemoteDataSource;

// Hands every operation to the remote data source unchanged.
class VPNRepositoryImpl final : public VPNRepository {
public:
    explicit VPNRepositoryImpl(std::shared_ptr<VPNRemoteDataSource> remote);

    QCoro::Task<RemoteResult<bool>> fetchHealthcheck(Json queryParameters) override;
    QCoro::Task<RemoteResult<VpnConfigModel>> setVpnConfig(bool automatic, qint64 countryId, qint64 serverId) override;
    QCoro::Task<RemoteResult<bool>> setVpnDisconnect() override;
    QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> fetchVPNServers(Json queryParameters) override;
    QCoro::Task<RemoteResult<SpeedtestModel>> fetchServerSpeedtest(qint64 serverId) override;
    QCoro::Task<RemoteResult<bool>> setFavouritesServer(qint64 serverId, bool add) override;

private:
    // Used without a check in the methods, so it must be set at construction. Shared ownership
    // lets other holders keep the same source.
    std::shared_ptr<VPNRemoteDataSource> remote_;
};

} // namespace orlix
