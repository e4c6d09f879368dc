/*
 * Registers the domain use cases in the given locator without awaiting anything.
 */
#include "domain/di/configure_injection.h"

#include "domain/di/use_case_injection.h"

namespace orlix::domain {

QCoro::Task<> configureInjection(ServiceLocator &locator)
{
    registerUseCases(locator);
    co_return;
}

} // namespace orlix::domain
