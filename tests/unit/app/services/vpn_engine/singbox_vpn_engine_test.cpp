/*
 * Drives a sing-box VPN engine adapter against a simulated host and checks the host calls,
 * statuses, trace events and errors that result. A test fills in a scenario, builds the engine
 * with `makeEngine`, starts an operation and moves virtual time until it should have ended. The
 * config download uses a real local socket, so `beginStart` first waits in real time; the delays
 * after it are virtual. The engine's callbacks write into lists owned by the fixture, which
 * outlive a rebuilt engine, so looping tests clear the ones they compare.
 */
#include "app/services/vpn_engine/create_vpn_engine.h"
#include "app/services/vpn_engine/singbox_vpn_engine.h"
#include "app/services/vpn_trace/vpn_connection_trace.h"
#include "app/services/vpn_trace/vpn_permission_error_classifier.h"
#include "engine_test_support.h"
#include "platform/api/platform_error.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/state_error.h"
#include "shared/exceptions/timeout_exception.h"
#include "shared/log/log.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using platform::SimulatedEngineHost;
using platform::SimulatedEngineScenario;
using test::advance;
using test::ManualTime;
using test::Pending;
using test::runSync;
using test::waitUntil;

// The selector lists four tags, yet the start test expects three options from it, with the
// automatic one first and selected. Changing the outbounds here changes those expectations.
const QByteArray kConfig = R"({"outbounds":[
  {"type":"selector","tag":"proxy","outbounds":["auto","de-1","nl-2","direct"],"default":"auto"},
  {"type":"urltest","tag":"auto","outbounds":["de-1","nl-2"]},
  {"type":"vless","tag":"de-1"},{"type":"trojan","tag":"nl-2"},{"type":"direct","tag":"direct"}]})";

class SingboxVpnEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `Log` is process-wide, so it is reset on both sides of a test: one test sets an error
        // handler that captures a local list, which is gone by the time the next test runs.
        Log::resetForTesting();
        server.answer(QStringLiteral("ok"), kConfig);
        server.answer(QStringLiteral("gone"), "", QHttpServerResponder::StatusCode::NotFound);
    }
    void TearDown() override { Log::resetForTesting(); }

    // May be called again within a test: it puts a new host with an empty call list and a new
    // engine in place, while the recorder, the server and the collected lists carry on.
    void makeEngine(SimulatedEngineScenario scenario = {})
    {
        // The host's delays use the same `time` that the engine gets below, so one `advance` moves
        // both sides together and expected durations are exact.
        host = std::make_shared<SimulatedEngineHost>(std::move(scenario), hostTimers);
        engine = createVpnEngine(
            bus, [this](const QString &text) { reports << "fault: " + text; },
            [this](const QString &line) { reports << "log: " + line; },
            [this](const QList<VpnOutboundOption> &options) { optionLists << options; },
            [this](const VpnTraffic &snapshot) { statuses << snapshot.status; },
            VpnEngineEnvironment{host, &time, &time});
    }
    // The cast is unchecked and relies on `createVpnEngine` having returned the sing-box adapter
    // for this environment.
    SingboxVpnEngine &adapter() { return static_cast<SingboxVpnEngine &>(*engine); }

    // Starts a connect and returns once the download is over and the engine
    // was asked to connect (or the start already ended).
    Pending<void> beginStart(const QString &country = QStringLiteral("DE"), const QString &path = QStringLiteral("ok"))
    {
        Pending<void> start(engine->start(country, server.url(path), *trace));
        // Virtual time stands still during this wait, so it suits starts that reach "connect"
        // without a virtual delay. The host remembers its calls, so a second start on the same
        // host would be let through at once by the earlier "connect"; build a new engine for each
        // start.
        EXPECT_TRUE(
            waitUntil([&] { return start.done() || host->calledMethods().contains(QStringLiteral("connect")); }));
        return start;
    }

    // (event type, stage, result) of every stage event so far.
    QStringList stageLog() const
    {
        QStringList log;
        // A missing stage or result becomes "-", so a start event, which has no result yet, reads
        // "start config_download -".
        for (const auto &event : recorder.vpnEvents())
            log << QStringLiteral("%1 %2 %3")
                       .arg(event.type == VpnEventType::stageStarted ? "start" : "finish", event.stage.value_or("-"),
                            event.result.value_or("-"));
        return log;
    }
    // Counts since the host was made or its calls were last cleared, not since the previous check.
    int count(const QString &method) const { return host->calledMethods().count(method); }
    QVariantMap lastArguments(const QString &method) const
    {
        const auto calls = host->calls();
        // Searches from the end, so a repeated method gives its latest arguments; a method that
        // was not called gives an empty map.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == method)
                return it->arguments.toMap();
        return {};
    }

    // The order of these members matters. Later ones take references to `time` and `bus` as they
    // are constructed, and destruction runs in reverse, so the engine goes first, before
    // everything it was given.
    ManualTime time;
    test::ManualHostTimers hostTimers{time};
    AppEventBus bus;
    test::BusRecorder recorder{bus};
    test::SubscriptionServer server;
    std::unique_ptr<VpnConnectionTrace> trace = std::make_unique<VpnConnectionTrace>(1, bus, time);
    QStringList statuses;
    QList<QList<VpnOutboundOption>> optionLists;
    QStringList reports; // logs and faults, in the order they came
    std::shared_ptr<SimulatedEngineHost> host;
    std::unique_ptr<VpnEngine> engine;
};

