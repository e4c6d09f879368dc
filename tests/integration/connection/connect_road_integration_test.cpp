// The whole connect road against the devbackend program and the simulated
// engine: the connection service with its real request handler, the VPN
// backend chain as the wiring makes it (token and diagnostics interceptors
// included) over HTTP on 127.0.0.1, the real engine adapter, and virtual time
// for every wait of the road and the engine.
#include "unit/app/services/vpn_connection/connection_harness.h"

#include "integration/connection/devbackend_session.h"

#include "app/services/client_logs/app_http_diagnostic_sink.h"
#include "app/services/vpn_settings/vpn_settings_service.h"
#include "data/client/rest/backend_clients.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/user_repository_impl.h"
#include "data/repositories/vpn_repository_impl.h"
#include "data/source/remote/vpn/vpn_api_service.h"
#include "data/source/remote/vpn/vpn_remote_data_source.h"

#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using platform::SimulatedEngineScenario;
using test::Pending;
using test::processEvents;
using test::runSync;
using test::waitUntil;

// The .invalid ending is reserved and never resolves, so this account can belong to nobody; SetUp
// hands both values to the session helper.
const QString kUser = QStringLiteral("road@orlixvpn.invalid");
const QString kPassword = QStringLiteral("test-only password");

// The engine channel with one method held back: the call reaches the engine
// only when the test lets it through.
class HeldChannel final : public platform::EngineChannel {
public:
    explicit HeldChannel(std::shared_ptr<platform::SimulatedEngineHost> host) : host_(std::move(host)) {}

    // A held call gets a future that stays unfinished; the real engine call is stored and made
    // only in letThrough. Other methods go straight to the host.
    QFuture<QVariant> invoke(const QString &method, const QVariant &arguments) override
    {
        // With held empty, its default, no named method matches and nothing is held back.
        if (method != held)
            return host_->invoke(method, arguments);
        waiting = true;
        // QPromise can only be moved, while std::function needs a copyable callable, so the lambda
        // shares the promise through a pointer.
        auto promise = std::make_shared<QPromise<QVariant>>();
        promise->start();
        // The method and arguments are captured by value, since the references end with this call.
        // There is one slot: a second held call would replace the first, whose promise would then
        // be destroyed unfinished and its future cancelled.
        pending_ = [this, promise, method, arguments] {
            QFuture<QVariant> answer = host_->invoke(method, arguments);
            // This blocks the test thread, so a held method must be one whose answer does not wait
            // for virtual time that the same thread has to advance.
            answer.waitForFinished();
            try {
                promise->addResult(answer.result());
            } catch (...) {
                // result() rethrows what the engine reported; passing it on lets the service see
                // the same failure as on a direct call.
                promise->setException(std::current_exception());
            }
            promise->finish();
        };
        return promise->future();
    }
    QMetaObject::Connection listen(platform::EngineStream stream, QObject *context,
                                   std::function<void(const QVariant &)> listener) override
    {
        // Streams are never held: engine events keep flowing while a method waits.
        return host_->listen(stream, context, std::move(listener));
    }
    void letThrough()
    {
        // The name is cleared before the stored call runs, so a repeated call of the same method
        // is no longer held.
        held.clear();
        waiting = false;
        // The slot is emptied before the call runs, so a second letThrough, or one with nothing
        // held, does nothing.
        if (auto run = std::exchange(pending_, {}))
            run();
    }

    // Exact method name to hold; set it before the call is made, on the channel of the current
    // makeRoad.
    QString held;
    bool waiting = false;

private:
    std::shared_ptr<platform::SimulatedEngineHost> host_;
    std::function<void()> pending_;
};

// The VPN backend chain's sessions with one operation held back, and
// optionally the subscription address swapped for one whose answer the test
// releases.
class HeldRepository final : public test::BaseVpnRepository {
public:
    explicit HeldRepository(std::shared_ptr<VPNRepository> real) : real_(std::move(real)) {}

