/*
 * Takes the application from process start to its root view. bootstrap sets up error reporting
 * first, so that failures of the sequence can be reported, then runMyApp works through the list
 * made by runMyAppSteps. Bringing up the services is one step of that list and can also be run
 * alone through startUp. A shared LaunchTime links the first step, which fills it, with the remote
 * configuration coroutine, which reads it later.
 */
#include "app/bootstrap/start_up.h"

#include "app/bootstrap/app_initializer.h"
#include "app/bootstrap/error_capture.h"
#include "app/common_ui/app_platform_config.h"
#include "app/config/app_config.h"
#include "app/services/app_config/app_config_coordinators.h"
#include "app/services/app_config/app_config_store.h"
#include "app/services/client_logs/client_log_delivery_coordinator.h"
#include "app/services/client_logs/client_log_service.h"
#include "app/services/client_logs/client_screen_log_tracker.h"
#include "app/services/notifications/push_token_service.h"
#include "platform/api/error_reporter.h"
#include "platform/api/method_channel.h"
#include "platform/api/window_control.h"
#include "shared/async/spawn.h"
#include "shared/config/build_config.h"
#include "shared/config/flavor.h"
#include "shared/di/service_locator.h"
#include "shared/log/log.h"

#include <cstdio>

namespace orlix::app {

namespace {

StartUpStep step(const char *name, std::function<void()> work)
{
    return {QString::fromLatin1(name), [work = std::move(work)]() -> QCoro::Task<> {
                work();
                co_return;
            }};
}

QCoro::Task<> initialize()
{
    // Lives in this coroutine's frame, so it is still there while its member coroutine init()
    // runs.
    const AppInitializer initializer(AppConfig::instance());
    auto running = initializer.init();
    co_await std::move(running);
}

void preventClose()
{
    auto &locator = ServiceLocator::instance();
    // A host without window control skips the step instead of failing start-up.
    if (locator.isRegistered<platform::WindowControl>())
        locator.get<platform::WindowControl>()->setPreventClose(true);
}

void startCoordinatorsAndClientLogs()
{
    auto &locator = ServiceLocator::instance();
    // The coordinators come before AppConfigStore.initialize, the next step, so they are already
    // set up when the store begins its first refresh.
    locator.get<AppConfigEndpointCoordinator>()->initialize();
    locator.get<AppConfigAuthCoordinator>()->initialize();
    locator.get<ClientLogService>()->initialize();
}

// The launch is recorded, and delivery starts, only after the configuration's
// first refresh ended without an error.
QCoro::Task<> initializeRemoteConfig(std::shared_ptr<LaunchTime> launch)
{
    auto &locator = ServiceLocator::instance();
    auto store = locator.get<AppConfigStore>();
    auto logs = locator.get<ClientLogService>();
    auto delivery = locator.get<ClientLogDeliveryCoordinator>();
    const SharedFuture<void> initializing = store->initialize();
    co_await initializing;
    // The time comes from the first start-up step, not from this moment, so the wait for the
    // configuration does not shift the recorded launch.
    logs->logLaunch(launch->utc);
    delivery->start();
}

// The runner's channel: tokens it forwards from now on are kept.
void installPushTokenHandler()
{
    auto &locator = ServiceLocator::instance();
    // Without a channel there is nothing to listen to, and PushTokenService is not even looked up.
    if (auto channel = locator.getIfRegistered<platform::MethodChannel>())
        locator.get<PushTokenService>()->init(*channel);
}

void startScreenTracker()
{
    ServiceLocator::instance().get<ClientScreenLogTracker>()->initialize();
}

} // namespace

// Builds the list without running anything. launch must not be null: the first step writes through
// it when it runs, and the spawned configuration step keeps its own share, because it can go on
// after the list is gone. The root view callback is copied into its step; run.observe is left for
// runMyApp to pass on.
QList<StartUpStep> runMyAppSteps(const AppRun &run, std::shared_ptr<LaunchTime> launch)
{
    // The router is handed to the navigation service before any list runs
    // (the entry point does it), so no early navigation can miss it.
    return {
        step("launch time", [launch] { launch->utc = QDateTime::currentDateTimeUtc(); }),
        step("AppPlatformConfig.init", &AppPlatformConfig::init),
        step("window: prevent close", preventClose),
        {QStringLiteral("AppInitializer.init"), initialize},
        // From here to the root view nothing is awaited.
        step("configuration coordinators and client logs", startCoordinatorsAndClientLogs),
        step("AppConfigStore.initialize",
             [launch] { spawn(initializeRemoteConfig(launch), QStringLiteral("AppConfigStore.initialize")); }),
        step("PushTokenService.init", installPushTokenHandler),
        step("ClientScreenLogTracker.initialize", startScreenTracker),
        step("root view", run.showRootView),
    };
}

QCoro::Task<> runMyApp(AppRun run)
{
    auto steps = runMyAppSteps(run, std::make_shared<LaunchTime>());
    auto running = runSteps(std::move(steps), run.observe);
    co_await std::move(running);
}

QCoro::Task<> bootstrap(std::shared_ptr<platform::ErrorReporter> reporter, AppRun run)
{
    // init comes before the crash handlers, so a fatal error caught by them meets a reporter that
    // has been set up.
    if (reporter) {
        reporter->init(QString::fromLatin1(build::errorReportingDsn), flavorName(currentFlavor()));
        installCrashCapture(reporter);
    }
    // Done without a reporter too: the facade then has a hook, and the errors end there.
    installErrorHook(reporter);
    try {
        auto running = runMyApp(std::move(run));
        co_await std::move(running);
    } catch (...) {
        // Has to be called inside the catch block, where the exception is still the current one.
        const ErrorObject error = ErrorObject::fromCurrentException();
        // Goes to stderr as well as to the log, so the failure can be seen even when there is no
        // reporter. The exception is not passed on: the task of bootstrap completes normally.
        std::fprintf(stderr, "OrlixVPN: start-up failed: %s\n", error.text.toLocal8Bit().constData());
        Log::e(QStringLiteral("Start-up failed"), QStringLiteral("bootstrap"), error);
    }
}

// Sets up no reporter and catches nothing, so a failing step reaches the caller as an exception.
QCoro::Task<> startUp()
{
    auto running = initialize();
    co_await std::move(running);
}

} // namespace orlix::app
