/*
 * Drives whole connection attempts and disconnects through the connection service, over a fake
 * backend, fake connectivity, a simulated engine and virtual time. A test scripts the fakes,
 * builds the service with makeService, then either runs an attempt to its end with connect() or
 * keeps it pending to step in halfway. The outcome is read from the recorded events, the service's
 * status, the backend's calls and the messages shown. The engine's scenario is handed to
 * makeService, while the backend and connectivity can be changed between attempts.
 */
#include "connection_harness.h"

#include "app/l10n/app_localizations.h"

namespace orlix {
namespace {

using namespace std::chrono_literals;
using platform::SimulatedEngineScenario;
using test::Pending;
using test::processEvents;
using test::remoteFailure;
using test::runSync;

// The order counts, because the attempt's log is compared entry by entry. The backend session is
// opened at network_start, before the permission is asked, so a later refusal has a session to
// close.
const QStringList kAllStages{"network_check",   "healthcheck",  "network_start",  "vpn_permission",
                             "config_download", "config_check", "engine_connect", "service_started"};

// Puts the finish of a stage directly before the start of the next, so stages that overlapped
// would fail the comparison.
QStringList successfulStages(const QStringList &stages)
{
    QStringList log;
    for (const QString &stage : stages)
        log << "start " + stage << "finish " + stage + " success";
    return log;
}

class ConnectRoadTest : public test::ConnectionHarness {};

TEST_F(ConnectRoadTest, ASuccessfulAttemptRunsEveryStageInOrder)
{
    // Initialising leaves no trace in the log: makeService clears the recorder afterwards, so the
    // attempt's first entry is connectStarted.
    makeService();
    const Pending<void> attempt = connect();
    ASSERT_TRUE(attempt.done());
    attempt.value();

    EXPECT_EQ(attemptLog(), QStringList{"connectStarted"} + successfulStages(kAllStages) +
                                QStringList{"connectFinished connected success"});
    const VpnAppEvent started = eventsOf(VpnEventType::connectStarted).first();
    EXPECT_EQ(started.attemptId, 1);
    EXPECT_EQ(started.serverId, 101);
    EXPECT_EQ(started.autoServer, false);
    EXPECT_FALSE(eventsOf(VpnEventType::connectFinished).first().failed);

    EXPECT_EQ(service->vpnStatus(), VPNStatus::connected);
    EXPECT_EQ(service->connectCountry().value(), "DE");
    EXPECT_EQ(service->connectIpServer().value(), "203.0.113.11");
    EXPECT_EQ(service->connectCountryId().value(), 1);
    EXPECT_EQ(service->connectVpnServerId().value(), 101);
    // These stored values are what initialisation reads back when it finds a tunnel already
    // running.
    EXPECT_EQ(session->values.value("vpn_last_connect_ip"), "203.0.113.11");
    EXPECT_EQ(session->values.value("vpn_last_connect_country"), "DE");
    // connecting, then connected: each a change with the tunnel not down.
    EXPECT_EQ(stateCalls, (QList<bool>{true, true}));
    EXPECT_TRUE(savedLastConnected.contains(101));
    // The three numbers are the automatic flag (false is written as 0), the country and the
    // server. The list also shows that no "stop" was sent.
    EXPECT_EQ(backend->calls, (QStringList{"healthcheck", "start 0 1 101"}));
    EXPECT_TRUE(navigation->snackBars.isEmpty());
}

TEST_F(ConnectRoadTest, WithoutConnectivityNothingReachesTheBackend)
{
    connectivity->links = {platform::ConnectivityResult::none};
    makeService();
    connect();
    // The failed stage is the last one logged, and the attempt ends as disconnected rather than in
    // the error status.
    EXPECT_EQ(attemptLog(), (QStringList{"connectStarted", "start network_check", "finish network_check failed",
                                         "connectFinished disconnected failed"}));
    EXPECT_TRUE(eventsOf(VpnEventType::connectFinished).first().failed);
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::errorNoInternetMessage)});
    EXPECT_TRUE(backend->calls.isEmpty());
}

TEST_F(ConnectRoadTest, AFailingConnectivityCheckCountsAsConnected)
{
    // Here the question itself fails instead of answering "none". A broken connectivity service
    // must not keep anyone from connecting.
    connectivity->fails = true;
    makeService();
    connect();
    EXPECT_EQ(service->vpnStatus(), VPNStatus::connected);
}

