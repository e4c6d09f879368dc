/*
 * Runs the application's start-up code against recording and null platform plugins, and checks the
 * order of its steps, the state they leave behind and which failures reach the error reporter. The
 * fixture puts its plugins into the registry through addPlugins and keeps pointers to the same
 * objects, so a test can look afterwards at what start-up did to them. The plain TEST cases work
 * without the fixture. Those that write to the process-wide Log reset it before and after, because
 * its queue of pending reports outlives a single test.
 */
#include "app/bootstrap/app_initializer.h"
#include "app/bootstrap/error_capture.h"
#include "app/bootstrap/start_up.h"
#include "app/config/app_config.h"
#include "app/di/configure_injection.h"
#include "platform/api/error_reporter.h"
#include "platform/api/plugin_registry.h"
#include "platform/api/window_control.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "platform/linux/push/null_push.h"
#include "shared/config/flavor.h"
#include "shared/di/service_locator.h"
#include "shared/log/log.h"
#include "support/run_sync.h"
#include "unit/app/process_locator_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orlix {
namespace {

class RecordingReporter final : public platform::ErrorReporter {
public:
    void init(const QString &dsnGiven, const QString &environmentGiven) noexcept override
    {
        dsn = dsnGiven;
        environment = environmentGiven;
        ++inits;
    }
    // Reports are kept in arrival order, and the tests read them by index.
    void capture(const platform::ErrorReport &report) noexcept override { reports.append(report); }

    QString dsn;
    QString environment;
    // A count rather than a flag, so that a repeated init would show as 2.
    int inits = 0;
    QList<platform::ErrorReport> reports;
};

// Only the prevent-close flag is recorded. The handlers are dropped, so this window never raises a
// close, quit or visibility event, and it reports itself as shown whatever show and hide were
// told.
class RecordingWindow final : public platform::WindowControl {
public:
    void setPreventClose(bool prevent) override { preventClose = prevent; }
    void setCloseHandler(std::function<void()>) override {}
    void setQuitHandler(std::function<void()>) override {}
    void requestQuit() override {}
    void setVisibilityHandler(std::function<void(platform::WindowVisibility)>) override {}
    platform::WindowVisibility visibility() const override { return platform::WindowVisibility::shown; }
    void setTrayShown(bool) override {}
    void show() override {}
    void hide() override {}
    void destroy() override {}

    bool preventClose = false;
};

class StartUpSequenceTest : public test::ProcessLocatorTest {
protected:
    void addPlugins(platform::PluginRegistry &registry) override
    {
        registry.add<platform::PushCore>(pushCore);
        registry.add<platform::PushMessaging>(messaging);
        registry.add<platform::WindowControl>(window);
        // The splash flow starts at registration and waits for the engine.
        registry.add<platform::EngineChannel>(std::make_shared<platform::SimulatedEngineHost>());
    }
    void SetUp() override
    {
        ProcessLocatorTest::SetUp();
        registerViews();
    }

    // Held under their concrete types, because the tests read members such as preventClose.
    std::shared_ptr<platform::NullPushCore> pushCore = std::make_shared<platform::NullPushCore>();
    std::shared_ptr<platform::NullPushMessaging> messaging = std::make_shared<platform::NullPushMessaging>();
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
};

TEST_F(StartUpSequenceTest, TheInitializerRunsItsStepsInOrderAndRegistersTheAppPackageOnce)
{
    const app::AppInitializer initializer(AppConfig::instance());
    // Used twice: against the names the initializer declares, before anything has run, and against
    // the names its callback receives while running. A step that is declared but skipped fails
    // only the second check.
    const QStringList expected{"EnvConstants.init",  "SharedConfig",   "firebaseInit",
                               "DataConfig",         "DomainConfig",   "AppConfig",
                               "AppConfig.instance", "DevConfig.init", "EndpointStore.initialize"};
    EXPECT_EQ(app::stepNames(initializer.steps()), expected);
    QStringList ran;
    // Asked twice (the held configuration, then the instance): a second
    // registration would throw "registered twice".
    EXPECT_NO_THROW(test::runSync(initializer.init([&](const QString &step) { ran << step; })));
    EXPECT_EQ(ran, expected);
    // After the whole run the push core is up while automatic initialisation of messaging is still
    // off.
    EXPECT_TRUE(pushCore->isInitialized());
    EXPECT_FALSE(messaging->isAutoInitEnabled());
}

TEST_F(StartUpSequenceTest, RunMyAppEndsWithTheRootViewAfterTheServicesAndClosePrevented)
{
    QStringList ran;
    bool preventedBeforeView = false;
    app::AppRun run;
    run.observe = [&](const QString &step) { ran << step; };
    // The flag is sampled at the moment the view would appear. Reading it after the run would show
    // that closing was prevented, but not that it happened before the view.
    run.showRootView = [&] { preventedBeforeView = window->preventClose; };
    const QStringList expected{"launch time",
                               "AppPlatformConfig.init",
                               "window: prevent close",
                               "AppInitializer.init",
                               "configuration coordinators and client logs",
                               "AppConfigStore.initialize",
                               "PushTokenService.init",
                               "ClientScreenLogTracker.initialize",
                               "root view"};
    // These steps are built only for their names and are not run; runMyApp below does the running.
    EXPECT_EQ(app::stepNames(app::runMyAppSteps(run, std::make_shared<app::LaunchTime>())), expected);
    test::runSync(app::runMyApp(run));
    // The observer may hear further names between the fourth and fifth expected ones, so the run
    // is compared in two pieces. If the fifth name were absent, indexOf would give -1 and mid
    // would return the whole list, which cannot equal the expected tail.
    EXPECT_EQ(ran.mid(0, 4), expected.mid(0, 4));
    EXPECT_EQ(ran.mid(ran.indexOf("configuration coordinators and client logs")), expected.mid(4));
    EXPECT_TRUE(preventedBeforeView);
}

TEST_F(StartUpSequenceTest, BootstrapStartsTheReporterAndReportsAFailedStartUp)
{
    auto reporter = std::make_shared<RecordingReporter>();
    // Logged while no hook is installed, so it has to wait in the queue and come out as the first
    // report, ahead of the start-up failure.
    Log::e("queued before the hook", "Early");
    app::AppRun run;
    // The exception must end inside bootstrap and become a report. If it escaped, runSync would
    // rethrow it here and fail the test.
    run.showRootView = [] { throw std::runtime_error("no window"); };
    test::runSync(app::bootstrap(reporter, run));
    EXPECT_EQ(reporter->inits, 1);
    EXPECT_EQ(reporter->dsn, QString());
    EXPECT_EQ(reporter->environment, flavorName(currentFlavor()));
    QStringList reasons;
    // Collected only for the assertion's message, so that a wrong count shows which reports came.
    for (const auto &report : reporter->reports)
        reasons << report.reason.value_or(QString()) + QStringLiteral(" / ") + report.error;
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(reporter->reports.size(), 2) << reasons.join('\n').toStdString();
    EXPECT_EQ(reporter->reports[0].reason, "[Early] queued before the hook");
    EXPECT_EQ(reporter->reports[1].reason, "[bootstrap] Start-up failed");
    EXPECT_TRUE(reporter->reports[1].error.contains("no window"));
    EXPECT_FALSE(reporter->reports[1].fatal);
}

} // namespace

