/*
 * Fills the process-wide service locator with the data package's registrations, through the one
 * shared config object.
 */
#include "data/config/data_config.h"

#include "data/di/configure_injection.h"
#include "shared/di/service_locator.h"

namespace orlix {

DataConfig &DataConfig::instance()
{
    static DataConfig config;
    return config;
}

QCoro::Task<> DataConfig::config()
{
    co_await data::configureInjection(ServiceLocator::instance());
}

} // namespace orlix
