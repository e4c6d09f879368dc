#pragma once

#include <QCoroTask>

namespace orlix::app {

// Brings the services up: the build's constants, then each package's
// registrations in the order shared, data, domain, app, then the developer log
// switch. A failing step fails the whole start-up.
QCoro::Task<> startUp();

} // namespace orlix::app
