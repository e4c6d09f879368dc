#pragma once

#include <QCoroTask>

namespace orlix {
class ServiceLocator;
}

namespace orlix::domain {

// The domain package's registrations (its use cases, made per request).
QCoro::Task<> configureInjection(ServiceLocator &locator);

} // namespace orlix::domain