    QCoro::Task<RemoteResult<bool>> fetchHealthcheck(Json query) override
    {
        // The wait comes before the real call, so the backend hears nothing of a held operation
        // until it is released.
        co_await gateFor(QStringLiteral("healthcheck"));
        co_return co_await real_->fetchHealthcheck(std::move(query));
    }
    QCoro::Task<RemoteResult<VpnConfigModel>> setVpnConfig(bool automatic, qint64 countryId, qint64 serverId) override
    {
        co_await gateFor(QStringLiteral("start"));
        RemoteResult<VpnConfigModel> answer = co_await real_->setVpnConfig(automatic, countryId, serverId);
        // Only a successful answer is altered: the backend has really opened its session, and only
        // the place the configuration is downloaded from changes.
        if (answer && !subscriptionOverride.isEmpty())
            answer->subUrl = subscriptionOverride;
        co_return answer;
    }
    QCoro::Task<RemoteResult<bool>> setVpnDisconnect() override
    {
        // Counted when asked, whatever the backend answers, so a test can tell that a stop was
        // attempted before its reply is in.
        ++stops;
        co_return co_await real_->setVpnDisconnect();
    }
    // Each hold gets a fresh promise, because one that has been fulfilled would let the next
    // operation straight through.
    void hold(const QString &operation)
    {
        held = operation;
        waiting = false;
        gate = SharedPromise<void>();
    }
    void letThrough()
    {
        // The name goes first: code resumed by the fulfilled gate may call the same operation
        // again and must find it open. The waiting flag stays true, so a caller that reuses the
        // repository resets it.
        held.clear();
        gate.setValue();
    }

    QString held;
    bool waiting = false;
    int stops = 0;
    QString subscriptionOverride;

private:
    // Returns the shared gate for the held operation and an already fulfilled future for others,
    // so callers can await it unconditionally.
    SharedFuture<void> gateFor(const QString &operation)
    {
        if (held == operation) {
            waiting = true;
            return gate.future();
        }
        SharedPromise<void> open;
        open.setValue();
        return open.future();
    }
    std::shared_ptr<VPNRepository> real_;
    SharedPromise<void> gate;
};

// A subscription address whose download waits until the test answers it.
class HeldSubscription {
public:
    HeldSubscription()
    {
        // Moving the responder out of the handler keeps the request open without a reply; the
        // download then hangs until answer() writes one.
        server_.route(QStringLiteral("/held"), [this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            responder_ = std::make_shared<QHttpServerResponder>(std::move(responder));
        });
        // Port 0 lets the system pick a free port, and listen returns the one chosen, which url()
        // needs.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/held").arg(port_); }
    bool asked() const { return responder_ != nullptr; }
    // Does nothing when no request came, so it can be called whatever stage was tested. Afterwards
    // asked() is false again.
    void answer()
    {
        if (responder_)
            responder_->write(test::kEngineConfig, "application/json", QHttpServerResponder::StatusCode::Ok);
        responder_.reset();
    }

private:
    QHttpServer server_;
    quint16 port_ = 0;
    std::shared_ptr<QHttpServerResponder> responder_;
};

// Joins the harness's simulated parts to a real backend process. SetUp makes what lasts for the
// whole test (backend, session, repository, settings); makeRoad must then be called before
// connecting, and may be called again for a fresh engine and service on the same backend.
class ConnectRoadIntegrationTest : public test::ConnectionHarness {
protected:
    void SetUp() override
    {
        ConnectionHarness::SetUp();
        ASSERT_TRUE(dir.isValid());
        auto session = test::openDevBackendSession(backendProcess, kUser, kPassword,
                                                   dir.filePath(QStringLiteral("prefs.json")), network, time);
        ASSERT_TRUE(session);
        preferences = session->preferences;
        auth = session->auth;
        BackendClientDependencies deps = session->deps;
        // The sink is set on a copy of the session's dependencies. It reports the VPN chain's HTTP
        // calls to sharedBus, where the listener below collects their names.
        deps.diagnosticSink = std::make_shared<AppHttpDiagnosticSink>(sharedBus);
        vpn =
            std::make_shared<HeldRepository>(std::make_shared<VPNRepositoryImpl>(std::make_shared<VPNRemoteDataSource>(
                std::make_shared<VPNApiService>(std::make_shared<VPNAppServerApiClient>(deps)))));
        settings = std::make_unique<VpnSettingsService>(
            VpnSettingsUseCases::over(std::make_shared<UserRepositoryImpl>(nullptr, preferences)));
        sharedBus->listen(&httpContext, [this](const AppEvent &event) {
            if (event.http())
                httpCalls << event.http()->name;
        });
    }

