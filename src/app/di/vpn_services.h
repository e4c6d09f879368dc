#pragma once

#include "app/services/vpn/vpn_service.h"

#include <QBindable>

#include <functional>
#include <memory>

namespace orlix {
class AuthRepository;
class UserRepository;
class VPNRepository;
} // namespace orlix

namespace orlix::app {

// The repositories the VPN's use cases stand on.
struct VpnRepositories {
    std::shared_ptr<VPNRepository> vpn;
    // The stored VPN settings and last servers.
    std::shared_ptr<UserRepository> settings;
    // The stored session info of the connection.
    std::shared_ptr<AuthRepository> session;
};

// The one assembly of the VPN services: the wiring and every test set-up go
// through it, so a use case or a dependency the services gain is added here
// once.
struct VpnServicesBuilder {
    VpnRepositories repositories;
    VpnEngineEnvironment engine;
    std::shared_ptr<platform::Connectivity> connectivity;
    std::shared_ptr<NavigationService> navigation;
    std::shared_ptr<TextLookup> texts;
    // Made from the navigation and the texts when none is given.
    std::shared_ptr<NetworkRequestHandler> requestHandler;

    VpnConnectionUseCases connectionUseCases() const;
    VpnServiceUseCases serviceUseCases() const;
    // Makes the request handler first when it is missing.
    VpnConnectionEnvironment environment();

    std::unique_ptr<VpnService> makeVpnService(AppEventBus &bus, std::function<void(bool)> onVpnStateChanged);
    std::unique_ptr<VpnConnectionService>
    makeConnectionService(AppEventBus &bus, std::function<void(const ServerModel &)> saveLastConnected,
                          std::function<void(bool)> onVpnStateChanged, QBindable<ServerModel> selectedServer);
};

} // namespace orlix::app