TEST_F(SingboxVpnEngineTest, InitialisationAdoptsARunningEngineOnce)
{
    // State 2 is a running engine: initialisation alone publishes CONNECTED and starts the URL
    // tests, with no start asked for.
    SimulatedEngineScenario running;
    running.initialState = 2;
    makeEngine(running);
    runSync(engine->initialize());
    runSync(engine->initialize());

    // The whole list is compared, so it also proves that the second `initialize` made no host
    // call.
    EXPECT_EQ(host->calledMethods(), (QStringList{"initialize", "getServiceState", "urlTest"}));
    EXPECT_EQ(statuses, QStringList{"CONNECTED"});
    EXPECT_TRUE(adapter().isPingTimerRunning());
    const QVariantMap paths = host->initializeArguments();
    EXPECT_TRUE(paths.value("basePath").toString().endsWith("/orlix_vpn_engine"));
    EXPECT_EQ(paths.value("workingPath").toString(), paths.value("basePath").toString() + "/working");
    EXPECT_EQ(paths.value("commandServerPort"), 10086);
    EXPECT_EQ(paths.value("commandServerSecret"), QString());
}

// The simulated host behind a channel that keeps its answer to the state's
// question until the test lets it go.
class StateHeldChannel : public platform::EngineChannel {
public:
    explicit StateHeldChannel(std::shared_ptr<SimulatedEngineHost> host) : host_(std::move(host)) {}

    QFuture<QVariant> invoke(const QString &method, const QVariant &arguments) override
    {
        if (method != QLatin1String("getServiceState"))
            return host_->invoke(method, arguments);
        // The host is asked straight away and its answer kept, while the caller gets a separate
        // future that stays open until `release`. One question can be held at a time: another
        // would replace the promise, and Qt cancels the future of a promise destroyed unfinished.
        answer_ = host_->invoke(method, arguments);
        held_ = std::make_shared<QPromise<QVariant>>();
        held_->start();
        return held_->future();
    }
    QMetaObject::Connection listen(platform::EngineStream stream, QObject *context,
                                   std::function<void(const QVariant &)> listener) override
    {
        return host_->listen(stream, context, std::move(listener));
    }

    bool holding() const { return held_ != nullptr; }
    void release()
    {
        // Call this only while `holding()`, as the promise is null otherwise. A question asked
        // after the release is held again.
        answer_.waitForFinished();
        held_->addResult(answer_.result());
        held_->finish();
        held_.reset();
    }

private:
    std::shared_ptr<SimulatedEngineHost> host_;
    QFuture<QVariant> answer_;
    std::shared_ptr<QPromise<QVariant>> held_;
};