    void TearDown() override
    {
        // The service goes first, while the backend, the repository and the harness it works with
        // still exist; processEvents then lets work it left queued run out.
        service.reset();
        processEvents();
        backendProcess.kill();
        // Waiting after the kill makes sure the process has ended before its QProcess is
        // destroyed.
        backendProcess.waitForFinished(5000);
        ConnectionHarness::TearDown();
    }

    // Builds a new engine, channel and service around the existing repository and settings. Hold
    // settings on an earlier channel are lost, so set them after this call.
    void makeRoad(SimulatedEngineScenario scenario = {})
    {
        host = std::make_shared<platform::SimulatedEngineHost>(std::move(scenario), hostTimers);
        channel = std::make_shared<HeldChannel>(host);
        auto builder = vpnServices({vpn, nullptr, auth}, channel, navigation);
        service = builder.makeConnectionService(
            *sharedBus, [this](const ServerModel &server) { settings->saveLastConnected(server); },
            [this](bool up) { stateCalls << up; }, settings->bindableSelectedServer());
        handler = builder.requestHandler;
        runSync(service->initialize());
        // The same server and country that connectRoad asks for: 102 in country 1.
        ServerModel chosen;
        chosen.id = 102;
        chosen.countryId = 1;
        settings->selectServer(chosen);
        // Drops what initialising and selecting reported, so the logs start with the connect
        // attempt.
        stateCalls.clear();
        road.clear();
    }

    // Real time for HTTP, virtual time for the road's and the engine's waits.
    void driveRoad(const std::function<bool()> &done, std::chrono::milliseconds budget = 5s)
    {
        // Each round allows up to 5 ms of real time, then moves the virtual clock by 50 ms. The
        // default 5 s budget is thus at most 100 rounds, about half a real second. Running out is
        // not an error here: callers check the condition themselves.
        for (auto spent = 0ms; !done() && spent < budget; spent += 50ms) {
            waitUntil(done, 5ms);
            // Leaving before the clock moves keeps a timeout from firing after the awaited state
            // is already reached.
            if (done())
                break;
            test::advance(time, 50ms, 50ms);
        }
        processEvents();
    }
    Pending<void> connectRoad() { return Pending<void>(service->actionConnectVpn(false, 1, {}, 102)); }
    bool finishedAttempt() const
    {
        for (const auto &event : road.vpnEvents())
            if (event.type == VpnEventType::connectFinished)
                return true;
        return false;
    }
    // Turns the attempt's events into lines that can be compared in order, such as "start
    // config_check" and "finish config_check error". Event types not named here are left out.
    QStringList roadLog() const
    {
        QStringList log;
        for (const auto &event : road.vpnEvents()) {
            if (event.type == VpnEventType::stageStarted)
                log << "start " + *event.stage;
            else if (event.type == VpnEventType::stageFinished)
                log << "finish " + *event.stage + " " + *event.result;
            else if (event.type == VpnEventType::connectFinished)
                log << "connectFinished " + *event.status + " " + *event.result;
            else if (event.type == VpnEventType::connectStarted)
                log << "connectStarted";
        }
        return log;
    }
    QList<VpnAppEvent> roadEvents(VpnEventType type) const
    {
        QList<VpnAppEvent> out;
        for (const auto &event : road.vpnEvents())
            if (event.type == type)
                out << event;
        return out;
    }
    // Connects and checks that the tunnel is up.
    void connectFully()
    {
        const Pending<void> attempt = connectRoad();
        driveRoad([&] { return attempt.done(); });
        ASSERT_TRUE(attempt.done());
        attempt.value();
        ASSERT_EQ(service->vpnStatus(), VPNStatus::connected);
    }

