#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::app {

// The main shell's VPN store, "vpnStore": a new one for each stay of the
// shell, over the process-wide VPN facade. The account and main services are
// taken when the locator has them under the store's own interfaces.
void registerVpnShellStores(ServiceLocator &locator);

} // namespace orlix::app
