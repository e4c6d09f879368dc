#include "domain/di/configure_injection.h"

namespace orlix::domain {

QCoro::Task<> configureInjection(ServiceLocator &)
{
    co_return;
}

} // namespace orlix::domain
