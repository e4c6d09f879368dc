#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::app {

// The referral, support, connection-history and device-session area: the two
// process-wide services (before the services that use them) and the four stores of
// the main shell, each made on its first read and gone with the shell.
void registerAccountAreaServices(ServiceLocator &locator);
void registerAccountAreaStores(ServiceLocator &locator);

} // namespace orlix::app
