#include "shared/di/service_locator.h"

namespace orlix {

ServiceLocator &ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

} // namespace orlix