TEST_F(ConnectRoadTest, AnUnhealthyBackendEndsTheAttemptQuietly)
{
    backend->healthcheck = std::unexpected(remoteFailure(RemoteExceptionKind::serverUndefined, 503));
    makeService();
    connect();
    const auto finished = recorder.finished("healthcheck");
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, "failed");
    EXPECT_EQ(finished->errorKind, "serverUndefined");
    EXPECT_EQ(finished->httpStatus, 503);
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    // The failure is visible in the events alone, with its kind and status code; the person is
    // told nothing.
    EXPECT_TRUE(navigation->snackBars.isEmpty());
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
    EXPECT_EQ(backend->count("start"), 0);
}

TEST_F(ConnectRoadTest, ABlockingDialogKeepsTheHealthcheckFromTheBackend)
{
    makeService();
    // This kind of failure opens a blocking dialog, which stays open for the rest of the test.
    backend->healthcheck = std::unexpected(remoteFailure(RemoteExceptionKind::noInternet));
    connect();
    ASSERT_TRUE(handler->blockingErrorShown());
    backend->calls.clear();
    // The backend would now answer well, so the open dialog is the one thing left that can fail
    // the second healthcheck.
    backend->healthcheck = true;
    connect();
    EXPECT_EQ(recorder.finished("healthcheck")->result, "failed");
    EXPECT_TRUE(backend->calls.isEmpty());
}

TEST_F(ConnectRoadTest, TheAutomaticServerAndNoServerGoWithoutAServerId)
{
    makeService();
    // 0 stands for no server chosen and -1 for the automatic one. Both are reported without a
    // server id, and the automatic flag tells them apart.
    for (const qint64 serverId : {0, -1}) {
        recorder.clear();
        connect(serverId < 0, 1, serverId);
        const VpnAppEvent started = eventsOf(VpnEventType::connectStarted).first();
        EXPECT_EQ(started.serverId, std::nullopt);
        EXPECT_EQ(started.autoServer, serverId < 0);
        // The tunnel has to be down again before the next round starts its own attempt.
        const Pending<bool> disconnect(service->disconnectRequest());
        drive(disconnect, 10s);
        ASSERT_TRUE(disconnect.done());
    }
}

TEST_F(ConnectRoadTest, AnAnswerWithoutSubscriptionAddressIsInvalid)
{
    VpnConfigModel model = *backend->start;
    // The rest of the answer stays valid, so the missing address alone has to be noticed, and
    // before the permission is asked.
    model.subUrl.clear();
    backend->start = model;
    makeService();
    connect();
    EXPECT_EQ(service->vpnStatus(), VPNStatus::error);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnConfigInvalid)});
    EXPECT_FALSE(recorder.finished("vpn_permission"));
    EXPECT_EQ(eventsOf(VpnEventType::connectFinished).first().result, "failed");
}

TEST_F(ConnectRoadTest, ASessionStartRefusedByTheBackendGoesToTheCaller)
{
    backend->start = std::unexpected(remoteFailure(RemoteExceptionKind::serverDefined, 402));
    QList<RemoteExceptionKind> seen;
    // Has to be set before connect(), which passes it on to the attempt.
    onError = [&](const RemoteException &failure) { seen << failure.kind(); };
    makeService();
    connect();
    EXPECT_EQ(seen, QList<RemoteExceptionKind>{RemoteExceptionKind::serverDefined});
    EXPECT_EQ(service->vpnStatus(), VPNStatus::error);
    EXPECT_EQ(recorder.finished("network_start")->httpStatus, 402);
}

TEST_F(ConnectRoadTest, ARefusedPermissionCleansUpBeforeTheNextAttempt)
{
    SimulatedEngineScenario refusing;
    refusing.permission = SimulatedEngineScenario::Permission::denied;
    makeService(refusing);
    // An address left from an earlier connection; the clean-up must blank it, not just skip
    // writing a new one.
    session->values.insert("vpn_last_connect_ip", "198.51.100.1");
    // Holds the answer to "stop" open. The first attempt still ends, so it does not wait for the
    // clean-up it started.
    backend->holdOn("stop");
    connect();
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnPermissionRefused)});
    const auto permission = recorder.finished("vpn_permission");
    EXPECT_EQ(permission->result, "failed");
    EXPECT_EQ(permission->errorKind, "permission_denied");
    EXPECT_EQ(session->values.value("vpn_last_connect_ip"), "");
    EXPECT_EQ(backend->count("stop"), 1);

    // The second attempt waits after its network check for "/network/stop".
    recorder.clear();
    // Called directly because connect() would go on to advance the virtual time.
    Pending<void> second(service->actionConnectVpn(false, 1, {}, 101));
    processEvents();
    // The one healthcheck is from the first attempt, since clearing the recorder leaves the
    // backend's calls alone. The second attempt has not got that far.
    EXPECT_EQ(backend->count("healthcheck"), 1);
    EXPECT_FALSE(second.done());
    backend->openGate();
    drive(second);
    EXPECT_TRUE(second.done());
    EXPECT_EQ(backend->count("healthcheck"), 2);
}

