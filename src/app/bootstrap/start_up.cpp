#include "app/bootstrap/start_up.h"

#include "app/config/app_config.h"
#include "data/config/data_config.h"
#include "data/dev/dev_config.h"
#include "domain/config/domain_config.h"
#include "shared/config/env_constants.h"
#include "shared/config/shared_config.h"
#include "shared/di/service_locator.h"

namespace orlix::app {

QCoro::Task<> startUp()
{
    EnvConstants::init();
    co_await SharedConfig::instance().init();
    co_await DataConfig::instance().init();
    co_await DomainConfig::instance().init();
    co_await AppConfig::instance().init();
    co_await ServiceLocator::instance().get<DevConfig>()->init();
}

} // namespace orlix::app
