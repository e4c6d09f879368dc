/*
 * Drives a ClientLogService over in-memory fakes and checks what reaches the recording repository.
 * A test usually publishes a log policy through config, then raises events on the bus or calls the
 * service directly, runs settle(), and reads the lists kept in config.logs. The policy published
 * last decides what is recorded and with which limits, and before the first one nothing is. Saves
 * happen asynchronously, so the lists are only meaningful after settle(). The manual clock moves
 * only when a test advances it, which makes the reporting interval exact.
 */
#include "unit/app/diagnostics/diagnostics_fakes.h"

#include "app/services/client_logs/client_log_app_info_service.h"
#include "app/services/client_logs/client_log_service.h"
#include "app/services/client_logs/client_screen_log_tracker.h"
#include "shared/events/app_event_bus.h"
#include "shared/log/log.h"

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

// The default level is debug, so tests that are not about level gating do not lose records to it.
// The size limits keep the defaults of AppLogsConfig unless the caller overwrites them.
AppLogsConfig enabledLogs(ClientLogLevel level = ClientLogLevel::debug)
{
    AppLogsConfig logs;
    logs.enabled = true;
    logs.level = level;
    return logs;
}

class ClientLogServiceTest : public ::testing::Test {
protected:
    // Log is used through static calls and so is shared by the tests in one process; it is reset
    // on both sides of a test. The fixture members, the service included, are already built when
    // SetUp runs.
    void SetUp() override { Log::resetForTesting(); }
    void TearDown() override { Log::resetForTesting(); }

    // Runs as the initializer of the service member, so it may only use members declared above
    // that one.
    std::shared_ptr<ClientLogService> makeService()
    {
        // The four use cases share one repository, so saving, clearing, reading and sending all
        // act on the same recorded state.
        ClientLogService::UseCases useCases{std::make_shared<SaveClientLogUseCase>(config.logs),
                                            std::make_shared<ClearClientLogsUseCase>(config.logs),
                                            std::make_shared<ReadClientLogBufferUseCase>(config.logs),
                                            std::make_shared<SendClientLogsUseCase>(config.logs)};
        auto appInfo = std::make_shared<ClientLogAppInfoService>(
            nullptr, nullptr,
            [this] {
                // The build number is read through this at call time, so a test can change it
                // after the service has been built.
                return PackageInfo{QStringLiteral("1.0.0"), buildNumber};
            },
            [] { return QStringLiteral("en-US"); });
        auto made = std::make_shared<ClientLogService>(bus, config.store, useCases, appInfo, time);
        made->initialize();
        return made;
    }

    // Lets bus deliveries and queued saves run.
    void settle()
    {
        processEvents();
        // The count itself is thrown away. Awaiting it after the bus has delivered gives the saves
        // queued earlier their turn, so an assertion made without it could see a list that is
        // still too short.
        runSync(service->count());
    }

    QStringList names() const
    {
        QStringList found;
        for (const ClientLogRecord &record : config.logs->appended)
            found << record.name;
        return found;
    }

    // The order of these members matters, because they are initialized from top to bottom: config
    // takes time, and makeService() uses config, bus and time. The service is last, so it is also
    // destroyed first.
    ManualTime time;
    ScriptedConfigStore config{time};
    std::shared_ptr<AppEventBus> bus = std::make_shared<AppEventBus>();
    QString buildNumber = QStringLiteral("7");
    std::shared_ptr<ClientLogService> service = makeService();
};

TEST_F(ClientLogServiceTest, NothingIsRecordedBeforeAConfigurationEnablesIt)
{
    service->logLaunch(time.nowUtc());
    bus->emit(AuthAppEvent{AuthEventType::loginFailed});
    settle();
    EXPECT_TRUE(config.logs->appended.isEmpty());
    // Without a policy a send is answered as disabled, and the minimum level reads info.
    EXPECT_EQ(runSync(service->send(ClientLogSendReason::launch)), ClientLogSendResult::disabled);
    EXPECT_EQ(service->minimumLevel(), ClientLogLevel::info);
}

