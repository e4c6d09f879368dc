/*
 * Hands out the one DomainConfig of the process, whose configuration step registers the domain
 * package in the shared ServiceLocator.
 */
#include "domain/config/domain_config.h"

#include "domain/di/configure_injection.h"
#include "shared/di/service_locator.h"

namespace orlix {

DomainConfig &DomainConfig::instance()
{
    static DomainConfig config;
    return config;
}

QCoro::Task<> DomainConfig::config()
{
    co_await domain::configureInjection(ServiceLocator::instance());
}

} // namespace orlix
