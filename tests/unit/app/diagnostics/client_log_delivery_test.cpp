/*
 * Tests when buffered client logs are uploaded and what application information goes with them.
 * The first fixture joins a real ClientLogService and ClientLogDeliveryCoordinator to a scripted
 * configuration store, a recording log repository and a clock moved by hand. A test starts the
 * coordinator, publishes a configuration or changes the lifecycle, calls settle() to let the
 * asynchronous work finish, and then reads the recorded reasons for sending. The last test runs
 * ClientLogAppInfoService alone, over fixed device and connectivity sources.
 */
#include "unit/app/diagnostics/diagnostics_fakes.h"

#include "app/services/client_logs/client_log_app_info_service.h"
#include "app/services/client_logs/client_log_delivery_coordinator.h"
#include "app/services/client_logs/client_log_service.h"
#include "platform/api/connectivity.h"
#include "platform/api/device_info.h"
#include "shared/events/app_event_bus.h"

#include <gtest/gtest.h>

#include <QFuture>

namespace orlix::test {
namespace {

using app::AppLifecycleState;

// The defaults, 300 seconds and 200 entries, keep both triggers out of the way: a test that logs
// little and does not move the clock sees neither.
AppLogsConfig logsWith(bool enabled, qint64 interval = 300, qint64 threshold = 200)
{
    AppLogsConfig logs;
    logs.enabled = enabled;
    logs.level = ClientLogLevel::debug;
    logs.flushIntervalSec = interval;
    logs.flushThresholdEntries = threshold;
    return logs;
}

class ClientLogDeliveryTest : public ::testing::Test {
protected:
    ClientLogDeliveryTest()
    {
        // The four use cases share one log repository, so entries saved by the service are the
        // ones the coordinator's uploads see, and sends are recorded in one place.
        ClientLogService::UseCases useCases{std::make_shared<SaveClientLogUseCase>(config.logs),
                                            std::make_shared<ClearClientLogsUseCase>(config.logs),
                                            std::make_shared<ReadClientLogBufferUseCase>(config.logs),
                                            std::make_shared<SendClientLogsUseCase>(config.logs)};
        auto appInfo = std::make_shared<ClientLogAppInfoService>(
            nullptr, nullptr,
            [] {
                return PackageInfo{QStringLiteral("1.0.0"), QStringLiteral("7")};
            },
            [] { return QStringLiteral("en-US"); });
        service =
            std::make_shared<ClientLogService>(std::make_shared<AppEventBus>(), config.store, useCases, appInfo, time);
        // The service is initialized before the coordinator is built on it; the coordinator stays
        // idle until a test calls start().
        service->initialize();
        coordinator = std::make_shared<ClientLogDeliveryCoordinator>(service, config.store, time);
    }

    // One pass may not be enough, because finished work can post further events. Each round
    // delivers the posted events and then waits for a count() from the service; three rounds cover
    // the chains used here.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            processEvents();
            runSync(service->count());
        }
    }

    // Refers to the live list, which grows with later sends; a test that needs an earlier size has
    // to copy the number.
    const QList<ClientLogSendReason> &sends() const { return config.logs->sends; }

    // The order matters: config takes a reference to time, so time must be constructed first.
    // Destruction runs backwards, so the coordinator and the service go before the clock they use.
    ManualTime time;
    ScriptedConfigStore config{time};
    std::shared_ptr<ClientLogService> service;
    std::shared_ptr<ClientLogDeliveryCoordinator> coordinator;
};

