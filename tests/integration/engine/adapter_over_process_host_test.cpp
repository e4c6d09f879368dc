#include "app/services/vpn_engine/create_vpn_engine.h"
#include "app/services/vpn_trace/vpn_connection_trace.h"
#include "integration/engine/fake_engine_knobs.h"
#include "platform/linux/engine/engine_process.h"
#include "platform/linux/engine/process_engine_host.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// The adapter unchanged over the process host and the fake engine, on real
// time: the road the application takes, with answers that arrive later.

namespace orlix {
namespace {

using namespace std::chrono_literals;

TEST(AdapterOverProcessHost, ConnectsAndStopsARealProcess)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::ProcessEngineHostOptions options;
    options.binaryPath = QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine");
    options.startProbeInterval = 50ms;
    auto host = std::make_shared<platform::ProcessEngineHost>(options);
    // The plugin's initialisation with folders of the test's own.
    host->initialize(QVariantMap{{"basePath", folder.filePath("b")}, {"workingPath", folder.filePath("b/working")}});

    const QJsonObject config{
        {"inbounds", QJsonArray{}},
        {"outbounds",
         QJsonArray{QJsonObject{{"type", "selector"}, {"tag", "proxy"}, {"outbounds", QJsonArray{"auto", "de"}}},
                    QJsonObject{{"type", "urltest"}, {"tag", "auto"}, {"outbounds", QJsonArray{"de"}}},
                    QJsonObject{{"type", "vless"}, {"tag", "de"}}}},
        {"$schema", test::fakeEngineKnobs(QJsonObject{{"traffic_interval_ms", 100}})}};
    test::SubscriptionServer server;
    server.answer(QStringLiteral("ok"), QJsonDocument(config).toJson());

    AppEventBus bus;
    test::BusRecorder recorder(bus);
    QStringList statuses;
    QList<QList<VpnOutboundOption>> optionLists;
    auto engine = createVpnEngine(
        bus, [](const QString &) {}, [](const QString &) {},
        [&](const QList<VpnOutboundOption> &options) { optionLists << options; },
        [&](const VpnTraffic &snapshot) { statuses << snapshot.status; }, VpnEngineEnvironment{host});

    VpnConnectionTrace trace(1, bus);
    test::runSync(engine->start(QStringLiteral("DE"), server.url(QStringLiteral("ok")), trace), 10s);
    EXPECT_EQ(recorder.finished(QStringLiteral("service_started"))->result, QStringLiteral("success"));
    ASSERT_TRUE(test::waitUntil([&] { return statuses.contains(VpnTraffic::connected); }));
    // The URL test run at the start measures the outbound.
    ASSERT_TRUE(test::waitUntil([&] {
        return !optionLists.isEmpty() && optionLists.last().size() == 2 && optionLists.last().at(1).delayMs > 0;
    }));
    EXPECT_TRUE(optionLists.last().first().isAuto);

    test::runSync(engine->stop(), 10s);
    // The engine's last traffic report may still be on its way when the stop
    // returns; what counts is that the reports end on disconnected.
    EXPECT_TRUE(test::waitUntil([&] { return statuses.last() == VpnTraffic::disconnected; }))
        << statuses.join(u' ').toStdString();
    EXPECT_TRUE(optionLists.last().isEmpty());
    EXPECT_EQ(host->enginePid(), 0);
}

// The engine's start outlasts the adapter's wait (remote rule sets, a slow
// TUN device): the adapter's time is virtual, so its 15 s pass while the
// fake still takes its 3 s. The engine is stopped after the failure, and
// nothing turns "connected" later.
TEST(AdapterOverProcessHost, AStartSlowerThanTheWaitIsStoppedAndNeverConnects)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::ProcessEngineHostOptions options;
    options.binaryPath = QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine");
    options.startProbeInterval = 50ms;
    options.stopGrace = 2s;
    auto host = std::make_shared<platform::ProcessEngineHost>(options);
    host->initialize(QVariantMap{{"basePath", folder.filePath("b")}, {"workingPath", folder.filePath("b/working")}});
    QVariantList states;
    QVariantList alerts;
    QObject context;
    host->listen(platform::EngineStream::state, &context, [&](const QVariant &state) { states << state; });
    host->listen(platform::EngineStream::alerts, &context, [&](const QVariant &alert) { alerts << alert; });

    const QJsonObject config{
        {"outbounds", QJsonArray{QJsonObject{{"type", "selector"}, {"tag", "proxy"}, {"outbounds", QJsonArray{"de"}}},
                                 QJsonObject{{"type", "vless"}, {"tag", "de"}}}},
        {"$schema", test::fakeEngineKnobs(QJsonObject{{"start_delay_ms", 3000}})}};
    test::SubscriptionServer server;
    server.answer(QStringLiteral("slow"), QJsonDocument(config).toJson());

    test::ManualTime time;
    AppEventBus bus;
    QStringList statuses;
    QStringList faults;
    auto engine = createVpnEngine(
        bus, [&](const QString &alert) { faults << alert; }, [](const QString &) {},
        [](const QList<VpnOutboundOption> &) {}, [&](const VpnTraffic &snapshot) { statuses << snapshot.status; },
        VpnEngineEnvironment{host, &time, &time});
    VpnConnectionTrace trace(1, bus, time);
    test::Pending<void> start(engine->start(QStringLiteral("DE"), server.url(QStringLiteral("slow")), trace));
    ASSERT_TRUE(test::waitUntil([&] { return host->enginePid() != 0 || start.done(); }, 10s));
    const qint64 pid = host->enginePid();
    ASSERT_NE(pid, 0) << start.errorText().toStdString();
    while (!start.done() && time.nowMs() < 1'700'000'000'000 + 25'000)
        test::advance(time, 500ms, 50ms);
    ASSERT_TRUE(start.done());
    EXPECT_EQ(start.errorText(), QStringLiteral("Сервис Sing-box не вышел в состояние started."));
    // Past the 3 s the engine would have taken to start.
    ASSERT_TRUE(test::waitUntil([&] { return host->enginePid() == 0; }, 5s));
    EXPECT_FALSE(test::waitUntil([&] { return states.contains(2); }, 3500ms));
    EXPECT_FALSE(statuses.contains(VpnTraffic::connected)) << statuses.join(u',').toStdString();
    EXPECT_EQ(states.last(), 0);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(faults.isEmpty());
    EXPECT_FALSE(platform::engine_process::isAlive(pid));
}

} // namespace
} // namespace orlix
