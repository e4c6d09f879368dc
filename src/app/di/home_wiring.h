#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::app {

// What the home screen and the server list show, "homeScreenState" and
// "serverListState": one each per stay of the main shell, over that stay's
// VPN and account stores and the process's catalogue and language stores.
void registerHomeShellStores(ServiceLocator &locator);

} // namespace orlix::app