// A program started again while its tunnel is up hears the engine's traffic
// reports before it has read the engine's state: they must not say
// "disconnected" on the way to "connected".
TEST_F(SingboxVpnEngineTest, TrafficBeforeTheStateIsReadSaysNothing)
{
    SimulatedEngineScenario running;
    running.initialState = 2;
    makeEngine(running);
    // `makeEngine` is used here for its host. The engine it built is replaced by one that talks
    // through the channel and records statuses only.
    auto channel = std::make_shared<StateHeldChannel>(host);
    engine = createVpnEngine(
        bus, [](const QString &) {}, [](const QString &) {}, [](const QList<VpnOutboundOption> &) {},
        [this](const VpnTraffic &snapshot) { statuses << snapshot.status; },
        VpnEngineEnvironment{channel, &time, &time});

    Pending<void> initialising(engine->initialize());
    // Once the channel holds the question, initialisation is stuck between asking for the state
    // and learning it, which is the moment under test.
    ASSERT_TRUE(waitUntil([&] { return channel->holding(); }));
    host->emitTraffic(QVariantMap{{"uplinkBps", 10}});
    test::processEvents();
    EXPECT_EQ(statuses.join(u' ').toStdString(), "") << "a report before the state";

    channel->release();
    ASSERT_TRUE(waitUntil([&] { return initialising.done(); }));
    initialising.value();
    host->emitTraffic(QVariantMap{{"uplinkBps", 10}});
    test::processEvents();
    // One CONNECTED comes from reading the state, the other from the second traffic report; the
    // report sent before the release has left no trace.
    EXPECT_EQ(statuses.join(u' ').toStdString(), "CONNECTED CONNECTED");
}

TEST_F(SingboxVpnEngineTest, AFailedPluginInitialisationIsAnsweredAgainNotRetried)
{
    SimulatedEngineScenario failing;
    failing.failingCalls = {QStringLiteral("initialize")};
    makeEngine(failing);
    EXPECT_THROW(runSync(engine->initialize()), platform::PlatformError);
    // A permission request normally initialises first. Here it fails with the same error type
    // while the host still counts a single "initialize", so the first failure is remembered.
    EXPECT_THROW(runSync(engine->requestPermission()), platform::PlatformError);
    EXPECT_EQ(host->calledMethods(), QStringList{"initialize"});
    EXPECT_FALSE(adapter().isInitialized());
}

TEST_F(SingboxVpnEngineTest, NothingButStartPermissionAndRefreshInitialises)
{
    makeEngine();
    // The failure needs no event loop and no virtual time: `stop` on an engine that was not
    // initialised ends at once.
    Pending<void> stop(engine->stop());
    ASSERT_TRUE(stop.failed());
    EXPECT_THROW(stop.value(), StateError);

    // The empty address is turned down before initialisation, which is why the host has seen no
    // call at the end of the test.
    Pending<void> empty(engine->start(QStringLiteral("DE"), QString(), *trace));
    ASSERT_TRUE(empty.failed());
    EXPECT_EQ(empty.errorText(), QStringLiteral("subUrl пустой — нечего подключать."));
    EXPECT_THROW(empty.value(), ArgumentError);
    EXPECT_TRUE(host->calls().isEmpty());
}

TEST_F(SingboxVpnEngineTest, AStartRunsEachStageAsAPairAndEndsConnected)
{
    makeEngine();
    auto start = beginStart();
    // The download is already over, so one virtual second covers the rest of the start, up to the
    // first URL test.
    advance(time, 1000ms);
    ASSERT_TRUE(start.done());
    start.value();

    // Each stage finishes before the next begins, and both halves carry the stage name. A stage
    // added to the start has to be added here as well.
    EXPECT_EQ(stageLog(),
              (QStringList{"start config_download -", "finish config_download success", "start config_check -",
                           "finish config_check success", "start engine_connect -", "finish engine_connect success",
                           "start service_started -", "finish service_started success"}));
    ASSERT_EQ(recorder.httpEvents().size(), 1);
    EXPECT_EQ(recorder.httpEvents().first().status, 200);

    const QStringList methods = host->calledMethods();
    // Only the first six calls and the last are compared, which leaves open how many calls the
    // wait for the started state makes. The second "getServiceState" comes after the download: a
    // start whose download fails stops at "getEngineVersion".
    EXPECT_EQ(methods.mid(0, 6), (QStringList{"initialize", "getServiceState", "getEngineVersion", "getServiceState",
                                              "checkConfig", "connect"}));
    EXPECT_EQ(methods.last(), QStringLiteral("urlTest"));
    // The content checked and the content connected must both be the downloaded bytes, unchanged.
    EXPECT_EQ(lastArguments("checkConfig").value("content").toByteArray(), kConfig);
    const QVariantMap connect = lastArguments("connect");
    EXPECT_EQ(connect.value("config").toByteArray(), kConfig);
    EXPECT_EQ(connect.value("networkMode"), QStringLiteral("vpn"));
    EXPECT_EQ(connect.value("killSwitch"), false);
    EXPECT_EQ(connect.value("notification").toMap().value("title"), QStringLiteral("DE"));

    EXPECT_EQ(statuses, (QStringList{"DISCONNECTED", "CONNECTING", "CONNECTED"}));
    EXPECT_EQ(adapter().selectorTag(), QStringLiteral("proxy"));
    ASSERT_FALSE(optionLists.isEmpty());
    const auto &options = optionLists.last();
    ASSERT_EQ(options.size(), 3);
    EXPECT_TRUE(options.first().isAuto && options.first().isSelected);
    EXPECT_GT(options.at(1).delayMs, 0); // the first URL test measured them
    EXPECT_TRUE(adapter().isPingTimerRunning());
}