TEST_F(ClientLogDeliveryTest, NoUploadWithoutAnEnablingConfiguration)
{
    coordinator->start();
    coordinator->onLifecycleChanged(AppLifecycleState::hidden);
    coordinator->onLifecycleChanged(AppLifecycleState::resumed);
    // 25 hours is longer than the longest permitted interval of 86400 seconds (24 hours), so any
    // running periodic timer would have fired.
    time.advance(std::chrono::hours(25));
    settle();
    EXPECT_TRUE(sends().isEmpty());
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(ClientLogDeliveryTest, FirstEnablingConfigurationUploadsOnceForTheLaunch)
{
    coordinator->start();
    config.publish(configWithLogs(logsWith(false)));
    settle();
    EXPECT_TRUE(sends().isEmpty());
    config.publish(configWithLogs(logsWith(true)));
    settle();
    EXPECT_EQ(sends(), QList<ClientLogSendReason>{ClientLogSendReason::launch});
    config.publish(configWithLogs(logsWith(true)));
    settle();
    EXPECT_EQ(sends().size(), 1); // the threshold check instead, below the threshold
}

TEST_F(ClientLogDeliveryTest, TimerIntervalIsClampedAndKeptWhenUnchanged)
{
    coordinator->start();
    // Asked and used seconds: 10 is raised to 30, 100000 is lowered to 86400, and 300 lies within
    // the range. The 300 comes last because the rest of the test relies on that timer.
    const std::pair<qint64, qint64> cases[] = {{10, 30}, {100000, 86400}, {300, 300}};
    for (const auto &[asked, used] : cases) {
        config.publish(configWithLogs(logsWith(true, asked)));
        EXPECT_EQ(coordinator->timerIntervalSec(), used);
    }
    settle();
    // The loop may already have caused uploads, so the checks below count from here instead of
    // from zero.
    const int before = int(sends().size());
    // The same interval again keeps the running timer: it fires 300 s after
    // it started, not 300 s after the new configuration.
    time.advance(std::chrono::seconds(200));
    config.publish(configWithLogs(logsWith(true, 300)));
    settle();
    EXPECT_EQ(sends().size(), before);
    time.advance(std::chrono::seconds(100));
    settle();
    EXPECT_EQ(sends().size(), before + 1);
    EXPECT_EQ(sends().last(), ClientLogSendReason::periodic);
    config.publish(configWithLogs(logsWith(false)));
    // Disabling leaves the interval empty, not zero, and the 600 seconds that follow would cover
    // two rounds of a timer left running.
    EXPECT_FALSE(coordinator->timerIntervalSec());
    time.advance(std::chrono::seconds(600));
    settle();
    EXPECT_EQ(sends().size(), before + 1);
}

TEST_F(ClientLogDeliveryTest, ThePeriodicUploadDiesWithTheCoordinator)
{
    coordinator->start();
    config.publish(configWithLogs(logsWith(true, 300)));
    settle();
    ASSERT_TRUE(coordinator->timerIntervalSec());
    // Other objects may hold timers on the same clock, so the test looks for exactly one fewer and
    // not for none.
    const int running = time.pendingTimers();
    ASSERT_GE(running, 1);
    // This destroys the coordinator only if the fixture holds the last reference; a timer callback
    // that owned it would keep it alive, and its timer too.
    coordinator.reset();
    EXPECT_EQ(time.pendingTimers(), running - 1);
}

TEST_F(ClientLogDeliveryTest, ThresholdUploadsOnceUntilTheLatchClears)
{
    coordinator->start();
    config.publish(configWithLogs(logsWith(true, 300, 10)));
    settle();
    ASSERT_EQ(sends(), QList<ClientLogSendReason>{ClientLogSendReason::launch});
    // The fake keeps entries after a send, as a failing upload would.
    config.logs->sendResult = ClientLogSendResult::unavailable;
    // Twelve entries pass the threshold of 10, and the last ones would each ask for another upload
    // if the first had not set the latch.
    for (int i = 0; i < 12; ++i)
        service->logLaunch(time.nowUtc());
    settle();
    EXPECT_EQ(sends().count(ClientLogSendReason::threshold), 1);
    EXPECT_TRUE(coordinator->isThresholdLatched());
    for (int i = 0; i < 5; ++i)
        service->logLaunch(time.nowUtc());
    settle();
    EXPECT_EQ(sends().count(ClientLogSendReason::threshold), 1);
    // A return to the foreground clears the latch and uploads.
    coordinator->onLifecycleChanged(AppLifecycleState::paused);
    coordinator->onLifecycleChanged(AppLifecycleState::resumed);
    settle();
    EXPECT_EQ(sends().count(ClientLogSendReason::foreground), 1);
    // One entry is enough, since the buffer still holds the earlier 17 and is therefore above 10.
    service->logLaunch(time.nowUtc());
    settle();
    EXPECT_EQ(sends().count(ClientLogSendReason::threshold), 2);
    // A new threshold clears the latch too.
    config.publish(configWithLogs(logsWith(true, 300, 50)));
    EXPECT_FALSE(coordinator->isThresholdLatched());
    EXPECT_EQ(coordinator->threshold(), 50);
}

TEST_F(ClientLogDeliveryTest, ForegroundNeedsABackgroundPhaseFirst)
{
    coordinator->start();
    config.publish(configWithLogs(logsWith(true)));
    settle();
    coordinator->onLifecycleChanged(AppLifecycleState::resumed);
    // Inactive does not count as background, so the resume after it uploads nothing. Hidden does
    // count, but for one resume only: the second in a row finds no new background phase.
    coordinator->onLifecycleChanged(AppLifecycleState::inactive);
    coordinator->onLifecycleChanged(AppLifecycleState::resumed);
    settle();
    EXPECT_EQ(sends().count(ClientLogSendReason::foreground), 0);
    coordinator->onLifecycleChanged(AppLifecycleState::hidden);
    coordinator->onLifecycleChanged(AppLifecycleState::resumed);
    coordinator->onLifecycleChanged(AppLifecycleState::resumed);
    settle();
    EXPECT_EQ(sends().count(ClientLogSendReason::foreground), 1);
}

class FixedDeviceInfo final : public platform::DeviceInfo {
public:
    QFuture<platform::DeviceDescription> read() override
    {
        return QtFuture::makeReadyFuture(
            platform::DeviceDescription{QStringLiteral("ThinkPad X1"), QStringLiteral("Debian GNU/Linux 12")});
    }
};

// The links are public and read on each call, so a test can change the network between two reads
// of the same service.
class FixedConnectivity final : public platform::Connectivity {
public:
    QFuture<QList<platform::ConnectivityResult>> checkConnectivity() override
    {
        return QtFuture::makeReadyFuture(links);
    }
    QList<platform::ConnectivityResult> links;
};

TEST(ClientLogAppInfoServiceTest, InformationOfEveryBatch)
{
    using platform::ConnectivityResult;
    auto connectivity = std::make_shared<FixedConnectivity>();
    // Captured by reference below, so assigning a new text changes what the next read() sees. It
    // is declared before the service and therefore outlives it.
    QString build = QStringLiteral("42");
    ClientLogAppInfoService service(
        std::make_shared<FixedDeviceInfo>(), connectivity,
        [&build] {
            return PackageInfo{QStringLiteral("2.1"), build};
        },
        [] { return QStringLiteral("de-DE"); });
    // Wifi wins even when ethernet is listed first. Ethernet alone is reported as other, and so is
    // an empty list; only an explicit none gives none.
    const std::pair<QList<ConnectivityResult>, ClientLogNetwork> cases[] = {
        {{ConnectivityResult::ethernet, ConnectivityResult::wifi}, ClientLogNetwork::wifi},
        {{ConnectivityResult::mobile}, ClientLogNetwork::cellular},
        {{ConnectivityResult::none}, ClientLogNetwork::none},
        {{ConnectivityResult::ethernet}, ClientLogNetwork::other},
        {{}, ClientLogNetwork::other},
    };
    for (const auto &[links, network] : cases) {
        connectivity->links = links;
        const std::optional<ClientLogAppInfo> info = runSync(service.read());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->network, network);
        EXPECT_EQ(info->platform, ClientLogPlatform::linuxOS);
        EXPECT_EQ(info->build, 42);
        EXPECT_EQ(info->version, QStringLiteral("2.1"));
        EXPECT_EQ(info->model, QStringLiteral("ThinkPad X1"));
        EXPECT_EQ(info->os, QStringLiteral("Debian GNU/Linux 12"));
        EXPECT_EQ(info->locale, QStringLiteral("de-DE"));
    }
    // The build must be digits only. A trailing letter, an empty text, a sign, a leading space, a
    // hexadecimal prefix or a decimal point makes read() return nothing at all, not a partial
    // result.
    for (const char *bad : {"12a", "", "-1", " 12", "0x10", "1.5"}) {
        build = QString::fromLatin1(bad);
        EXPECT_FALSE(runSync(service.read())) << bad;
    }
    // Without device and connectivity sources the information is still delivered, with model and
    // network left empty. Build "0" is the lowest accepted number, next to the rejected "-1".
    ClientLogAppInfoService bare(nullptr, nullptr, [] {
        return PackageInfo{QStringLiteral("2.1"), QStringLiteral("0")};
    });
    const auto info = runSync(bare.read());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->model);
    EXPECT_FALSE(info->network);
}

} // namespace
} // namespace orlix::test
