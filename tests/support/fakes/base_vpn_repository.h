/*
 * Supplies a VPN repository whose methods each fail the running test and await to an error result.
 * A test's fake overrides the calls its scenario uses, and whatever else the code under test
 * reaches is then named in the test output.
 */
#pragma once

#include "domain/repositories/vpn_repository.h"
#include "shared/json/json.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseVpnRepository : public VPNRepository {
public:
    QCoro::Task<RemoteResult<bool>> fetchHealthcheck(Json) override
    {
        return unscripted<RemoteResult<bool>>("VPNRepository::fetchHealthcheck");
    }
    // No VpnConfigModel is made up for the caller: it gets the error branch, so it cannot go on
    // with an empty configuration.
    QCoro::Task<RemoteResult<VpnConfigModel>> setVpnConfig(bool, qint64, qint64) override
    {
        return unscripted<RemoteResult<VpnConfigModel>>("VPNRepository::setVpnConfig");
    }
    QCoro::Task<RemoteResult<bool>> setVpnDisconnect() override
    {
        return unscripted<RemoteResult<bool>>("VPNRepository::setVpnDisconnect");
    }
    QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> fetchVPNServers(Json) override
    {
        return unscripted<RemoteResult<PaginationModel<ServerModel>>>("VPNRepository::fetchVPNServers");
    }
    QCoro::Task<RemoteResult<SpeedtestModel>> fetchServerSpeedtest(qint64) override
    {
        return unscripted<RemoteResult<SpeedtestModel>>("VPNRepository::fetchServerSpeedtest");
    }
    // Keeps no favourites; a fake that wants the change to be seen by fetchVPNServers has to
    // script both.
    QCoro::Task<RemoteResult<bool>> setFavouritesServer(qint64, bool) override
    {
        return unscripted<RemoteResult<bool>>("VPNRepository::setFavouritesServer");
    }
};

} // namespace orlix::test