TEST_F(SingboxVpnEngineTest, TheNotificationTitleFallsBackToTheProductName)
{
    // `connectArguments` is static, so no engine is needed. Its second argument is the country,
    // and an empty one selects the fallback title.
    EXPECT_EQ(SingboxVpnEngine::connectArguments("{}", "").value("notification").toMap().value("title"),
              QStringLiteral("OrlixVPN"));
    EXPECT_EQ(SingboxVpnEngine::connectArguments("{}", "NL").value("notification").toMap().value("title"),
              QStringLiteral("NL"));
}

TEST_F(SingboxVpnEngineTest, AStartStopsAnEngineThatIsStillRunning)
{
    SimulatedEngineScenario running;
    running.initialState = 2;
    makeEngine(running);
    // `beginStart` would not do here: the running engine must stop before "connect" is called, the
    // stop takes virtual time, and that helper does not move it. The test waits for the download's
    // HTTP event instead.
    Pending<void> start(engine->start(QStringLiteral("DE"), server.url("ok"), *trace));
    ASSERT_TRUE(waitUntil([&] { return !recorder.httpEvents().isEmpty(); }));
    // Two seconds cover both the stop, 300 ms in the simulated host, and the new start.
    advance(time, 2000ms);
    ASSERT_TRUE(start.done());
    start.value();
    const QStringList methods = host->calledMethods();
    // The old engine's connections are closed before it is disconnected, and it is stopped before
    // the new config is even checked.
    EXPECT_LT(methods.indexOf("closeAllConnections"), methods.indexOf("disconnect"));
    EXPECT_LT(methods.indexOf("disconnect"), methods.indexOf("checkConfig"));
}

TEST_F(SingboxVpnEngineTest, TheStartedWaitEndsEarlyOnlyWhenAStartingEngineStops)
{
    using Connect = SimulatedEngineScenario::Connect;
    const struct {
        const char *name;
        Connect connect;
        std::chrono::milliseconds runFor;
        // Expected length of the service_started stage: 600 ms when the engine falls back from
        // starting, the full 15,000 ms when it stays there.
        qint64 stageMs;
    } cases[] = {
        {"starting, then stopped", Connect::failDuringStart, 1000ms, 600},
        {"starting for ever", Connect::stuckStarting, 15'100ms, 15'000},
    };
    for (const auto &c : cases) {
        SimulatedEngineScenario scenario;
        scenario.connect = c.connect;
        makeEngine(scenario);
        auto start = beginStart();
        // At 800 ms the first case is already over, its stage having ended at 600. The second
        // stands at 14,900 ms, just short of its limit.
        advance(time, c.runFor - 200ms);
        EXPECT_EQ(start.done(), c.connect == Connect::failDuringStart) << c.name;
        advance(time, 200ms);
        // A start given up on is stopped first (the simulated engine takes 300 ms).
        if (c.connect == Connect::stuckStarting) {
            // At 15,100 ms the wait has given up and asked for the stop, but the start itself
            // still waits for the engine to go down.
            EXPECT_EQ(count("disconnect"), 1) << c.name;
            advance(time, 600ms);
        }
        ASSERT_TRUE(start.done()) << c.name;
        EXPECT_EQ(start.errorText(), QStringLiteral("Сервис Sing-box не вышел в состояние started.")) << c.name;
        EXPECT_THROW(start.value(), StateError) << c.name;
        const auto finished = recorder.finished("service_started");
        ASSERT_TRUE(finished) << c.name;
        EXPECT_EQ(finished->result, QStringLiteral("failed")) << c.name;
        // The stop that follows is not counted in the stage: 15,000 ms, although the start itself
        // ends later.
        EXPECT_EQ(finished->durationMs, c.stageMs) << c.name;
        EXPECT_FALSE(adapter().isPingTimerRunning()) << c.name;
        // `finished` returns the first match, so without this the second case would read the first
        // case's event.
        recorder.clear();
        trace = std::make_unique<VpnConnectionTrace>(1, bus, time);
        host.reset();
    }
}

