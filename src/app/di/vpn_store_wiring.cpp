/*
 * Adds a factory for the main shell's VPN store to the shells' store lists. The locator is read
 * when the factory runs, not here, so the services it needs may be registered after this call.
 */
#include "app/di/vpn_store_wiring.h"

#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/router/shell_scope.h"
#include "app/services/vpn/vpn_service.h"
#include "app/stores/vpn_store.h"
#include "app/stores/vpn_store_neighbours.h"
#include "shared/di/service_locator.h"

namespace orlix::app {

void registerVpnShellStores(ServiceLocator &locator)
{
    if (!locator.isRegistered<ShellStores>())
        return;
    // The factory keeps a reference to the locator, which must therefore outlive the store lists
    // that hold the factory.
    locator.get<ShellStores>()->add(Shell::main, QStringLiteral("vpnStore"), [&locator](ShellScope &) {
        VpnStoreDependencies dependencies;
        dependencies.vpn = locator.get<VpnService>();
        dependencies.user = locator.getIfRegistered<VpnStoreUserService>();
        dependencies.main = locator.getIfRegistered<VpnStoreMainService>();
        dependencies.navigation = locator.get<NavigationService>();
        dependencies.texts = locator.get<TextLookup>();
        return std::static_pointer_cast<QObject>(std::make_shared<VpnStore>(std::move(dependencies)));
    });
}

} // namespace orlix::app