TEST_F(ClientLogServiceTest, PolicyLimitsAreClamped)
{
    // The first three numbers are published, the last three are expected back.
    struct Case {
        qint64 bufferMax, batchEntries, batchBytes;
        qint64 budget, entries, bytes;
    };
    // Accepted ranges are 262144 to 52428800 for the buffer, 10 to 5000 for batch entries and
    // 16384 to 1048576 for batch bytes. In the first row 1000 rises to 262144, 0 rises to 10 and
    // 2000000 falls to 1048576. The third row lies inside the ranges and comes back unchanged;
    // negative values end at the lower bounds.
    const Case cases[] = {
        {1000, 0, 2'000'000, 262144, 10, 1048576},
        {60'000'000, 9000, 100, 52428800, 5000, 16384},
        {5242880, 500, 262144, 5242880, 500, 262144},
        {-1, -1, -1, 262144, 10, 16384},
    };
    for (const Case &c : cases) {
        AppLogsConfig logs = enabledLogs();
        logs.bufferMaxBytes = c.bufferMax;
        logs.batchMaxEntries = c.batchEntries;
        logs.batchMaxBytes = c.batchBytes;
        config.publish(configWithLogs(logs));
        EXPECT_EQ(service->bufferBudgetBytes(), c.budget);
        EXPECT_EQ(service->batchEntryLimit(), c.entries);
        EXPECT_EQ(service->batchByteLimit(), c.bytes);
    }
    // The last row is still in force here, so the save and the send below must carry the clamped
    // minimums and not the published -1.
    service->logLaunch(time.nowUtc());
    settle();
    EXPECT_EQ(config.logs->budgets, QList<qint64>{262144});
    // A record is refused when no batch of the policy could carry it.
    EXPECT_EQ(config.logs->entryLimits, QList<qint64>{16384});
    EXPECT_EQ(runSync(service->send(ClientLogSendReason::periodic)), ClientLogSendResult::sent);
    // The pair is bytes first, then entries.
    EXPECT_EQ(config.logs->sendLimits, (QList<std::pair<qint64, qint64>>{{16384, 10}}));
}

// The enabling policy adds no clear, and the two identical disabled ones add one each, which gives
// 2. Skipping a policy equal to the previous one would leave the count at 1.
TEST_F(ClientLogServiceTest, DisabledPolicyClearsEveryTimeItIsApplied)
{
    config.publish(configWithLogs(enabledLogs()));
    AppLogsConfig off;
    off.enabled = false;
    config.publish(configWithLogs(off));
    config.publish(configWithLogs(off));
    settle();
    EXPECT_EQ(config.logs->clears, 2);
    // None (an invalidation) keeps the last policy.
    config.store->invalidate();
    EXPECT_FALSE(service->isEnabled());
    settle();
    EXPECT_EQ(config.logs->clears, 2);
}

// At warn the login start is dropped, while the login failure is saved as an error. Both failures
// pass their level, but the marker flag handed to the repository is true under warn and false
// under error.
TEST_F(ClientLogServiceTest, LevelGatingAndTheMarkerPermission)
{
    config.publish(configWithLogs(enabledLogs(ClientLogLevel::warn)));
    bus->emit(AuthAppEvent{AuthEventType::loginStarted});
    bus->emit(AuthAppEvent{AuthEventType::loginFailed});
    settle();
    EXPECT_EQ(names(), QStringList{QStringLiteral("login_failed")});
    EXPECT_EQ(config.logs->appended.first().level, ClientLogLevel::error);
    EXPECT_EQ(config.logs->markers, QList<bool>{true});

    config.publish(configWithLogs(enabledLogs(ClientLogLevel::error)));
    bus->emit(AuthAppEvent{AuthEventType::logoutFailed});
    settle();
    // The list grows by one entry per save, so the second entry also proves that the logout
    // failure was saved at the error level.
    EXPECT_EQ(config.logs->markers, (QList<bool>{true, false}));
}

// Seven events give six records, because logoutFinished has none. Auth records carry no data at
// all, which differs from the empty object that a bare VPN event produces.
TEST_F(ClientLogServiceTest, AuthEventsAndTheirRecords)
{
    config.publish(configWithLogs(enabledLogs()));
    for (const AuthEventType type :
         {AuthEventType::loginStarted, AuthEventType::login, AuthEventType::loginFailed, AuthEventType::logoutStarted,
          AuthEventType::logoutSucceeded, AuthEventType::logoutFailed, AuthEventType::logoutFinished})
        bus->emit(AuthAppEvent{type});
    settle();
    EXPECT_EQ(names(), (QStringList{"login_start", "login_success", "login_failed", "logout_start", "logout_success",
                                    "logout_failed"}));
    for (const ClientLogRecord &record : config.logs->appended) {
        EXPECT_EQ(record.type, ClientLogType::state);
        EXPECT_FALSE(record.data);
        EXPECT_EQ(record.sessionId, service->sessionId());
    }
}

