#pragma once

#include <QCoroTask>
#include <QString>

namespace orlix {
class ServiceLocator;
}

namespace orlix::data {

// The data package's registrations. The preference store is loaded first,
// because everything built on AppPreferences needs it. The keychain must
// already be registered (the application registers the platform plugins
// before any package). `preferencesFile` empty means the default location.
QCoro::Task<> configureInjection(ServiceLocator &locator, QString preferencesFile = {});

} // namespace orlix::data
