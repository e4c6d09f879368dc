#include "app/bootstrap/start_up.h"

#include "app/bootstrap/app_initializer.h"
#include "app/bootstrap/error_capture.h"
#include "app/common_ui/app_platform_config.h"
#include "app/config/app_config.h"
#include "platform/api/error_reporter.h"
#include "platform/api/window_control.h"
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
    const AppInitializer initializer(AppConfig::instance());
    auto running = initializer.init();
    co_await std::move(running);
}

void preventClose()
{
    auto &locator = ServiceLocator::instance();
    if (locator.isRegistered<platform::WindowControl>())
        locator.get<platform::WindowControl>()->setPreventClose(true);
}

} // namespace

QList<StartUpStep> runMyAppSteps(const AppRun &run, std::shared_ptr<LaunchTime> launch)
{
    // The router is handed to the navigation service before any list runs
    // (the entry point does it), so no early navigation can miss it.
    return {
        step("launch time", [launch] { launch->utc = QDateTime::currentDateTimeUtc(); }),
        step("AppPlatformConfig.init", &AppPlatformConfig::init),
        step("window: prevent close", preventClose),
        {QStringLiteral("AppInitializer.init"), initialize},
        // Started, in this order, without waiting:
        //   AppConfigEndpointCoordinator.initialize, AppConfigAuthCoordinator.initialize,
        //   ClientLogService.initialize;
        //   AppConfigStore.initialize, and once it succeeded
        //   ClientLogService.logLaunch(launch->utc) then ClientLogDeliveryCoordinator.start.
        // PushTokenService.init (the handler of the runner's channel).
        // ClientScreenLogTracker.initialize.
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
    if (reporter) {
        reporter->init(QString::fromLatin1(build::errorReportingDsn), flavorName(currentFlavor()));
        installCrashCapture(reporter);
    }
    installErrorHook(reporter);
    try {
        auto running = runMyApp(std::move(run));
        co_await std::move(running);
    } catch (...) {
        const ErrorObject error = ErrorObject::fromCurrentException();
        std::fprintf(stderr, "OrlixVPN: start-up failed: %s\n", error.text.toLocal8Bit().constData());
        Log::e(QStringLiteral("Start-up failed"), QStringLiteral("bootstrap"), error);
    }
}

QCoro::Task<> startUp()
{
    auto running = initialize();
    co_await std::move(running);
}

} // namespace orlix::app
