#pragma once

#include <memory>

namespace orlix {
namespace kit {
class EndpointRecoveryPort;
}
class AppNavigationService;
class ServiceLocator;
class ViewTextLookup;
} // namespace orlix

namespace orlix::app {

class Router;
class ShellStores;

// The router and what navigates and speaks without a view of its own.
struct ViewServices {
    std::shared_ptr<ShellStores> shellStores;
    Router *router = nullptr;
    std::shared_ptr<AppNavigationService> navigation;
    std::shared_ptr<ViewTextLookup> texts;
};

// Builds the one router (at its initial location) and the navigation service,
// hands the router over and registers them, together with the shells' store
// lists the features fill. Runs before any package's list, so nothing can
// navigate before the navigation service has its router.
ViewServices registerViewServices(ServiceLocator &locator);

// The locator's endpoint store as the error dialog's recovery sees it; none
// before the application's services are registered.
std::shared_ptr<kit::EndpointRecoveryPort> endpointRecoveryOf(ServiceLocator &locator);

} // namespace orlix::app
