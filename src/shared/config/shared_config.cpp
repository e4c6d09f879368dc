/*
 * Fills the process-wide ServiceLocator; an exception thrown while doing so reaches whoever awaits
 * the future from init().
 */
#include "shared/config/shared_config.h"

#include "shared/di/configure_injection.h"
#include "shared/di/service_locator.h"

namespace orlix {

SharedConfig &SharedConfig::instance()
{
    static SharedConfig config;
    return config;
}

QCoro::Task<> SharedConfig::config()
{
    co_await shared::configureInjection(ServiceLocator::instance());
}

} // namespace orlix
