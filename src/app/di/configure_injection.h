#pragma once

#include <QCoroTask>

namespace orlix {
class ServiceLocator;
}

namespace orlix::platform {
class PluginRegistry;
}

namespace orlix::app {

// Makes the runner's platform plugins available through the service locator.
// Runs before any package's registrations, since the data package needs the
// keychain.
void registerPlatformPlugins(ServiceLocator &locator, const platform::PluginRegistry &registry);

// The application package's registrations: the process's services, then the
// stores made from them, then the stores each shell makes for itself (see
// app_registrations.h for the order).
QCoro::Task<> configureInjection(ServiceLocator &locator);

} // namespace orlix::app
