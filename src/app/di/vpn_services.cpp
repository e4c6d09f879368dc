/*
 * Builds the VPN services from a set of repositories and shared helpers. Use cases are made afresh
 * on each call but stand on the same repositories, so services made from one builder work on the
 * same stored data. Both make functions combine a use case set with environment(), which may fill
 * in the builder's request handler.
 */
#include "app/di/vpn_services.h"

#include "domain/repositories/auth_repository.h"
#include "domain/repositories/user_repository.h"
#include "domain/repositories/vpn_repository.h"

namespace orlix::app {

VpnConnectionUseCases VpnServicesBuilder::connectionUseCases() const
{
    VpnConnectionUseCases useCases;
    useCases.fetchHealthcheck = std::make_shared<FetchHealthcheckUseCase>(repositories.vpn);
    useCases.setVpnConfig = std::make_shared<SetVpnConfigUseCase>(repositories.vpn);
    useCases.setVpnDisconnect = std::make_shared<SetVpnDisconnectUseCase>(repositories.vpn);
    // The SP parameters are saved and fetched through the session repository, not through the VPN
    // one that serves the three use cases above.
    useCases.saveSpParam = std::make_shared<SaveSpParamUseCase>(repositories.session);
    useCases.fetchSpParam = std::make_shared<FetchSpParamUseCase>(repositories.session);
    return useCases;
}

VpnServiceUseCases VpnServicesBuilder::serviceUseCases() const
{
    VpnServiceUseCases useCases;
    useCases.settings = VpnSettingsUseCases::over(repositories.settings);
    useCases.servers = VpnServerUseCases::over(repositories.vpn);
    // The same set makeConnectionService passes on directly, so a use case added there reaches
    // both services.
    useCases.connection = connectionUseCases();
    useCases.fetchLastConnectedServer = std::make_shared<FetchLastConnectedServerUseCase>(repositories.settings);
    return useCases;
}

VpnConnectionEnvironment VpnServicesBuilder::environment()
{
    // The handler is kept in the builder, so a second call returns the same one and services from
    // one builder share it. Navigation and texts must be set before the first call: changing them
    // later doesn't reach a handler already made.
    if (!requestHandler) {
        NetworkRequestHandler::Dependencies dependencies;
        dependencies.navigation = navigation;
        dependencies.texts = texts;
        requestHandler = std::make_shared<NetworkRequestHandler>(std::move(dependencies));
    }
    VpnConnectionEnvironment made;
    made.engine = engine;
    made.connectivity = connectivity;
    made.requestHandler = requestHandler;
    made.navigation = navigation;
    made.texts = texts;
    return made;
}

std::unique_ptr<VpnService> VpnServicesBuilder::makeVpnService(AppEventBus &bus,
                                                               std::function<void(bool)> onVpnStateChanged)
{
    return std::make_unique<VpnService>(bus, std::move(onVpnStateChanged), serviceUseCases(), environment());
}

std::unique_ptr<VpnConnectionService>
VpnServicesBuilder::makeConnectionService(AppEventBus &bus, std::function<void(const ServerModel &)> saveLastConnected,
                                          std::function<void(bool)> onVpnStateChanged,
                                          QBindable<ServerModel> selectedServer)
{
    return std::make_unique<VpnConnectionService>(bus, std::move(saveLastConnected), std::move(onVpnStateChanged),
                                                  selectedServer, connectionUseCases(), environment());
}

} // namespace orlix::app
