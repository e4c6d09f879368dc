/*
 * Drives the VPN engine and folds its reports into the observable status, display values and
 * events. A connect passes from actionConnectVpn() through runAttempt() to attemptBody(), which
 * checks network and backend; connectVpn() and connectSingbox() then obtain a configuration, ask
 * permission and start the engine. disconnect() cancels a running attempt by raising
 * disconnectGeneration_, which the attempt compares with its own copy between steps.
 * faultGeneration_ likewise tells a failing start that the engine has already reported a fault.
 * Engine callbacks can change the status while a coroutine is suspended, so it is read again after
 * waits.
 */
#include "app/services/vpn_connection/vpn_connection_service.h"

#include "app/l10n/app_localizations.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/services/vpn_connection/vpn_fault_classifier.h"
#include "app/services/vpn_engine/create_vpn_engine.h"
#include "app/services/vpn_trace/vpn_connection_trace.h"
#include "app/services/vpn_trace/vpn_error_type.h"
#include "app/services/vpn_trace/vpn_permission_error_classifier.h"
#include "platform/api/connectivity.h"
#include "shared/async/spawn.h"
#include "shared/events/app_event_bus.h"
#include "shared/json/json.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "shared/state/action_guard.h"

#include <QCoroFuture>

namespace orlix {

// Coroutines here never build closures with owning captures or braced
// aggregates inside a co_await expression: g++ 12 destroys such temporaries
// twice. They are named in a statement of their own first.

namespace {

const QString kName = QStringLiteral("VpnConnectionService");

} // namespace

// The state of one connect call, owned by the frame of actionConnectVpn(). The later stages hold
// it by reference, so it must live until runAttempt() has finished. The two flags record how far
// the attempt got, and finishCancelled() undoes just that much.
struct VpnConnectionService::Attempt {
    Attempt(qint64 id, AppEventBus &bus, const Clock &clock, quint64 generation)
        : trace(id, bus, clock), disconnectGeneration(generation)
    {
    }