TEST_F(ConnectRoadTest, APermissionRefusedByTheDeviceIsDeniedWithoutAReport)
{
    SimulatedEngineScenario failing;
    // The request fails with an exception instead of a plain refusal. The error kind is the same,
    // and only the error type shows the difference.
    failing.permission = SimulatedEngineScenario::Permission::error;
    makeService(failing);
    connect();
    EXPECT_EQ(recorder.finished("vpn_permission")->errorKind, "permission_denied");
    EXPECT_EQ(recorder.finished("vpn_permission")->errorType, "PlatformException");
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
}

TEST_F(ConnectRoadTest, AFailedEngineStartShowsItsMessageLaterUnlessAnAlertCameFirst)
{
    SimulatedEngineScenario hanging;
    hanging.connect = SimulatedEngineScenario::Connect::hang;
    makeService(hanging);
    Pending<void> attempt(service->actionConnectVpn(false, 1, {}, 101));
    // Stops as soon as the stage has finished, before the delayed message is due. Driving the
    // attempt further could miss the moment when nothing is shown yet.
    driveUntil([&] { return recorder.finished("engine_connect").has_value(); }, 46s);
    EXPECT_EQ(service->vpnStatus(), VPNStatus::error);
    EXPECT_EQ(recorder.finished("engine_connect")->errorType, "TimeoutException");
    EXPECT_TRUE(navigation->snackBars.isEmpty());
    test::advance(time, 300ms);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnConnectionTimeout)});
    EXPECT_EQ(eventsOf(VpnEventType::connectFinished).first().result, "failed");
    // The backend session stays open after a failed start.
    EXPECT_EQ(backend->count("stop"), 0);

    navigation->snackBars.clear();
    // Without this the stage finished by the first attempt would end the next wait at once.
    recorder.clear();
    Pending<void> again(service->actionConnectVpn(false, 1, {}, 101));
    driveUntil([&] { return recorder.finished("engine_connect").has_value(); }, 46s);
    // The alert arrives between the failed start and the delayed message. Its text is shown in
    // place of the timeout, and not in addition to it.
    host->emitAlert(QStringLiteral("start service: parse config failed"));
    test::advance(time, 300ms);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnConfigInvalid)});
}

// A disconnect during an attempt cancels it at the next stage boundary: no
// later stage runs and nothing is left running.
TEST_F(ConnectRoadTest, ADisconnectDuringTheSessionStartCancelsTheAttempt)
{
    makeService();
    // Keeps the attempt inside network_start, so that the disconnect falls in the middle of a
    // stage.
    backend->holdOn("start");
    Pending<void> attempt(service->actionConnectVpn(false, 1, {}, 101));
    processEvents();
    ASSERT_EQ(backend->count("start"), 1);
    const Pending<bool> disconnect(service->disconnectRequest());
    processEvents();
    // The disconnect is over while the backend still holds the start; it does not wait for the
    // attempt.
    ASSERT_TRUE(disconnect.done());
    backend->openGate();
    drive(attempt);
    ASSERT_TRUE(attempt.done());
    attempt.value();

    const VpnAppEvent finished = eventsOf(VpnEventType::connectFinished).first();
    EXPECT_EQ(finished.result, "cancelled");
    EXPECT_FALSE(finished.failed);
    EXPECT_FALSE(recorder.finished("vpn_permission"));
    EXPECT_FALSE(host->calledMethods().contains("connect"));
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    // The session the backend opened after the disconnect is closed again.
    EXPECT_EQ(backend->count("stop"), 2);
}

TEST_F(ConnectRoadTest, ADisconnectWhileTheEngineStartsStopsItAgain)
{
    makeService();
    Pending<void> attempt(service->actionConnectVpn(false, 1, {}, 101));
    // Two steps of 50 ms of virtual time: enough for the engine to be asked to connect, too little
    // for it to finish.
    drive(attempt, 100ms); // the engine is starting
    ASSERT_TRUE(host->calledMethods().contains("connect"));
    ASSERT_FALSE(attempt.done());
    Pending<bool> disconnect(service->disconnectRequest());
    drive(attempt, 10s);
    drive(disconnect, 10s);
    ASSERT_TRUE(attempt.done());
    EXPECT_EQ(eventsOf(VpnEventType::connectFinished).first().result, "cancelled");
    EXPECT_EQ(host->serviceState(), 0);
    EXPECT_EQ(service->vpnStatus(), VPNStatus::disconnected);
    // The tunnel was never up, so no loss of a connection is reported.
    EXPECT_TRUE(eventsOf(VpnEventType::disconnected).isEmpty());
    EXPECT_TRUE(navigation->snackBars.isEmpty());
}