namespace {

TEST(StartUpSteps, AFailingAwaitedStepEndsTheRunAndAStartedOneDoesNot)
{
    Log::resetForTesting();
    QStringList ran;
    // Builds a step that notes its name and then fails if asked to. The inner lambda copies name
    // and fails, since the parameters of this call are gone by the time the step runs; ran is
    // taken by reference and must outlive the run.
    auto step = [&](const char *name, bool awaited, bool fails) {
        return app::StartUpStep{QString::fromLatin1(name),
                                [&ran, name, fails]() -> QCoro::Task<> {
                                    ran << QString::fromLatin1(name);
                                    if (fails)
                                        throw std::runtime_error(name);
                                    // Makes the lambda a coroutine, so the throw above is stored
                                    // in the task and surfaces where the task is awaited, not at
                                    // the call.
                                    co_return;
                                },
                                awaited};
    };
    // "started" fails without being awaited, so "two" still runs. "two" is awaited and fails, so
    // "three" is never reached and its exception goes to the caller. That leaves one queued
    // report, the one from "started".
    const QList<app::StartUpStep> steps{step("one", true, false), step("started", false, true), step("two", true, true),
                                        step("three", true, false)};
    EXPECT_THROW(test::runSync(app::runSteps(steps)), std::runtime_error);
    EXPECT_EQ(ran, (QStringList{"one", "started", "two"}));
    // The started step's failure went to the error capture.
    EXPECT_EQ(Log::pendingReportCount(), 1);
    Log::resetForTesting();
}

TEST(ErrorHook, QueuedReportsGoOutInOrderNoneFatalWithTheirReason)
{
    Log::resetForTesting();
    Log::e("first", "One");
    Log::e("second");
    // The final false keeps this entry away from the reporter, so four log calls give three
    // reports.
    Log::e("not reported", "Three", std::nullopt, std::nullopt, false);
    Log::e("third", "Four", ErrorObject::fromText("the error"), StackTrace::fromText("frame"));
    auto reporter = std::make_shared<RecordingReporter>();
    // Installing the hook empties the queue at once; no further log call is needed before the
    // reports are checked.
    app::installErrorHook(reporter);
    ASSERT_EQ(reporter->reports.size(), 3);
    EXPECT_EQ(reporter->reports[0].reason, "[One] first");
    // Without a tag the reason is the bare message, with no brackets in front.
    EXPECT_EQ(reporter->reports[1].reason, "second");
    EXPECT_EQ(reporter->reports[2].reason, "[Four] third");
    EXPECT_EQ(reporter->reports[2].error, "the error");
    EXPECT_EQ(reporter->reports[2].stack, "frame");
    for (const auto &report : reporter->reports)
        EXPECT_FALSE(report.fatal);
    EXPECT_EQ(Log::pendingReportCount(), 0);
    // From now on straight through.
    Log::e("later");
    EXPECT_EQ(reporter->reports.size(), 4);
    Log::resetForTesting();
}

TEST(ErrorHook, AFatalReportCarriesItsLevel)
{
    RecordingReporter reporter;
    // Calls the reporting function directly, past Log and its queue. Without a reason the report's
    // field stays unset instead of holding an empty text.
    app::reportLogError(reporter, ErrorObject::fromText("boom"), std::nullopt, std::nullopt, true);
    ASSERT_EQ(reporter.reports.size(), 1);
    EXPECT_TRUE(reporter.reports[0].fatal);
    EXPECT_FALSE(reporter.reports[0].reason.has_value());
}

} // namespace
} // namespace orlix
