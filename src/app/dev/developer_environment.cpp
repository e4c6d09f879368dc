/*
 * Fetches the developer environment from the process-wide service locator, or null when none is
 * registered.
 */
#include "app/dev/developer_environment.h"

#include "shared/di/service_locator.h"

namespace orlix {

std::shared_ptr<DeveloperEnvironment> registeredDeveloperEnvironment()
{
    return ServiceLocator::instance().getIfRegistered<DeveloperEnvironment>();
}

} // namespace orlix
