/*
 * Adds the state objects behind the home screen and the server list to the main shell. When the
 * shell makes one, its factory takes the VPN and user stores from that shell's scope and the
 * process-wide stores from the locator, then hands them all over as bare pointers. The state
 * objects therefore own none of the stores they read.
 */
#include "app/di/home_wiring.h"

#include "app/home/home_screen_state.h"
#include "app/home/server_list_state.h"
#include "app/router/shell_scope.h"
#include "app/stores/catalog_store.h"
#include "app/stores/locale_store.h"
#include "app/stores/user_store.h"
#include "app/stores/vpn_store.h"
#include "shared/di/service_locator.h"

namespace orlix::app {

void registerHomeShellStores(ServiceLocator &locator)
{
    if (!locator.isRegistered<ShellStores>())
        return;
    locator.get<ShellStores>()->add(Shell::main, QStringLiteral("homeScreenState"), [&locator](ShellScope &scope) {
        HomeScreenState::Stores stores;
        // The scope finds a store by its name, so this string must match the one the store was
        // added under. qobject_cast yields null for an object of another type, so a wrong pairing
        // reaches HomeScreenState as a null pointer and not as an error here.
        stores.vpn = qobject_cast<VpnStore *>(scope.store(QStringLiteral("vpnStore")));
        stores.user = qobject_cast<UserStore *>(scope.store(QStringLiteral("userStore")));
        // The locator keeps these two for the whole process.
        const auto catalog = locator.getIfRegistered<CatalogStore>();
        const auto locale = locator.getIfRegistered<LocaleStore>();
        // The local shared_ptr ends with this factory and only the bare pointer is passed on; a
        // store that is not registered arrives as null.
        stores.catalog = catalog.get();
        stores.locale = locale.get();
        return std::static_pointer_cast<QObject>(std::make_shared<HomeScreenState>(std::move(stores)));
    });
    locator.get<ShellStores>()->add(Shell::main, QStringLiteral("serverListState"), [&locator](ShellScope &scope) {
        ServerListState::Stores stores;
        stores.vpn = qobject_cast<VpnStore *>(scope.store(QStringLiteral("vpnStore")));
        stores.user = qobject_cast<UserStore *>(scope.store(QStringLiteral("userStore")));
        const auto locale = locator.getIfRegistered<LocaleStore>();
        // The server list gets no catalogue store. As above, the language pointer is null when no
        // LocaleStore is registered.
        stores.locale = locale.get();
        return std::static_pointer_cast<QObject>(std::make_shared<ServerListState>(std::move(stores)));
    });
}

} // namespace orlix::app