// The engine's start outlasts the 15 s wait (remote rule sets, a slow TUN
// device): it is stopped once the wait gives up, the failure is reported once,
// and its late start never shows as connected.
TEST_F(SingboxVpnEngineTest, AStartSlowerThanTheWaitIsStoppedAndNeverConnects)
{
    SimulatedEngineScenario scenario;
    // Two seconds longer than the wait, so the engine would come up after the start has been
    // reported as failed.
    scenario.startDelay = 17'000ms;
    makeEngine(scenario);
    auto start = beginStart();
    advance(time, 14'900ms);
    EXPECT_FALSE(start.done());
    EXPECT_EQ(count("disconnect"), 0);
    // Now at 15,900 ms: the wait ended at 15,000 and the host needed 300 ms more to stop.
    advance(time, 1'000ms);
    ASSERT_TRUE(start.done());
    EXPECT_THROW(start.value(), StateError);
    EXPECT_EQ(count("disconnect"), 1);
    advance(time, 5'000ms); // past the 17 s the engine would have taken
    // Checks the whole history, not just the last status, so even a brief CONNECTED would fail the
    // test.
    EXPECT_FALSE(statuses.contains(VpnTraffic::connected)) << statuses.join(u',').toStdString();
    EXPECT_EQ(statuses.last(), VpnTraffic::disconnected);
    EXPECT_FALSE(adapter().isPingTimerRunning());
    // The host is asked directly, because the adapter could show disconnected while the engine was
    // up. State 0 is stopped.
    QFuture<QVariant> state = host->invoke(QStringLiteral("getServiceState"));
    ASSERT_TRUE(waitUntil([&] { return state.isFinished(); }));
    EXPECT_EQ(state.result().toInt(), 0);
    EXPECT_TRUE(reports.filter(QStringLiteral("fault:")).isEmpty()); // reported once: by the start's error
    const auto finished = recorder.finished("service_started");
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, QStringLiteral("failed"));
}

// The connect road refuses a second connect while an engine runs, as the
// process host does; the adapter stops the engine first.
TEST_F(SingboxVpnEngineTest, TheHostRefusesAConnectUnlessStopped)
{
    makeEngine();
    auto start = beginStart();
    advance(time, 1'000ms);
    ASSERT_TRUE(start.done());
    start.value();
    // The first pass meets a running engine, the second one that is stopping: "disconnect" has
    // been sent, but virtual time has not moved, so its 300 ms are not over.
    for (const bool stopping : {false, true}) {
        if (stopping)
            host->invoke(QStringLiteral("disconnect"));
        QFuture<QVariant> again =
            host->invoke(QStringLiteral("connect"), QVariantMap{{"config", QString::fromUtf8(kConfig)}});
        ASSERT_TRUE(waitUntil([&] { return again.isFinished(); }));
        try {
            // Rethrows the error stored in the future; getting past this line means that the
            // connect was accepted.
            again.waitForFinished();
            ADD_FAILURE() << "a second connect was taken, stopping: " << stopping;
        } catch (const platform::PlatformError &error) {
            EXPECT_EQ(error.code(), QStringLiteral("ALREADY_RUNNING"));
        }
    }
    // Lets the pending stop finish, after which the same request has to succeed.
    advance(time, 1'000ms);
    QFuture<QVariant> afterStop =
        host->invoke(QStringLiteral("connect"), QVariantMap{{"config", QString::fromUtf8(kConfig)}});
    ASSERT_TRUE(waitUntil([&] { return afterStop.isFinished(); }));
    EXPECT_NO_THROW(afterStop.waitForFinished());
}

TEST_F(SingboxVpnEngineTest, AConnectThatHangsTimesOutAt45sAndIsDisconnected)
{
    SimulatedEngineScenario scenario;
    scenario.connect = SimulatedEngineScenario::Connect::hang;
    makeEngine(scenario);
    auto start = beginStart();
    // 100 ms before the limit nothing has been given up: the start is pending and no disconnect
    // has been sent.
    advance(time, 44'900ms);
    EXPECT_FALSE(start.done());
    EXPECT_EQ(count("disconnect"), 0);
    advance(time, 100ms);
    // The start ends at exactly 45,000 ms with the disconnect already requested, and needs no
    // further virtual time. The wait for the started state differs: there the start ends only
    // after the stop.
    ASSERT_TRUE(start.done());
    EXPECT_EQ(start.errorText(), QStringLiteral("VPN connect timed out after 45s"));
    EXPECT_THROW(start.value(), TimeoutException);
    EXPECT_EQ(host->calledMethods().last(), QStringLiteral("disconnect"));
    const auto finished = recorder.finished("engine_connect");
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, QStringLiteral("error"));
    EXPECT_EQ(finished->errorType, QStringLiteral("TimeoutException"));
    EXPECT_EQ(finished->durationMs, 45'000);
    // The connect failed, so the stage after it must leave no finish event.
    EXPECT_FALSE(recorder.finished("service_started"));
}

TEST_F(SingboxVpnEngineTest, AFailedDisconnectAfterTheTimeOutIsLoggedAndTheTimeOutStands)
{
    QStringList reasons;
    // The handler writes into a local list by reference, so it may be used only within this test;
    // the fixture resets the log afterwards.
    Log::setOnError([&](const ErrorObject &, const std::optional<StackTrace> &, const std::optional<QString> &reason,
                        bool) { reasons << reason.value_or(QString()); });
    SimulatedEngineScenario scenario;
    scenario.connect = SimulatedEngineScenario::Connect::hang;
    // The clean-up call fails too, which puts two errors in competition for the result of the
    // start.
    scenario.failingCalls = {QStringLiteral("disconnect")};
    makeEngine(scenario);
    auto start = beginStart();
    advance(time, 45'000ms);
    ASSERT_TRUE(start.done());
    // The caller gets the timeout, which is the cause; the failed disconnect shows up only in the
    // log, and exactly once.
    EXPECT_THROW(start.value(), TimeoutException);
    EXPECT_EQ(reasons, QStringList{"[SingboxVpnEngine] Failed to disconnect Sing-box after connection timeout"});
}

TEST_F(SingboxVpnEngineTest, StageFailuresPassThroughWithTheirOwnType)
{
    SimulatedEngineScenario rejecting;
    rejecting.configRejection.emplace(QStringLiteral("decode config: json: unknown field"));
    makeEngine(rejecting);
    // "connect" is not reached here, so the helper returns because the start has ended.
    auto rejected = beginStart();
    ASSERT_TRUE(waitUntil([&] { return rejected.done(); }));
    EXPECT_THROW(rejected.value(), platform::PlatformError);
    // The event carries the name PlatformException for what is `PlatformError` in the code, so the
    // reported name is not simply the class name.
    EXPECT_EQ(recorder.finished("config_check")->errorType, QStringLiteral("PlatformException"));
    EXPECT_EQ(count("connect"), 0);

    // A new host starts with an empty call list, which the exact comparison at the end needs.
    makeEngine();
    recorder.clear();
    trace = std::make_unique<VpnConnectionTrace>(2, bus, time);
    // The server answers this name with 404, which the caller sees as a `StateError`.
    auto missing = beginStart(QStringLiteral("DE"), QStringLiteral("gone"));
    ASSERT_TRUE(missing.done());
    EXPECT_THROW(missing.value(), StateError);
    const auto download = recorder.finished("config_download");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->result, QStringLiteral("error"));
    EXPECT_EQ(download->errorType, QStringLiteral("StateError"));
    // The error was made in our own code, so its frames reach the event.
    EXPECT_TRUE(download->stack.value_or("").contains("src/app/services/vpn_engine/subscription_config_fetcher.cpp"));
    // Nothing after the download was tried: neither the config check nor the connect is in the
    // list.
    EXPECT_EQ(host->calledMethods(), (QStringList{"initialize", "getServiceState", "getEngineVersion"}));
}

TEST_F(SingboxVpnEngineTest, GracefulStopByTheEnginesState)
{
    const struct {
        const char *name;
        int initialState;
        bool neverStops;
        std::chrono::milliseconds doneAt; // the simulated engine stops 300 ms after "disconnect"
        // Compared as a prefix, since the number of later state polls depends on how long the stop
        // takes.
        QStringList firstCalls;
        QStringList statuses;
    } cases[] = {
        {"already stopped", 0, false, 0ms, {"getServiceState"}, {"DISCONNECTED"}},
        {"running",
         2,
         false,
         300ms,
         {"getServiceState", "getServiceState", "closeAllConnections", "disconnect"},
         {"CONNECTED", "DISCONNECTED"}},
        // Polls at 0, 150, … 4,950 ms; the next one would be past the 5 s.
        {"never stops",
         2,
         true,
         5'100ms,
         {"getServiceState", "getServiceState", "closeAllConnections", "disconnect"},
         {"CONNECTED", "DISCONNECTED"}},
    };
    for (const auto &c : cases) {
        SimulatedEngineScenario scenario;
        scenario.initialState = c.initialState;
        scenario.neverStops = c.neverStops;
        makeEngine(scenario);
        // The lists belong to the fixture and still hold the previous case's entries.
        statuses.clear();
        optionLists.clear();
        // Needed first, since `stop` fails on an engine that was not initialised. The calls it
        // makes are then cleared, so that the expected list begins with those of the stop.
        runSync(engine->initialize());
        host->clearCalls();

        Pending<void> stop(engine->stop());
        if (c.doneAt > 0ms) {
            // Brackets the end to within 50 ms. The running engine is still waited for at 250 ms
            // and done at 300. The one that never stops is waited for at 5,050 ms and given up at
            // 5,100, after the 150 ms pause that follows the poll at 4,950.
            advance(time, c.doneAt - 50ms);
            EXPECT_FALSE(stop.done()) << c.name;
            advance(time, 50ms);
        }
        ASSERT_TRUE(stop.done()) << c.name;
        stop.value();
        EXPECT_EQ(host->calledMethods().mid(0, c.firstCalls.size()), c.firstCalls) << c.name;
        // A stopped engine is asked for its state once and then left alone, with no disconnect.
        if (c.initialState == 0) {
            EXPECT_EQ(host->calledMethods().size(), 1) << c.name;
        }
        // DISCONNECTED is published even when the engine never stops, so after a stop the status
        // does not prove that the engine is down.
        EXPECT_EQ(statuses, c.statuses) << c.name;
        ASSERT_FALSE(optionLists.isEmpty()) << c.name;
        // The last list published is empty: a stop withdraws the options.
        EXPECT_TRUE(optionLists.last().isEmpty()) << c.name;
        EXPECT_FALSE(adapter().isPingTimerRunning()) << c.name;
        // `makeEngine` builds the new engine before it lets go of the old one. Dropping the old
        // one here keeps two engines from writing into the same lists.
        engine.reset();
    }
}

TEST_F(SingboxVpnEngineTest, TheUrlTestRunsEvery45sUntilTheNextStopAndIsReplacedByAStart)
{
    SimulatedEngineScenario running;
    running.initialState = 2;
    makeEngine(running);
    runSync(engine->initialize());
    // The first test runs at once on adoption, and the 45 s period counts from there.
    EXPECT_EQ(count("urlTest"), 1);

    // The engine dies on its own: the tests go on, and are answered quietly.
    host->dropTunnel();
    advance(time, 45'000ms);
    EXPECT_EQ(count("urlTest"), 2);

    auto start = beginStart();
    advance(time, 1000ms);
    ASSERT_TRUE(start.done());
    start.value();
    EXPECT_EQ(count("urlTest"), 3); // at once on the start
    advance(time, 45'000ms);
    // The start came at 45 s and time now stands at 91 s. A timer left over from initialisation
    // would have fired at 90 s in addition to the start's own, giving 5.
    EXPECT_EQ(count("urlTest"), 4); // one timer, not two

    Pending<void> stop(engine->stop());
    advance(time, 1000ms);
    ASSERT_TRUE(stop.done());
    // Two full periods pass without a test, so the stop has ended the timer.
    advance(time, 90'000ms);
    EXPECT_EQ(count("urlTest"), 4);
}

TEST_F(SingboxVpnEngineTest, EventsBecomeSnapshotsOptionsAndFaults)
{
    makeEngine();
    runSync(engine->initialize());
    // Drops the status published by initialisation, so that only the events below count.
    statuses.clear();

    host->emitAlert(QStringLiteral("configure tun: permission denied"));
    host->emitTraffic(QVariantMap{{"uplinkBps", 10}});
    host->emitState(3);   // stopping: nothing
    host->emitState("2"); // not a state: stopped
    host->emitState(1);
    host->emitGroups(QVariantList{QVariantMap{{"tag", "sel"},
                                              {"selectable", true},
                                              {"selected", "x"},
                                              {"items", QVariantList{QVariantMap{{"tag", "x"}, {"type", "VMess"}}}}}});
    test::processEvents();

    // One alert gives two reports, the log line first and then the fault, the latter without the
    // log's prefix.
    EXPECT_EQ(reports, (QStringList{"log: sing-box fault: configure tun: permission denied",
                                    "fault: configure tun: permission denied"}));
    // In order, these come from the traffic report, the string "2" and state 1; state 3 adds none.
    // A state that is not a number counts as stopped, whatever its text says.
    EXPECT_EQ(statuses, (QStringList{"DISCONNECTED", "DISCONNECTED", "CONNECTING"}));
    ASSERT_EQ(optionLists.size(), 1);
    // The type is lowered from "VMess" to "vmess", and an item without a delay gets 0.
    EXPECT_EQ(optionLists.first(), (QList<VpnOutboundOption>{{"x", "vmess", 0, true, false}}));

    // The selection goes to the group the last event named; the host's refusal reaches the caller.
    Pending<void> select(engine->selectOutboundOption(QStringLiteral("x")));
    // The host has been called before any event is processed, so the arguments can be read at
    // once. "sel" comes from the group event above, as no config was loaded here.
    EXPECT_EQ(lastArguments("selectOutbound"), (QVariantMap{{"groupTag", "sel"}, {"outboundTag", "x"}}));
    EXPECT_THROW(select.value(), platform::PlatformError);
}

TEST_F(SingboxVpnEngineTest, PermissionAnswersAndRefusals)
{
    using Permission = SimulatedEngineScenario::Permission;
    const struct {
        const char *name;
        Permission permission;
        QString errorCode;
        std::optional<bool> answer; // none: fails
        // Used only in the cases without an answer: whether the classifier takes the error for a
        // refusal by the device's user or for a real failure.
        bool expectedRefusal;
    } cases[] = {
        {"granted", Permission::granted, {}, true, false},
        {"denied", Permission::denied, {}, false, false},
        {"no answer", Permission::none, {}, false, false},
        {"user cancelled", Permission::error, QStringLiteral("VPN_PERMISSION_FAILED"), std::nullopt, true},
        {"engine missing", Permission::error, QStringLiteral("ENGINE_NOT_FOUND"), std::nullopt, false},
    };
    for (const auto &c : cases) {
        SimulatedEngineScenario scenario;
        scenario.permission = c.permission;
        scenario.permissionErrorCode = c.errorCode;
        makeEngine(scenario);
        // The request ends without pumping events or moving time, so its outcome can be checked
        // directly.
        Pending<bool> asked(engine->requestPermission());
        ASSERT_TRUE(asked.done()) << c.name;
        if (c.answer) {
            // Both a denial and a missing answer come back as false; just the error cases throw.
            EXPECT_EQ(asked.value(), *c.answer) << c.name;
        } else {
            ASSERT_TRUE(asked.failed()) << c.name;
            // Both failing cases raise an error the same way and differ only in its code, so the
            // code decides: VPN_PERMISSION_FAILED is expected, ENGINE_NOT_FOUND is not.
            EXPECT_EQ(VpnPermissionErrorClassifier::isExpectedDeviceError(asked.error()), c.expectedRefusal) << c.name;
        }
        // No case calls `initialize` itself, so the permission request must have done so before
        // asking.
        EXPECT_EQ(host->calledMethods().first(), QStringLiteral("initialize")) << c.name;
    }
}

} // namespace
} // namespace orlix
