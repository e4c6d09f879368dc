/*
 * Fills the service locator in two stages. registerPlatformPlugins copies what the runner's plugin
 * registry offers into the locator and insists on the keychain alone; configureInjection then runs
 * the wiring of each area in a fixed order. The later steps, and the factories they register, look
 * things up in that same locator, so an optional plugin that was not given shows up there as an
 * absent registration and not as an error here.
 */
#include "app/di/configure_injection.h"

#include "app/di/account_area_wiring.h"
#include "app/di/app_registrations.h"
#include "app/di/dev_logs_wiring.h"
#include "app/di/home_wiring.h"
#include "app/di/sign_in_screens_wiring.h"
#include "app/di/vpn_store_wiring.h"
#include "data/dev/dev_config.h"
#include "platform/api/connectivity.h"
#include "platform/api/device_info.h"
#include "platform/api/engine_channel.h"
#include "platform/api/error_reporter.h"
#include "platform/api/keychain.h"
#include "platform/api/launch_options.h"
#include "platform/api/local_notifications.h"
#include "platform/api/method_channel.h"
#include "platform/api/plugin_registry.h"
#include "platform/api/push_provider.h"
#include "platform/api/save_file_chooser.h"
#include "platform/api/window_control.h"
#include "shared/di/service_locator.h"

#include <stdexcept>

namespace orlix::app {

namespace {

// An interface the registry lacks is left unregistered instead of being registered as null, so a
// caller can find out through getIfRegistered and do without it, as registerDevLogs does for
// SaveFileChooser.
template <typename Interface>
void registerIfGiven(ServiceLocator &locator, const platform::PluginRegistry &registry)
{
    if (auto plugin = registry.get<Interface>())
        locator.registerSingleton<Interface>(plugin);
}

} // namespace

void registerPlatformPlugins(ServiceLocator &locator, const platform::PluginRegistry &registry)
{
    // The keychain is checked before anything is registered, so when it is missing the exception
    // leaves the locator as it was.
    auto keychain = registry.get<platform::Keychain>();
    if (!keychain)
        throw std::runtime_error("the runner registered no keychain");
    locator.registerSingleton<platform::Keychain>(keychain);
    registerIfGiven<platform::Connectivity>(locator, registry);
    registerIfGiven<platform::DeviceInfo>(locator, registry);
    registerIfGiven<platform::EngineChannel>(locator, registry);
    registerIfGiven<platform::PushCore>(locator, registry);
    registerIfGiven<platform::CrashReporter>(locator, registry);
    registerIfGiven<platform::PushMessaging>(locator, registry);
    registerIfGiven<platform::LocalNotifications>(locator, registry);
    registerIfGiven<platform::ErrorReporter>(locator, registry);
    registerIfGiven<platform::WindowControl>(locator, registry);
    registerIfGiven<platform::MethodChannel>(locator, registry);
    registerIfGiven<platform::SaveFileChooser>(locator, registry);
    // An empty apiBase counts as not given: no LaunchApiBase is registered then, so finding one in
    // the locator means the launch named a base.
    if (const auto launch = registry.get<platform::LaunchOptions>(); launch && !launch->apiBase.isEmpty())
        locator.registerSingleton<LaunchApiBase>(std::make_shared<LaunchApiBase>(LaunchApiBase{launch->apiBase}));
}

QCoro::Task<> configureInjection(ServiceLocator &locator)
{
    registerRequestHandler(locator);
    registerAccountAreaServices(locator);
    registerProcessServices(locator);
    registerProcessStores(locator);
    // The stores each shell makes for itself.
    registerSessionStores(locator);
    registerVpnShellStores(locator);
    // This step, registerSignInScreens and registerDevLogs look for ShellStores while they run and
    // quietly skip their shell stores if it is absent, so it has to be registered by this point.
    registerHomeShellStores(locator);
    registerAccountAreaStores(locator);
    registerSignInScreens(locator);
    registerDevLogs(locator);
    // Nothing above is awaited. The co_return makes this a coroutine, and since a QCoro task
    // starts running at once, the registrations are in place when the call returns.
    co_return;
}

} // namespace orlix::app
