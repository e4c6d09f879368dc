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

// The application package's registrations: the hand-written entries first,
// then the list, each in its fixed order (see app_registrations.h).
QCoro::Task<> configureInjection(ServiceLocator &locator);

} // namespace orlix::app
