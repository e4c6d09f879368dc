/*
 * Assembles the router, the shells' store lists, the navigation service and the text lookup, and
 * registers them as singletons. The router is built over the store lists and handed to the
 * navigation service before anything enters the locator, so whoever resolves that service gets one
 * that already has its router.
 */
#include "app/di/view_wiring.h"

#include "app/common_ui/endpoint_store_recovery.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/view_text_lookup.h"
#include "app/router/router.h"
#include "app/stores/endpoint_store.h"
#include "shared/di/service_locator.h"

namespace orlix::app {

ViewServices registerViewServices(ServiceLocator &locator)
{
    ViewServices made;
    made.shellStores = std::make_shared<ShellStores>();
    // The process owns the router: it outlives the window and every view
    // that binds to it.
    auto router = std::make_shared<Router>(made.shellStores);
    // A plain pointer that owns nothing: it stays valid only while the shared pointer registered
    // below lives.
    made.router = router.get();
    made.navigation = std::make_shared<AppNavigationService>();
    made.navigation->setRouter(made.router);
    made.texts = std::make_shared<ViewTextLookup>();
    locator.registerSingleton<ShellStores>(made.shellStores);
    locator.registerSingleton<Router>(router);
    locator.registerSingleton<AppNavigationService>(made.navigation);
    // The same object under its interface, so both lookups reach the one router set above.
    locator.registerSingleton<NavigationService>(made.navigation);
    locator.registerSingleton<TextLookup>(made.texts);
    return made;
}

std::shared_ptr<kit::EndpointRecoveryPort> endpointRecoveryOf(ServiceLocator &locator)
{
    auto endpoints = locator.getIfRegistered<EndpointStore>();
    if (!endpoints)
        return nullptr;
    return std::make_shared<kit::EndpointStoreRecovery>(*endpoints);
}

} // namespace orlix::app
