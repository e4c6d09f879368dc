#include "app/di/configure_injection.h"

#include "app/di/app_registrations.h"
#include "platform/api/connectivity.h"
#include "platform/api/device_info.h"
#include "platform/api/engine_channel.h"
#include "platform/api/keychain.h"
#include "platform/api/plugin_registry.h"
#include "shared/di/service_locator.h"

#include <stdexcept>

namespace orlix::app {

void registerPlatformPlugins(ServiceLocator &locator, const platform::PluginRegistry &registry)
{
    auto keychain = registry.get<platform::Keychain>();
    if (!keychain)
        throw std::runtime_error("the runner registered no keychain");
    locator.registerSingleton<platform::Keychain>(keychain);
    if (auto connectivity = registry.get<platform::Connectivity>())
        locator.registerSingleton<platform::Connectivity>(connectivity);
    if (auto deviceInfo = registry.get<platform::DeviceInfo>())
        locator.registerSingleton<platform::DeviceInfo>(deviceInfo);
    if (auto engine = registry.get<platform::EngineChannel>())
        locator.registerSingleton<platform::EngineChannel>(engine);
}

QCoro::Task<> configureInjection(ServiceLocator &locator)
{
    registerRequestHandler(locator);
    registerHandWritten(locator);
    registerGenerated(locator);
    co_return;
}

} // namespace orlix::app