    QTemporaryDir dir;
    QProcess backendProcess;
    QNetworkAccessManager network;
    std::shared_ptr<AppEventBus> sharedBus = std::make_shared<AppEventBus>();
    // Declared after sharedBus because its initialiser dereferences it.
    test::BusRecorder road{*sharedBus};
    QObject httpContext;
    QStringList httpCalls;
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<HeldRepository> vpn;
    std::unique_ptr<VpnSettingsService> settings;
    std::shared_ptr<HeldChannel> channel;
};

// The order is part of the tests: the expected log is built from it, and the cancel test takes
// everything after the current index as a later stage.
const QStringList kStages{"network_check",   "healthcheck",  "network_start",  "vpn_permission",
                          "config_download", "config_check", "engine_connect", "service_started"};

TEST_F(ConnectRoadIntegrationTest, ConnectsThroughEveryStageAndDisconnectsWithTheBackend)
{
    makeRoad();
    connectFully();

    // One opening line, a start and a finish for each of the 8 stages, and one closing line: 18
    // entries, with nothing between or out of order.
    QStringList expected{"connectStarted"};
    for (const QString &stage : kStages)
        expected << "start " + stage << "finish " + stage + " success";
    expected << "connectFinished connected success";
    EXPECT_EQ(roadLog(), expected);

    EXPECT_EQ(service->connectCountry().value(), "DE");
    EXPECT_EQ(service->connectIpServer().value(), "203.0.113.12");
    EXPECT_EQ(service->connectVpnServerId().value(), 102);
    EXPECT_EQ(preferences->fetchSpParam("vpn_last_connect_ip"), "203.0.113.12");
    EXPECT_EQ(preferences->fetchSpParam("vpn_last_connect_country"), "DE");
    EXPECT_EQ(settings->lastConnectedServer().value().id, 102);
    // A second repository over the same preferences must find the server too, so it was stored and
    // not just kept by the settings object.
    EXPECT_EQ(UserRepositoryImpl(nullptr, preferences).getLastConnectedServer()->id, 102);
    EXPECT_FALSE(service->outboundOptionsObs().value().isEmpty());
    EXPECT_TRUE(httpCalls.contains("GET /api/system/status"));
    EXPECT_TRUE(httpCalls.contains("POST /api/network/start"));
    // The subscription download is recorded under a fixed label instead of its address.
    EXPECT_TRUE(httpCalls.contains("GET [vpn_config]"));

    road.clear();
    Pending<bool> disconnect(service->disconnectRequest());
    driveRoad([&] { return disconnect.done(); }, 10s);
    ASSERT_TRUE(disconnect.done());
    EXPECT_TRUE(disconnect.value());
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(host->serviceState(), 0);
    const VpnAppEvent finished = roadEvents(VpnEventType::disconnectFinished).first();
    EXPECT_EQ(finished.status, "disconnected");
    EXPECT_EQ(finished.backendNotified, true);
    EXPECT_FALSE(finished.failed);
    // This event reports a tunnel that went down unasked, so a requested disconnect must not raise
    // it.
    EXPECT_TRUE(roadEvents(VpnEventType::disconnected).isEmpty());
    EXPECT_EQ(preferences->fetchSpParam("vpn_last_connect_ip"), "");
    EXPECT_TRUE(httpCalls.contains("POST /api/network/stop"));

    // A second stop finds no session: the backend's "not connected" counts as told.
    const RemoteResult<bool> again = runSync(SetVpnDisconnectUseCase(vpn).execute(), 10s);
    // The repository alone returns an error for this answer, as the cancel test relies on; the use
    // case turns it into true.
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again);
}

