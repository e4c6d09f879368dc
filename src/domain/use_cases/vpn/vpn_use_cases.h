#pragma once

#include "domain/repositories/vpn_repository.h"
#include "domain/use_cases/forward_use_case.h"

#include <memory>

namespace orlix {

// (query map) → true
using FetchHealthcheckUseCase = ForwardUseCase<&VPNRepository::fetchHealthcheck>;
// (automatic, country id, server id) → the session's configuration
using SetVpnConfigUseCase = ForwardUseCase<&VPNRepository::setVpnConfig>;
// (query map) → a page of ServerModel
using FetchVpnServersUseCase = ForwardUseCase<&VPNRepository::fetchVPNServers>;
// (server id) → SpeedtestModel
using FetchServerSpeedtestUseCase = ForwardUseCase<&VPNRepository::fetchServerSpeedtest>;
// (server id, add) → true
using SetFavouritesServerUseCase = ForwardUseCase<&VPNRepository::setFavouritesServer>;

// Ends the backend's VPN session. A session the backend no longer knows
// (400 with "error.vpn.not_connected") is ended as far as the caller cares.
class SetVpnDisconnectUseCase {
public:
    using RepositoryType = VPNRepository;

    explicit SetVpnDisconnectUseCase(std::shared_ptr<VPNRepository> repository);

    QCoro::Task<RemoteResult<bool>> execute();

    // Whether a failure is the backend's "no session" answer.
    static bool isNotConnectedAnswer(const RemoteException &failure);

private:
    std::shared_ptr<VPNRepository> repository_;
};

// Made by the wiring over the VPN repository; it has no operation.
class FetchConnectionCountUseCase {
public:
    using RepositoryType = VPNRepository;

    explicit FetchConnectionCountUseCase(std::shared_ptr<VPNRepository> repository) : repository_(std::move(repository))
    {
    }

private:
    std::shared_ptr<VPNRepository> repository_;
};

} // namespace orlix