TEST_F(ClientLogServiceTest, VpnAndHttpEventData)
{
    config.publish(configWithLogs(enabledLogs()));
    // Sets no optional field, so its data must be an empty object. The failed flag is what raises
    // its level to error, as full, which leaves it unset, stays at info.
    VpnAppEvent bare;
    bare.type = VpnEventType::connectionFault;
    bare.failed = true;
    VpnAppEvent full;
    full.type = VpnEventType::stageFinished;
    full.attemptId = 3;
    full.serverId = 9;
    full.autoServer = false;
    full.stage = QStringLiteral("engine_start");
    // 100 is the lowest status that is written. The copies with 99 and 0 must leave the
    // http_status key out.
    full.httpStatus = 100;
    full.reconnect = true;
    VpnAppEvent low = full;
    low.httpStatus = 99;
    VpnAppEvent zero = full;
    zero.httpStatus = 0;
    bus->emit(bare);
    bus->emit(full);
    bus->emit(low);
    bus->emit(zero);
    bus->emit(HttpAppEvent{QStringLiteral("POST /api/network/start"), 41, 503, std::nullopt});
    bus->emit(HttpAppEvent{QStringLiteral("GET /api/system/status"), 7, std::nullopt, QStringLiteral("timeout")});
    settle();
    const auto &records = config.logs->appended;
    // Stops the test on a wrong size, since the indexing below would otherwise read past the end
    // of the list.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records[0].name, QStringLiteral("connection_fault"));
    EXPECT_EQ(records[0].level, ClientLogLevel::error);
    EXPECT_EQ(records[0].data, Json::object());
    EXPECT_EQ(records[1].name, QStringLiteral("stage_finish"));
    // Comparing the text and not the parsed value also fixes the order of the keys.
    EXPECT_EQ(
        jsonText(*records[1].data),
        R"({"attempt_id":3,"server_id":9,"auto":false,"stage":"engine_start","http_status":100,"reconnect":true})");
    EXPECT_EQ(records[1].level, ClientLogLevel::info);
    EXPECT_FALSE(records[2].data->contains("http_status"));
    EXPECT_FALSE(records[3].data->contains("http_status"));
    // A response with status 503 is still info, because a status alone does not raise the level.
    // The request that ended with an error text and no status is logged as error.
    EXPECT_EQ(records[4].level, ClientLogLevel::info);
    EXPECT_EQ(records[4].type, ClientLogType::http);
    EXPECT_EQ(jsonText(*records[4].data), R"({"duration_ms":41,"status":503})");
    EXPECT_EQ(records[5].level, ClientLogLevel::error);
    EXPECT_EQ(jsonText(*records[5].data), R"({"duration_ms":7,"error":"timeout"})");
}

TEST_F(ClientLogServiceTest, LaunchAndLifecycleRecords)
{
    config.publish(configWithLogs(enabledLogs()));
    service->setCurrentScreen(QStringLiteral("home"));
    // Lies 30 seconds before the clock, so the timestamp check can tell the passed launch time
    // from the time of the call.
    const QDateTime launchedAt = time.nowUtc().addSecs(-30);
    service->logLaunch(launchedAt);
    using app::AppLifecycleState;
    // Six changes leave two records: paused, hidden and inactive count as one move to the
    // background, the repeated resumed gives one foreground, and detached adds nothing.
    for (const AppLifecycleState state :
         {AppLifecycleState::paused, AppLifecycleState::hidden, AppLifecycleState::inactive, AppLifecycleState::resumed,
          AppLifecycleState::resumed, AppLifecycleState::detached})
        service->logOnLifecycleChanged(state);
    settle();
    EXPECT_EQ(names(), (QStringList{"launch", "background", "foreground"}));
    const ClientLogRecord &launch = config.logs->appended.first();
    EXPECT_EQ(launch.timestamp, launchedAt);
    EXPECT_EQ(jsonText(*launch.data), R"({"cold":true})");
    // The launch record has no screen even though home was set before it, while the background
    // record that follows does carry home.
    EXPECT_FALSE(launch.screen);
    EXPECT_EQ(config.logs->appended.at(1).screen, QStringLiteral("home"));
}