// A disconnect during any stage cancels the attempt there: no later stage
// starts and nothing stays up, neither the engine nor the backend session.
TEST_F(ConnectRoadIntegrationTest, ADisconnectCancelsTheAttemptInEveryStage)
{
    for (qsizetype index = 0; index < kStages.size(); ++index) {
        const QString stage = kStages.at(index);
        SCOPED_TRACE(stage.toStdString());
        HeldSubscription subscription;
        // Reset in every round, so only the config_download round is sent to the held address and
        // later ones use the backend's own.
        vpn->subscriptionOverride = stage == "config_download" ? subscription.url() : QString();
        makeRoad();

        // Becomes true once the attempt is inside the stage under test; each branch arranges the
        // hold that keeps it there and the matching sign.
        std::function<bool()> inStage;
        if (stage == "network_check") {
            connectivity->hold = true;
            inStage = [&] { return !connectivity->held.empty(); };
        } else if (stage == "healthcheck" || stage == "network_start") {
            vpn->hold(stage == "healthcheck" ? "healthcheck" : "start");
            inStage = [&] { return vpn->waiting; };
        } else if (stage == "config_download") {
            inStage = [&] { return subscription.asked(); };
        } else if (stage == "service_started") {
            // Nothing is held for this last stage: the disconnect is asked for as soon as its
            // start event is seen.
            inStage = [&] {
                for (const auto &event : road.vpnEvents())
                    if (event.type == VpnEventType::stageStarted && event.stage == stage)
                        return true;
                return false;
            };
        } else {
            // The final choice covers engine_connect. A stage added to kStages without its own
            // branch would also end up holding "connect".
            channel->held = stage == "vpn_permission" ? "requestVPNPermission"
                            : stage == "config_check" ? "checkConfig"
                                                      : "connect";
            inStage = [&] { return channel->waiting; };
        }

        Pending<void> attempt = connectRoad();
        driveRoad(inStage);
        ASSERT_TRUE(inStage());
        Pending<bool> disconnect(service->disconnectRequest());
        driveRoad([&] { return disconnect.done(); }, 10s);
        // The holds are released only after the disconnect has been driven, so the late answers
        // reach an attempt that is already cancelled and must not carry it into the next stage.
        connectivity->release();
        // Only rounds that called hold have a gate to fulfil; the other releases are harmless when
        // nothing waits.
        if (vpn->waiting || !vpn->held.isEmpty())
            vpn->letThrough();
        subscription.answer();
        channel->letThrough();
        driveRoad([&] { return attempt.done(); }, 10s);
        ASSERT_TRUE(attempt.done());
        attempt.value();
        // Left true, this would make the next round fulfil the same gate a second time.
        vpn->waiting = false;

        const QStringList log = roadLog();
        EXPECT_EQ(log.last(), "connectFinished disconnected cancelled") << log.join(" | ").toStdString();
        // For network_start, index 2, this checks indexes 3 to 7: vpn_permission up to
        // service_started.
        for (qsizetype later = index + 1; later < kStages.size(); ++later)
            EXPECT_FALSE(log.contains("start " + kStages.at(later))) << kStages.at(later).toStdString();
        // The condition is never met, so the full virtual second passes in 20 steps and a delayed
        // restart or event would show in the checks below.
        driveRoad([] { return false; }, 1s);
        EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
        EXPECT_EQ(host->serviceState(), 0);
        EXPECT_TRUE(roadEvents(VpnEventType::disconnected).isEmpty());
        EXPECT_TRUE(navigation->snackBars.isEmpty()) << navigation->snackBars.join("|").toStdString();

        // No session was left open on the backend.
        const RemoteResult<bool> stop = runSync(vpn->setVpnDisconnect(), 10s);
        // The repository is asked directly because the use case would hide the difference: success
        // here would mean that a session was still open.
        ASSERT_FALSE(stop);
        EXPECT_TRUE(SetVpnDisconnectUseCase::isNotConnectedAnswer(stop.error()));
        // Destroyed while this round's subscription server still exists, since that goes at the
        // end of the loop body.
        service.reset();
        processEvents();
    }
}

