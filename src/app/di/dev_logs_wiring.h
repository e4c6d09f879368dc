#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::app {

// The developer log screens: the client-log export service for the process,
// and the screens' two stores in the main shell.
void registerDevLogs(ServiceLocator &locator);

} // namespace orlix::app