    VpnConnectionTrace trace;
    quint64 disconnectGeneration;
    bool sessionStarted = false; // the backend handed out a session
    bool engineReached = false;  // the engine was asked to start
};

VpnConnectionService::VpnConnectionService(AppEventBus &bus, std::function<void(const ServerModel &)> saveLastConnected,
                                           std::function<void(bool)> onVpnStateChanged,
                                           QBindable<ServerModel> selectedServer, VpnConnectionUseCases useCases,
                                           VpnConnectionEnvironment environment)
    : bus_(bus), saveLastConnected_(std::move(saveLastConnected)), onVpnStateChanged_(std::move(onVpnStateChanged)),
      selectedServer_(std::move(selectedServer)), useCases_(std::move(useCases)), environment_(std::move(environment)),
      scheduler_(environment_.engine.scheduler ? *environment_.engine.scheduler : Scheduler::system()),
      clock_(environment_.engine.clock ? *environment_.engine.clock : Clock::system())
{
    // The callbacks capture a plain this, so the service must keep its address once built and the
    // engine must not call back after it is gone.
    engine_ = createVpnEngine(
        bus_, [this](const QString &alert) { handleFault(alert); },
        [this](const QString &line) { handleLogChanged(line); },
        [this](const QList<VpnOutboundOption> &options) { handleOutboundOptionsChanged(options); },
        [this](const VpnTraffic &snapshot) { handleStatusChanged(snapshot); }, environment_.engine);
}

VpnConnectionService::~VpnConnectionService() = default;

// --- initialisation -------------------------------------------------------

QCoro::Task<> VpnConnectionService::initialize()
{
    // While this flag is up, engine reports still update the properties, but they neither reach
    // onVpnStateChanged_, nor count as a dropped tunnel, nor wipe the stored session info. One
    // notification with the final status follows below.
    isInitializing_ = true;
    std::exception_ptr failure;
    try {
        auto initializing = engine_->initialize();
        co_await std::move(initializing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Lowered on success and failure alike, before the rethrow; left up, it would silence status
    // notifications from then on.
    isInitializing_ = false;
    if (failure)
        std::rethrow_exception(failure);
    isInitialized_ = true;
    if (onVpnStateChanged_)
        onVpnStateChanged_(vpnStatus() != VPNStatus::disconnected);
    // A tunnel found up at start-up gets its country and address from what persistSessionInfo()
    // stored earlier.
    if (vpnStatus() == VPNStatus::connected)
        co_await restoreSessionInfo();
}

// --- the connect road -----------------------------------------------------

QCoro::Task<> VpnConnectionService::actionConnectVpn(bool automatic, qint64 countryId, OnError onError, qint64 serverId)
{
    // The attempt is wrapped in a started and a finished event with the same id. A failure is
    // parked until the finished event is out and only then rethrown, so listeners can pair the two
    // whatever the outcome.
    const qint64 attemptId = ++connectAttemptId_;
    auto attempt = std::make_unique<Attempt>(attemptId, bus_, clock_, disconnectGeneration_);
    const quint64 generation = attempt->disconnectGeneration;
    // Gives the trace the same test as throwIfCancelled(). The generation is captured by value, so
    // the closure does not depend on where the attempt is stored.
    attempt->trace.setCancellation([this, generation] { return disconnectGeneration_ != generation; });
    const qint64 startedAt = clock_.nowMs();

    VpnAppEvent started;
    started.type = VpnEventType::connectStarted;
    started.attemptId = attemptId;
    // Ids below 1 name no concrete server: the automatic one is -1 and an unset one is 0. The
    // event then leaves the id out.
    if (serverId >= 1)
        started.serverId = serverId;
    started.autoServer = automatic;
    emitEvent(started);

    std::exception_ptr failure;
    try {
        auto running = runAttempt(*attempt, automatic, countryId, std::move(onError), serverId);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }

    // Success needs both a normal return and a connected status. Otherwise the generation decides:
    // a disconnect in the meantime makes it "cancelled", anything else "failed". An attempt that
    // stopped for lack of internet throws nothing and still counts as failed.
    const bool sameGeneration = disconnectGeneration_ == generation;
    QString result;
    if (!failure && vpnStatus() == VPNStatus::connected)
        result = QStringLiteral("success");
    else
        result = sameGeneration ? QStringLiteral("failed") : QStringLiteral("cancelled");
    VpnAppEvent finished;
    finished.type = VpnEventType::connectFinished;
    finished.attemptId = attemptId;
    finished.status = vpnStatusName(vpnStatus());
    finished.durationMs = clock_.nowMs() - startedAt;
    finished.result = result;
    finished.failed = result == QLatin1String("failed");
    emitEvent(finished);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> VpnConnectionService::runAttempt(Attempt &attempt, bool automatic, qint64 countryId, OnError onError,
                                               qint64 serverId)
{
    // A cancelled attempt ends here and is no error for the caller. The flag carries the fact out
    // of the handler because C++ forbids co_await inside a catch block, and the clean-up has to be
    // awaited.
    bool cancelled = false;
    try {
        auto body = attemptBody(attempt, automatic, countryId, std::move(onError), serverId);
        co_await std::move(body);
    } catch (const VpnAttemptCancelled &) {
        cancelled = true;
    }
    if (cancelled)
        co_await finishCancelled(attempt);
}

void VpnConnectionService::throwIfCancelled(const Attempt &attempt) const
{
    // Suppose the attempt began at generation 4. One disconnect makes the counter 5, and the next
    // check throws, even if that disconnect has already finished.
    if (disconnectGeneration_ != attempt.disconnectGeneration)
        throw VpnAttemptCancelled();
}

QCoro::Task<> VpnConnectionService::attemptBody(Attempt &attempt, bool automatic, qint64 countryId, OnError onError,
                                                qint64 serverId)
{
    auto check = [this] { return hasNetworkConnection(); };
    VpnStageOptions<bool> online;
    // isSuccess tells the trace how to judge a stage that returned normally; here an answer of
    // false marks the stage as failed although nothing was thrown.
    online.isSuccess = [](const bool &connected) { return std::optional<bool>(connected); };
    auto checking = attempt.trace.run<bool>(VpnConnectionStage::networkCheck, std::move(check), std::move(online));
    const bool connected = co_await std::move(checking);
    // Checked before the answer is used. After a disconnect during the wait, a new status or a
    // no-internet message would come from an attempt that has already been given up.
    throwIfCancelled(attempt);
    if (!connected) {
        setStatus(VPNStatus::disconnected);
        showSnackBar(TextKey::errorNoInternetMessage);
        co_return;
    }

    setStatus(VPNStatus::connecting);

    // After a refused permission, the clean-up may still be erasing session info and telling the
    // backend to disconnect. Opening a new session before that is done could let the late call
    // close it.
    if (permissionCleanup_) {
        const PermissionCleanup cleanup = *permissionCleanup_;
        co_await cleanup.done;
        // A further refusal may have put a new clean-up in place during the wait, so only the one
        // that was awaited is removed.
        if (permissionCleanup_ && permissionCleanup_->id == cleanup.id)
            permissionCleanup_.reset();
        throwIfCancelled(attempt);
    }

    auto askHealth = [this, &attempt] { return healthcheck(attempt.trace); };
    VpnStageOptions<std::optional<bool>> answered;
    // What counts is that an answer came at all: false lets the attempt go on just as true does,
    // while an empty result ends it as disconnected.
    answered.isSuccess = [](const std::optional<bool> &value) { return std::optional<bool>(value.has_value()); };
    auto checkingHealth = attempt.trace.run<std::optional<bool>>(VpnConnectionStage::healthcheck, std::move(askHealth),
                                                                 std::move(answered));
    const std::optional<bool> healthy = co_await std::move(checkingHealth);
    throwIfCancelled(attempt);
    if (!healthy) {
        setStatus(VPNStatus::disconnected);
        co_return;
    }

    auto connecting = connectVpn(attempt, automatic, countryId, std::move(onError), serverId);
    co_await std::move(connecting);
}

QCoro::Task<std::optional<bool>> VpnConnectionService::healthcheck(VpnConnectionTrace &trace)
{
    std::function<QCoro::Task<RemoteResult<bool>>()> request = [this, &trace] { return healthcheckCall(trace); };
    // The callback does nothing, so a failed health check shows itself to attemptBody() only as an
    // empty result.
    OnError ignore = [](const RemoteException &) {};
    auto handling = environment_.requestHandler->handle<bool>(std::move(request), std::move(ignore), true);
    co_return co_await std::move(handling);
}

QCoro::Task<RemoteResult<bool>> VpnConnectionService::healthcheckCall(VpnConnectionTrace &trace)
{
    auto calling = useCases_.fetchHealthcheck->execute(Json::object());
    RemoteResult<bool> result = co_await std::move(calling);
    // The caller above gets only an optional back, so the remote error is put on the trace here,
    // where it is still at hand.
    if (!result)
        trace.setRemoteError(result.error());
    co_return result;
}

QCoro::Task<> VpnConnectionService::connectVpn(Attempt &attempt, bool automatic, qint64 countryId, OnError onError,
                                               qint64 serverId)
{
    // handleStatusChanged() copies country and address from this configuration. Dropping the old
    // one first keeps a report that arrives during the request from showing the previous server.
    currentConfig_.reset();
    environment_.requestHandler->clearBlockingErrorShown();

    // onError is taken by reference and moved away when the closure runs, so this stage can be run
    // only once.
    auto start = [this, &attempt, automatic, countryId, &onError, serverId] {
        return networkStart(attempt.trace, automatic, countryId, std::move(onError), serverId);
    };
    VpnStageOptions<std::optional<VpnConfigModel>> answered;
    answered.isSuccess = [](const std::optional<VpnConfigModel> &model) {
        return std::optional<bool>(model.has_value());
    };
    auto starting = attempt.trace.run<std::optional<VpnConfigModel>>(VpnConnectionStage::networkStart, std::move(start),
                                                                     std::move(answered));
    const std::optional<VpnConfigModel> model = co_await std::move(starting);
    // Noted before the cancel check. If the check threw first, finishCancelled() would not know of
    // the session and it would stay open at the backend.
    if (model)
        attempt.sessionStarted = true;
    throwIfCancelled(attempt);
    if (!model) {
        // Also covers an empty result for which the error callback did not run. Setting the same
        // status twice sends no second notification.
        setStatus(VPNStatus::error);
        co_return;
    }
    {
        ActionGuard action;
        currentConfig_ = *model;
    }

    auto engaging = connectSingbox(attempt, *model);
    co_await std::move(engaging);

    // connectSingbox() returns normally after a refusal or a failed start too, so the status is
    // what tells whether the tunnel came up. Only then are the display values set and stored for
    // restoreSessionInfo().
    if (vpnStatus() == VPNStatus::connected) {
        {
            ActionGuard action;
            connectCountry_ = model->countryCode;
            connectIpServer_ = model->ip;
            connectCountryId_ = model->countryId;
            connectVpnServerId_ = model->vpnServerId;
        }
        co_await persistSessionInfo(model->countryCode, model->ip);
    }
}

QCoro::Task<std::optional<VpnConfigModel>> VpnConnectionService::networkStart(VpnConnectionTrace &trace, bool automatic,
                                                                              qint64 countryId, OnError onError,
                                                                              qint64 serverId)
{
    std::function<QCoro::Task<RemoteResult<VpnConfigModel>>()> request = [this, &trace, automatic, countryId,
                                                                          serverId] {
        return networkStartCall(trace, automatic, countryId, serverId);
    };
    OnError failed = [this, onError = std::move(onError)](const RemoteException &failure) {
        // Set before the caller's callback runs, so that the callback already sees the error
        // status.
        setStatus(VPNStatus::error);
        if (onError)
            onError(failure);
    };
    auto handling = environment_.requestHandler->handle<VpnConfigModel>(std::move(request), std::move(failed));
    co_return co_await std::move(handling);
}

QCoro::Task<RemoteResult<VpnConfigModel>>
VpnConnectionService::networkStartCall(VpnConnectionTrace &trace, bool automatic, qint64 countryId, qint64 serverId)
{
    auto calling = useCases_.setVpnConfig->execute(automatic, countryId, serverId);
    RemoteResult<VpnConfigModel> result = co_await std::move(calling);
    if (!result)
        trace.setRemoteError(result.error());
    co_return result;
}

QCoro::Task<> VpnConnectionService::connectSingbox(Attempt &attempt, VpnConfigModel model)
{
    // Tested before the permission step, so the user is not asked to approve a configuration that
    // has no address to start from.
    if (model.subUrl.isEmpty()) {
        setStatus(VPNStatus::error);
        showSnackBar(TextKey::vpnConfigInvalid);
        co_return;
    }
    // Taken before the permission request and the start, so that a fault reported during either
    // can be recognised in handleConnectionFailure().
    const quint64 faultGeneration = faultGeneration_;

    auto ask = [this, &attempt, faultGeneration] { return requestVpnPermission(faultGeneration, attempt.trace); };
    VpnStageOptions<VpnPermissionResult> judged;
    judged.isSuccess = [](const VpnPermissionResult &result) {
        return std::optional<bool>(result == VpnPermissionResult::granted);
    };
    judged.failureKind = [](const VpnPermissionResult &result) { return failureKindOf(result); };
    auto asking =
        attempt.trace.run<VpnPermissionResult>(VpnConnectionStage::vpnPermission, std::move(ask), std::move(judged));
    const VpnPermissionResult permission = co_await std::move(asking);
    throwIfCancelled(attempt);

    // A refusal is dealt with here. For failed, requestVpnPermission() has already set the status,
    // logged the error and taken care of the message, so there is nothing to add.
    switch (permission) {
    case VpnPermissionResult::granted:
        break;
    case VpnPermissionResult::denied:
        handlePermissionDenied();
        co_return;
    case VpnPermissionResult::failed:
        co_return;
    }

    // Raised before the start and not after it, because a start that is interrupted halfway has to
    // be stopped by finishCancelled() as well.
    attempt.engineReached = true;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        auto starting = engine_->start(model.countryCode, model.subUrl, attempt.trace);
        co_await std::move(starting);
    } catch (const VpnAttemptCancelled &) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // A start that failed because the user cancelled it is no failure to show.
    if (cancelled || attempt.trace.isCancelled())
        throw VpnAttemptCancelled();
    if (failure) {
        auto handling = handleConnectionFailure(failure, stackTraceOf(failure), faultGeneration);
        co_await std::move(handling);
        co_return;
    }
    // Reached only if the start returned normally and the trace reports no cancellation, so a
    // disconnect during the start is not overwritten with connected.
    setStatus(VPNStatus::connected);
}

QCoro::Task<VpnPermissionResult> VpnConnectionService::requestVpnPermission(quint64 faultGeneration,
                                                                            VpnConnectionTrace &trace)
{
    std::exception_ptr failure;
    bool granted = false;
    try {
        auto asking = engine_->requestPermission();
        granted = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return granted ? VpnPermissionResult::granted : VpnPermissionResult::denied;

    const std::optional<StackTrace> stack = stackTraceOf(failure);
    // The stage returns a plain enum value, so the exception behind it is handed to the trace
    // separately.
    trace.setCaughtError(failure, stack);
    // An expected device error is treated like the user's own refusal and ends as disconnected
    // with the refusal message. Any other exception becomes a connection failure with the error
    // status.
    if (VpnPermissionErrorClassifier::isExpectedDeviceError(failure)) {
        Log::e(QStringLiteral("VPN permission was not granted by the device"), kName,
               ErrorObject::fromException(failure), stack, false);
        co_return VpnPermissionResult::denied;
    }
    auto handling = handleConnectionFailure(failure, stack, faultGeneration);
    co_await std::move(handling);
    co_return VpnPermissionResult::failed;
}

// A cancelled attempt leaves nothing running: an engine it asked to start is
// stopped, a backend session it opened is closed, and its own "connecting"
// does not outlive it.
QCoro::Task<> VpnConnectionService::finishCancelled(Attempt &attempt)
{
    // Keeps a late engine report from copying the cancelled server's country and address into the
    // display values.
    currentConfig_.reset();
    if (attempt.engineReached) {
        // Not a dropped tunnel: counted like a disconnect so no such event goes out.
        ++disconnectsInFlight_;
        std::exception_ptr failure;
        try {
            auto stopping = engine_->stop();
            co_await std::move(stopping);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs even if stop() threw, since the exception was parked. A count left too high would
        // hide every later dropped tunnel.
        --disconnectsInFlight_;
        if (failure)
            recordError(failure, stackTraceOf(failure));
    }
    // Spawned and not awaited, so the cancelled connect can finish without waiting for the
    // backend; a refusal by the backend is only logged.
    if (attempt.sessionStarted)
        spawn(closeBackendSession(), QStringLiteral("closing the session of a cancelled connect"));
    // The engine's own "stopped" may still be on its way; the status does not
    // wait for it, so it cannot pass for a dropped tunnel either.
    if (vpnStatus() == VPNStatus::connecting || (attempt.engineReached && vpnStatus() == VPNStatus::connected))
        setStatus(VPNStatus::disconnected);
}

QCoro::Task<> VpnConnectionService::closeBackendSession()
{
    auto stopping = useCases_.setVpnDisconnect->execute();
    const RemoteResult<bool> result = co_await std::move(stopping);
    if (!result)
        Log::w(QStringLiteral("The backend session of a cancelled connect stays open: %1")
                   .arg(remoteExceptionKindName(result.error().kind())),
               kName);
}

void VpnConnectionService::setStatus(VPNStatus status)
{
    const VPNStatus old = vpnStatus();
    {
        ActionGuard action;
        vpnStatus_ = status;
    }
    // Only a real change is passed on, and none during initialisation, where initialize() sends
    // the one notification itself. The callback hears true for every status but disconnected, so
    // connecting, disconnecting and error count as well.
    if (isInitialized_ && !isInitializing_ && status != old && onVpnStateChanged_)
        onVpnStateChanged_(status != VPNStatus::disconnected);
}

void VpnConnectionService::handlePermissionDenied()
{
    currentConfig_.reset();
    clearVpnDisplayInfo();
    setStatus(VPNStatus::disconnected);
    SharedPromise<void> done;
    // The future is stored before the work is spawned, so a connect that follows at once finds it
    // in attemptBody() and waits. The increasing id tells successive clean-ups apart.
    permissionCleanup_ = PermissionCleanup{++permissionCleanups_, done.future()};
    spawn(permissionCleanupWork(done), QStringLiteral("VPN permission clean-up"));
    // On this desktop the permission is an administrator's approval asked for
    // at connect time; there is no setting to change.
    showSnackBar(TextKey::vpnPermissionRefused);
}

QCoro::Task<> VpnConnectionService::permissionCleanupWork(SharedPromise<void> done)
{
    std::exception_ptr failure;
    try {
        co_await clearSessionInfo();
        auto stopping = useCases_.setVpnDisconnect->execute();
        co_await std::move(stopping);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        recordError(failure, stackTraceOf(failure));
    // Settled after a failed clean-up too. attemptBody() awaits this promise, and if it stayed
    // open the next connect would never get past it.
    done.setValue();
}

QCoro::Task<> VpnConnectionService::handleConnectionFailure(std::exception_ptr error, std::optional<StackTrace> stack,
                                                            quint64 faultGeneration)
{
    setStatus(VPNStatus::error);
    recordError(error, stack);
    // The pause leaves time for the engine's own fault report to arrive. If the count was 2 before
    // the start and handleFault() has raised it to 3, the test below fails and only the fault's
    // message is shown.
    co_await scheduler_.delay(kFailureMessageDelay);
    if (faultGeneration_ == faultGeneration) {
        const VpnFaultText message = VpnFaultClassifier::connectionErrorText(error);
        showSnackBar(message.key, message.argument);
    }
}

QCoro::Task<bool> VpnConnectionService::hasNetworkConnection()
{
    // Without a connectivity source, or when the check itself throws, the answer is yes, so a
    // broken check cannot block a connect. It is no only when the check worked and listed no
    // usable link; an empty list is such a case.
    if (!environment_.connectivity)
        co_return true;
    try {
        const QList<platform::ConnectivityResult> links = co_await environment_.connectivity->checkConnectivity();
        for (const platform::ConnectivityResult link : links) {
            if (link != platform::ConnectivityResult::none)
                co_return true;
        }
        co_return false;
    } catch (...) {
        co_return true;
    }
}

// --- disconnecting --------------------------------------------------------

QCoro::Task<bool> VpnConnectionService::disconnectRequest(bool preserveDisplayInfo)
{
    if (preserveDisplayInfo)
        co_return co_await disconnectPreservingDisplayInfo(false);
    co_return co_await disconnect(false, false);
}

QCoro::Task<bool> VpnConnectionService::disconnectForReconnect()
{
    co_return co_await disconnectPreservingDisplayInfo(true);
}

QCoro::Task<bool> VpnConnectionService::disconnectPreservingDisplayInfo(bool reconnect)
{
    // The flag speaks to handleStatusChanged(), which sees the engine's stopped report but not the
    // arguments of this call. The argument passed to disconnect() covers the other place that
    // clears the values, performDisconnect().
    preserveDisplayInfo_ = true;
    std::exception_ptr failure;
    bool notified = false;
    try {
        notified = co_await disconnect(true, reconnect);
    } catch (...) {
        failure = std::current_exception();
    }
    // Lowered before a failure is rethrown; otherwise later disconnects would keep their display
    // values too.
    preserveDisplayInfo_ = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return notified;
}

QCoro::Task<bool> VpnConnectionService::disconnect(bool preserveDisplayInfo, bool reconnect)
{
    // Raised before anything is awaited, so a running connect gives up at its next check.
    ++disconnectGeneration_;
    // Keeps handleStatusChanged() from taking this stop for a dropped tunnel. It is a count
    // because finishCancelled() may overlap with it: with both running it is 2, and the first to
    // finish leaves 1, which still suppresses the event.
    ++disconnectsInFlight_;
    const qint64 startedAt = clock_.nowMs();
    VpnAppEvent started;
    started.type = VpnEventType::disconnectStarted;
    started.reconnect = reconnect;
    emitEvent(started);

    std::exception_ptr failure;
    bool notified = false;
    try {
        notified = co_await performDisconnect(preserveDisplayInfo);
    } catch (...) {
        failure = std::current_exception();
    }
    --disconnectsInFlight_;

    VpnAppEvent finished;
    finished.type = VpnEventType::disconnectFinished;
    finished.status = vpnStatusName(vpnStatus());
    finished.durationMs = clock_.nowMs() - startedAt;
    // Filled in only when the tunnel really went down. After a failed stop the backend was not
    // asked, so the field stays unset instead of saying false.
    if (!failure && vpnStatus() == VPNStatus::disconnected)
        finished.backendNotified = notified;
    finished.reconnect = reconnect;
    // A failed engine stop does not throw out of performDisconnect() but leaves the error status,
    // so both signs are tested.
    finished.failed = failure || vpnStatus() == VPNStatus::error;
    emitEvent(finished);
    if (failure)
        std::rethrow_exception(failure);
    co_return notified;
}

QCoro::Task<bool> VpnConnectionService::performDisconnect(bool preserveDisplayInfo)
{
    setStatus(VPNStatus::disconnecting);
    std::exception_ptr failure;
    try {
        auto stopping = engine_->stop();
        co_await std::move(stopping);
    } catch (...) {
        failure = std::current_exception();
    }
    // When the stop fails, the tunnel may still be up. The display values and stored session info
    // are therefore kept and the backend is not told.
    if (failure) {
        recordError(failure, stackTraceOf(failure));
        setStatus(VPNStatus::error);
        showSnackBar(TextKey::vpnDisconnectFailed);
        co_return false;
    }
    if (!preserveDisplayInfo) {
        clearVpnDisplayInfo();
        co_await clearSessionInfo();
    }
    setStatus(VPNStatus::disconnected);
    // By now the local side is down. The result says only whether the backend confirmed it, so
    // being offline gives false although the disconnect itself worked.
    if (!co_await hasNetworkConnection())
        co_return false;
    auto stopping = useCases_.setVpnDisconnect->execute();
    const RemoteResult<bool> told = co_await std::move(stopping);
    co_return told.has_value();
}

QCoro::Task<> VpnConnectionService::clearDisconnectedSessionInfo()
{
    // In any other status the values may belong to a tunnel in use or in the making. This clears
    // what a disconnect with preserved display info left behind.
    if (vpnStatus() != VPNStatus::disconnected)
        co_return;
    clearVpnDisplayInfo();
    co_await clearSessionInfo();
}

QCoro::Task<> VpnConnectionService::refreshState()
{
    co_await engine_->refreshState();
}

QCoro::Task<> VpnConnectionService::selectOutboundOption(QString tag)
{
    co_await engine_->selectOutboundOption(std::move(tag));
}

QCoro::Task<> VpnConnectionService::refreshOutboundPing()
{
    co_await engine_->refreshOutboundPing();
}

// --- what the engine reports ----------------------------------------------

void VpnConnectionService::handleStatusChanged(const VpnTraffic &snapshot)
{
    // Read before the update, since the notification and the dropped-tunnel test below compare it
    // with the new status.
    const VPNStatus old = vpnStatus();
    {
        ActionGuard action;
        traffic_ = snapshot;
        if (snapshot.status == VpnTraffic::connecting) {
            // A late connecting report must not undo a disconnect that is under way.
            if (old != VPNStatus::disconnecting)
                vpnStatus_ = VPNStatus::connecting;
        } else if (snapshot.status == VpnTraffic::connected) {
            // Country and address are filled in as soon as the engine reports the tunnel up;
            // connectVpn() adds the ids once the start has returned.
            if (currentConfig_) {
                connectCountry_ = currentConfig_->countryCode;
                connectIpServer_ = currentConfig_->ip;
            }
            vpnStatus_ = VPNStatus::connected;
            const ServerModel selected = selectedServer_.value();
            // Only a concrete server is remembered. The automatic one has id -1 and the empty one
            // 0, so neither replaces the last connected server.
            if (selected.id > 0 && saveLastConnected_)
                saveLastConnected_(selected);
            // Connected without a configuration means that no current connect supplied these
            // values, so a missing one is looked up in storage. It is spawned because this
            // callback is no coroutine and cannot wait.
            if (!currentConfig_ && (connectIpServer_.value().isEmpty() || connectCountry_.value().isEmpty()))
                spawn(restoreSessionInfo(), QStringLiteral("restoring the VPN session info"));
        } else if (snapshot.status == VpnTraffic::disconnected) {
            // During a connect, a disconnected report leaves the status alone, and the attempt
            // settles its own ending. The display values are still cleared unless they are being
            // preserved.
            if (old != VPNStatus::connecting)
                vpnStatus_ = VPNStatus::disconnected;
            if (!preserveDisplayInfo_) {
                clearVpnDisplayInfo();
                if (!isInitializing_)
                    spawn(clearSessionInfo(), QStringLiteral("clearing the VPN session info"));
            }
        }
    }
    const VPNStatus now = vpnStatus();
    if (isInitialized_ && !isInitializing_ && now != old && onVpnStateChanged_)
        onVpnStateChanged_(now != VPNStatus::disconnected);
    // A dropped tunnel is a step from connected to disconnected that nobody asked for. A step from
    // error to disconnected sends no such event.
    if (!isInitializing_ && disconnectsInFlight_ == 0 && old == VPNStatus::connected &&
        now == VPNStatus::disconnected) {
        VpnAppEvent dropped;
        dropped.type = VpnEventType::disconnected;
        emitEvent(dropped);
    }
}

void VpnConnectionService::handleOutboundOptionsChanged(const QList<VpnOutboundOption> &options)
{
    ActionGuard action;
    outboundOptions_ = options;
}

void VpnConnectionService::handleFault(const QString &alert)
{
    if (VpnFaultClassifier::isHarmless(alert)) {
        handleLogChanged(QStringLiteral("sing-box (ignored): ") + alert);
        return;
    }
    handleLogChanged(QStringLiteral("sing-box fault: ") + alert);
    // Read before the status turns to error below, because it decides both whether the event is
    // sent and which message is chosen.
    const bool wasConnected = vpnStatus() == VPNStatus::connected;
    if (wasConnected) {
        VpnAppEvent fault;
        fault.type = VpnEventType::connectionFault;
        fault.failed = true;
        emitEvent(fault);
    }
    // Tells a start that is failing at the same time that the user gets this message, so it holds
    // back its own.
    ++faultGeneration_;
    setStatus(VPNStatus::error);
    showSnackBar(VpnFaultClassifier::faultErrorMessage(alert, wasConnected));
}

// Engine lines always reach the developer log, whatever the log switch says.
void VpnConnectionService::handleLogChanged(const QString &line)
{
    LogEntry entry;
    entry.time = clock_.nowUtc().toLocalTime();
    entry.level = LogLevel::info;
    entry.message = line;
    entry.name = QStringLiteral("singbox");
    LogBuffer::instance().add(std::move(entry));
}

// --- display and session info ---------------------------------------------

void VpnConnectionService::clearVpnDisplayInfo()
{
    // Clears only what is shown now; the stored copies are the business of clearSessionInfo(), and
    // the traffic snapshot is left alone.
    ActionGuard action;
    connectCountry_ = QString();
    connectIpServer_ = QString();
    connectCountryId_ = 0;
    connectVpnServerId_ = 0;
    outboundOptions_ = QList<VpnOutboundOption>();
}

QCoro::Task<> VpnConnectionService::clearSessionInfo()
{
    // Clearing means overwriting with empty strings, which restoreSessionInfo() treats as nothing
    // stored.
    co_await persistSessionInfo(QString(), QString());
}

QCoro::Task<> VpnConnectionService::persistSessionInfo(QString countryCode, QString address)
{
    auto savingAddress = useCases_.saveSpParam->execute(QString::fromLatin1(kLastConnectIpKey), address);
    co_await std::move(savingAddress);
    auto savingCountry = useCases_.saveSpParam->execute(QString::fromLatin1(kLastConnectCountryKey), countryCode);
    co_await std::move(savingCountry);
}

QCoro::Task<> VpnConnectionService::restoreSessionInfo()
{
    auto readingAddress = useCases_.fetchSpParam->execute(QString::fromLatin1(kLastConnectIpKey));
    const QString address = co_await std::move(readingAddress);
    auto readingCountry = useCases_.fetchSpParam->execute(QString::fromLatin1(kLastConnectCountryKey));
    const QString countryCode = co_await std::move(readingCountry);
    if (address.isEmpty() && countryCode.isEmpty())
        co_return;
    ActionGuard action;
    // Each value is applied on its own, so a stored address without a country fills the address
    // and leaves the shown country as it is.
    if (!address.isEmpty())
        connectIpServer_ = address;
    if (!countryCode.isEmpty())
        connectCountry_ = countryCode;
}

void VpnConnectionService::showSnackBar(TextKey key, const QString &argument)
{
    // The message is dropped without an error when there is no navigation or no text for it, so
    // callers set the status themselves and do not rely on the snack bar.
    if (!environment_.navigation || !environment_.texts)
        return;
    const std::optional<QString> text = environment_.texts->text(key, argument);
    if (!text)
        return;
    environment_.navigation->showSnackBar(*text);
}

void VpnConnectionService::recordError(const std::exception_ptr &error, const std::optional<StackTrace> &stack)
{
    // An exception without a stack of its own gets one captured here, which then points to the
    // place of logging and not to the origin of the failure.
    Log::e(QStringLiteral("VPN operation failed"), kName, ErrorObject::fromException(error),
           stack ? stack : std::optional<StackTrace>(StackTrace::capture()));
}

void VpnConnectionService::emitEvent(const VpnAppEvent &event)
{
    bus_.emit(event);
}

} // namespace orlix