TEST_F(ConnectRoadIntegrationTest, ARefusedPermissionLeavesNothingOpen)
{
    SimulatedEngineScenario refusing;
    refusing.permission = SimulatedEngineScenario::Permission::denied;
    makeRoad(refusing);
    const Pending<void> attempt = connectRoad();
    // The attempt's end alone is not enough: the stop to the backend may still be on its way.
    driveRoad([&] { return attempt.done() && vpn->stops > 0; });
    ASSERT_TRUE(attempt.done());
    EXPECT_EQ(roadLog().last(), "connectFinished disconnected failed");
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnPermissionRefused)});
    // The repository counts the stop when it is called, but its HTTP record appears later, so this
    // waits in real time.
    waitUntil([&] { return httpCalls.contains("POST /api/network/stop"); });
    EXPECT_TRUE(httpCalls.contains("POST /api/network/stop"));
    EXPECT_FALSE(host->calledMethods().contains("connect"));
}

TEST_F(ConnectRoadIntegrationTest, ARejectedConfigurationFailsTheStartWithItsMessage)
{
    SimulatedEngineScenario rejecting;
    rejecting.configRejection = QStringLiteral("decode config: json: unknown outbound type");
    makeRoad(rejecting);
    const Pending<void> attempt = connectRoad();
    driveRoad([&] { return attempt.done(); });
    ASSERT_TRUE(attempt.done());
    const auto check = road.finished("config_check");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->result, "error");
    EXPECT_EQ(check->errorType, "PlatformException");
    // No finish event for the next stage: the rejected configuration never got as far as a
    // completed engine connect.
    EXPECT_FALSE(road.finished("engine_connect"));
    EXPECT_EQ(roadLog().last(), "connectFinished error failed");
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnConfigInvalid)});
    EXPECT_EQ(vpn->stops, 0); // a failed start leaves the backend session open
}

TEST_F(ConnectRoadIntegrationTest, AnEngineAlertWhileConnectedIsAFault)
{
    makeRoad();
    connectFully();
    road.clear();
    // A transport error of this kind is logged as ignored and must leave the connection up; the
    // next alert, a failed outbound, must not.
    host->emitAlert(QStringLiteral("rpc error: code = Unavailable desc = transport closing"));
    processEvents();
    EXPECT_EQ(service->vpnStatus(), VPNStatus::connected);

    host->emitAlert(QStringLiteral("outbound de-1: dial tcp: i/o failure"));
    processEvents();
    EXPECT_EQ(service->vpnStatus(), VPNStatus::error);
    // The log was cleared before both alerts, so a size of one also shows that the ignored alert
    // raised no fault.
    ASSERT_EQ(roadEvents(VpnEventType::connectionFault).size(), 1);
    EXPECT_TRUE(roadEvents(VpnEventType::connectionFault).first().failed);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnConnectionInterrupted)});
    QStringList engineLines;
    for (const LogEntry &entry : LogBuffer::instance().snapshot(QStringLiteral("singbox")))
        engineLines << entry.message;
    EXPECT_TRUE(engineLines.contains("sing-box (ignored): rpc error: code = Unavailable desc = transport closing"));
    // The log buffer is shared by the process, so the exact count relies on this alert text being
    // used nowhere else in these tests.
    EXPECT_EQ(engineLines.count("sing-box fault: outbound de-1: dial tcp: i/o failure"), 2);
}

TEST_F(ConnectRoadIntegrationTest, ATunnelThatDropsIsReportedAndForgotten)
{
    makeRoad();
    connectFully();
    road.clear();
    // Connecting reports states too; after clearing, the single false below must come from the
    // drop.
    stateCalls.clear();
    host->dropTunnel();
    processEvents();
    // Four more virtual steps, enough to reveal a second report of the same drop.
    driveRoad([] { return false; }, 200ms);
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(roadEvents(VpnEventType::disconnected).size(), 1);
    EXPECT_EQ(stateCalls, QList<bool>{false});
    EXPECT_EQ(service->connectIpServer().value(), "");
    EXPECT_TRUE(service->outboundOptionsObs().value().isEmpty());
    EXPECT_EQ(preferences->fetchSpParam("vpn_last_connect_ip"), "");
}

} // namespace
} // namespace orlix