TEST_F(ConnectRoadTest, InitialisationAdoptsARunningTunnelWithItsSessionInfo)
{
    SimulatedEngineScenario running;
    running.initialState = 2;
    session->values.insert("vpn_last_connect_ip", "203.0.113.50");
    session->values.insert("vpn_last_connect_country", "NL");
    // Initialised by hand below, because makeService would clear the state calls that this test
    // looks at.
    makeService(running, false);
    runSync(service->initialize());
    EXPECT_EQ(service->vpnStatus(), VPNStatus::connected);
    EXPECT_EQ(stateCalls, QList<bool>{true});
    EXPECT_EQ(service->connectIpServer().value(), "203.0.113.50");
    EXPECT_EQ(service->connectCountry().value(), "NL");
    EXPECT_TRUE(eventsOf(VpnEventType::disconnected).isEmpty());
}

TEST_F(ConnectRoadTest, ADisconnectWithoutConnectivityDoesNotTellTheBackend)
{
    makeService();
    connect();
    ASSERT_EQ(service->vpnStatus(), VPNStatus::connected);
    connectivity->links = {platform::ConnectivityResult::none};
    backend->calls.clear();
    recorder.clear();
    const Pending<bool> disconnect(service->disconnectRequest());
    drive(disconnect, 10s);
    ASSERT_TRUE(disconnect.done());
    // The answer is false although the tunnel is down, and the session info is cleared all the
    // same.
    EXPECT_FALSE(disconnect.value());
    EXPECT_TRUE(backend->calls.isEmpty());
    const VpnAppEvent finished = eventsOf(VpnEventType::disconnectFinished).first();
    EXPECT_EQ(finished.backendNotified, false);
    EXPECT_EQ(finished.status, "disconnected");
    EXPECT_EQ(service->connectIpServer().value(), "");
    EXPECT_EQ(session->values.value("vpn_last_connect_ip"), "");
}

TEST_F(ConnectRoadTest, AFailingEngineStopLeavesTheErrorAndTheDisplay)
{
    makeService();
    connect();
    ASSERT_EQ(service->vpnStatus(), VPNStatus::connected);
    // Starts from the running scenario so that nothing but the disconnect call changes, and is set
    // after connecting.
    SimulatedEngineScenario failingStop = host->scenario();
    failingStop.failingCalls = {QStringLiteral("disconnect")};
    host->setScenario(failingStop);
    recorder.clear();
    const Pending<bool> disconnect(service->disconnectRequest());
    drive(disconnect, 10s);
    ASSERT_TRUE(disconnect.done());
    EXPECT_EQ(service->vpnStatus(), VPNStatus::error);
    EXPECT_EQ(navigation->snackBars, QStringList{text(TextKey::vpnDisconnectFailed)});
    const VpnAppEvent finished = eventsOf(VpnEventType::disconnectFinished).first();
    EXPECT_EQ(finished.status, "error");
    EXPECT_TRUE(finished.failed);
    // No value means that the backend step was not reached, unlike the false reported when there
    // is no connectivity.
    EXPECT_EQ(finished.backendNotified, std::nullopt);
    // The engine did not confirm the stop, so the address stays on display and the backend session
    // stays open.
    EXPECT_EQ(service->connectIpServer().value(), "203.0.113.11");
    EXPECT_EQ(backend->count("stop"), 0);
}

TEST_F(ConnectRoadTest, SessionInfoIsClearedOnlyWhileDisconnected)
{
    makeService();
    connect();
    // Does nothing while the tunnel is up: neither the displayed nor the stored address may
    // change.
    runSync(service->clearDisconnectedSessionInfo());
    EXPECT_EQ(service->connectIpServer().value(), "203.0.113.11");
    EXPECT_EQ(session->values.value("vpn_last_connect_ip"), "203.0.113.11");
}

TEST_F(ConnectRoadTest, EngineSnapshotsWhileConnectingAndForTheAutomaticServer)
{
    selected = selectedServer(-1);
    makeService();
    Pending<void> attempt(service->actionConnectVpn(true, 0, {}, -1));
    // Runs pending events without moving the virtual time, which leaves the attempt in the
    // connecting status.
    processEvents();
    ASSERT_EQ(service->vpnStatus(), VPNStatus::connecting);
    host->emitState(0); // a stopped engine while connecting changes nothing
    processEvents();
    EXPECT_EQ(service->vpnStatus(), VPNStatus::connecting);
    drive(attempt);
    EXPECT_EQ(service->vpnStatus(), VPNStatus::connected);
    // A server picked automatically is not remembered as the last one connected, unlike server 101
    // in the successful attempt.
    EXPECT_TRUE(savedLastConnected.isEmpty());
}

} // namespace
} // namespace orlix
