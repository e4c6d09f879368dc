/*
 * Awaits the application package's registrations on the shared service locator, from a single
 * instance created on first use.
 */
#include "app/config/app_config.h"

#include "app/di/configure_injection.h"
#include "shared/di/service_locator.h"

namespace orlix {

AppConfig &AppConfig::instance()
{
    static AppConfig config;
    return config;
}

QCoro::Task<> AppConfig::config()
{
    co_await app::configureInjection(ServiceLocator::instance());
}

} // namespace orlix