// A router stand-in whose current path the test sets.
class FakeRouteSource final : public ScreenRouteSource {
public:
    std::optional<QString> currentRoutePath() const override { return path; }
    // Keeps a single listener, so a later registration replaces the earlier one. The returned
    // connection is empty, and disconnecting it changes nothing.
    QMetaObject::Connection listenChanges(QObject *, std::function<void()> listener) override
    {
        this->listener = std::move(listener);
        return {};
    }
    // The path is stored before the listener runs, because the listener takes no argument and has
    // to ask currentRoutePath() for it. A listener must be registered first: calling an empty
    // std::function throws.
    void go(std::optional<QString> next)
    {
        path = std::move(next);
        listener();
    }
    std::optional<QString> path = QStringLiteral("/splash");
    std::function<void()> listener;
};

// The expected list shows which steps are silent. The second initialize() and the repeated
// /servers add no record. An unlisted path and a missing path add none either, but they forget the
// previous screen, so refferals and selecte_option_create_ticket come without a "from". The odd
// spellings are the names the route table uses and must match it exactly.
TEST_F(ClientLogServiceTest, ScreenTrackerSequence)
{
    config.publish(configWithLogs(enabledLogs()));
    auto router = std::make_shared<FakeRouteSource>();
    ClientScreenLogTracker tracker(router, service);
    tracker.initialize();
    tracker.initialize();
    router->go(QStringLiteral("/home"));
    router->go(QStringLiteral("/servers"));
    router->go(QStringLiteral("/servers"));
    router->go(QStringLiteral("/home"));
    router->go(QStringLiteral("/not_listed"));
    EXPECT_FALSE(service->currentScreen());
    router->go(QStringLiteral("/refferals"));
    router->go(std::nullopt); // a routing error
    router->go(QStringLiteral("/selecte_option_create_ticket"));
    settle();
    QStringList seen;
    for (const ClientLogRecord &record : config.logs->appended) {
        // A dash stands for a record without data, which keeps it apart from an empty object.
        seen << record.name + QLatin1Char(' ') + (record.data ? jsonText(*record.data) : QStringLiteral("-"));
        EXPECT_EQ(record.screen, record.name);
        EXPECT_EQ(record.type, ClientLogType::screen);
    }
    EXPECT_EQ(seen, (QStringList{"splash -", R"(home {"from":"splash"})", R"(servers {"from":"home"})",
                                 R"(home {"from":"servers"})", "refferals -", "selecte_option_create_ticket -"}));
    // Pins the size of the route table, so adding or removing a route means changing this number
    // too.
    EXPECT_EQ(ClientScreenLogConstants::routes().size(), 31);
}

TEST_F(ClientLogServiceTest, FailingSavesAreReportedAtMostEveryFiveMinutes)
{
    QStringList reports;
    Log::setOnError([&reports](const ErrorObject &, const std::optional<StackTrace> &,
                               const std::optional<QString> &reason, bool) { reports << reason.value_or(QString()); });
    config.publish(configWithLogs(enabledLogs()));
    config.logs->failAppends = true;
    // The failures fall at 0, 20 and 40 seconds, and only the first is reported. The loop leaves
    // the clock at 60 seconds.
    for (int i = 0; i < 3; ++i) {
        service->logLaunch(time.nowUtc());
        settle();
        time.advance(std::chrono::seconds(20));
    }
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().endsWith(QStringLiteral("Ошибка локальной диагностики: StateError")))
        << reports.first().toStdString();
    // Moves the clock from 60 to exactly 300 seconds after the first report, so the interval
    // counts as over when it is reached, not only once it is exceeded.
    time.advance(std::chrono::seconds(300 - 60));
    service->logLaunch(time.nowUtc());
    settle();
    EXPECT_EQ(reports.size(), 2);
    // A later save still runs: one failure never stops the queue.
    config.logs->failAppends = false;
    service->logLaunch(time.nowUtc());
    settle();
    // One record is right, because a failing append throws before it stores anything.
    EXPECT_EQ(config.logs->appended.size(), 1);
}

TEST_F(ClientLogServiceTest, SendNeedsApplicationInformation)
{
    config.publish(configWithLogs(enabledLogs()));
    // A build number that is not purely digits makes the application information unusable, and the
    // send stops before the repository is called. The same service succeeds once the number is 12,
    // so the failed attempt is not remembered.
    buildNumber = QStringLiteral("12a");
    EXPECT_EQ(runSync(service->send(ClientLogSendReason::launch)), ClientLogSendResult::unavailable);
    EXPECT_TRUE(config.logs->sends.isEmpty());
    buildNumber = QStringLiteral("12");
    EXPECT_EQ(runSync(service->send(ClientLogSendReason::launch)), ClientLogSendResult::sent);
}

} // namespace
} // namespace orlix::test
