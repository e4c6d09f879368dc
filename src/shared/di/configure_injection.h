#pragma once

#include <QCoroTask>

namespace orlix {
class ServiceLocator;
}

namespace orlix::shared {

// The shared package's registrations: there are none; the package's services
// are free functions and process-wide singletons of their own.
QCoro::Task<> configureInjection(ServiceLocator &locator);

} // namespace orlix::shared
