/*
 * Drives the sing-box service through the plugin channel and reports to the owner's callbacks. A
 * start runs through traced stages: download the configuration, check it, connect, then poll until
 * the service says started. State events, and the states read by initialize and refreshState, pass
 * through handleServiceState, which keeps the last status for traffic events to repeat. Groups
 * events supply the outbound options and the selector tag that selectOutboundOption and
 * refreshOutboundPing send back. start, requestPermission and refreshState initialise first; the
 * other calls rely on that having happened.
 */
#include "app/services/vpn_engine/singbox_vpn_engine.h"

#include "app/services/vpn_trace/vpn_connection_trace.h"
#include "app/services/vpn_trace/vpn_error_type.h"
#include "shared/async/spawn.h"
#include "shared/async/with_timeout.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/state_error.h"
#include "shared/log/log.h"

namespace orlix {

namespace {

const QString kName = QStringLiteral("SingboxVpnEngine");
const QString kConnectTimedOut = QStringLiteral("VPN connect timed out after 45s");
// connectWithTimeout recognises its own deadline by comparing this text with kConnectTimedOut, so
// the two must stay equal. It is built from the constant above and has to stay below it.
const std::string kConnectTimedOutText = kConnectTimedOut.toStdString();

// Coroutines here never pass temporaries inside a co_await expression: g++ 12
// destroys such a temporary twice. Tasks and arguments are named first.

} // namespace

// A missing scheduler or clock falls back to the system's, but the channel has no fallback:
// EnginePluginClient throws a StateError without one. fetcher_ is built from scheduler_ and
// clock_, so both must be declared before it in the class.
SingboxVpnEngine::SingboxVpnEngine(AppEventBus &bus, VpnFaultCallback onFault, VpnLogCallback onLog,
                                   VpnOutboundOptionsCallback onOutboundOptionsChanged,
                                   VpnStatusCallback onStatusChanged, VpnEngineEnvironment environment)
    : bus_(bus), onFault_(std::move(onFault)), onLog_(std::move(onLog)),
      onOutboundOptionsChanged_(std::move(onOutboundOptionsChanged)), onStatusChanged_(std::move(onStatusChanged)),
      scheduler_(environment.scheduler ? *environment.scheduler : Scheduler::system()),
      clock_(environment.clock ? *environment.clock : Clock::system()), client_(std::move(environment.channel)),
      fetcher_(bus, scheduler_, clock_)
{
}

SingboxVpnEngine::~SingboxVpnEngine()
{
    // The timer's callback captures this and must not fire once the engine is gone.
    pingTimer_.cancel();
}

QVariantMap SingboxVpnEngine::connectArguments(const QString &config, const QString &countryCode)
{
    // The kill switch of the VPN settings never reaches the engine.
    return {
        {QStringLiteral("config"), config},
        {QStringLiteral("networkMode"), QStringLiteral("vpn")},
        {QStringLiteral("allowBypass"), false},
        {QStringLiteral("systemProxyEnabled"), false},
        {QStringLiteral("perAppProxyEnabled"), false},
        {QStringLiteral("perAppProxyMode"), QStringLiteral("exclude")},
        {QStringLiteral("perAppProxyList"), QVariantList()},
        {QStringLiteral("notification"),
         QVariantMap{{QStringLiteral("title"), countryCode.isEmpty() ? QStringLiteral("OrlixVPN") : countryCode},
                     {QStringLiteral("showTrafficStats"), true},
                     {QStringLiteral("showStopButton"), true},
                     {QStringLiteral("stopButtonLabel"), QStringLiteral("DISCONNECT")}}},
        {QStringLiteral("enableMemoryLimit"), false},
        {QStringLiteral("memoryLimitMb"), 50},
        {QStringLiteral("killConnectionsOnLimit"), false},
        {QStringLiteral("killSwitch"), false},
        {QStringLiteral("disableIpv6"), false},
    };
}

QCoro::Task<> SingboxVpnEngine::initialize()
{
    if (initialized_)
        co_return;
    co_await client_.initialize();
    // Subscribing before the state is read means that a change between the two steps still arrives
    // as an event.
    subscribeStreams();
    const EngineServiceState state = co_await readServiceState();
    handleServiceState(state);
    // The service may already be running when the application attaches to it; no start() would
    // then set the ping timer.
    if (state == EngineServiceState::started)
        startPingRefreshTimer();
    // Set last, so that an initialisation that throws is run again by the next caller.
    initialized_ = true;
}

// Once only: an initialisation that failed after subscribing and is run again
// must not make every event arrive twice.
void SingboxVpnEngine::subscribeStreams()
{
    if (subscribed_)
        return;
    subscribed_ = true;
    using platform::EngineStream;
    client_.listen(EngineStream::state, &subscriptions_,
                   [this](const QVariant &state) { handleServiceState(engineServiceStateOf(state)); });
    // The traffic payload is ignored; the event only repeats the current status. Until a state has
    // been handled there is nothing true to repeat, so it stays silent.
    client_.listen(EngineStream::traffic, &subscriptions_, [this](const QVariant &) {
        if (stateKnown_)
            emitStatus();
    });
    client_.listen(EngineStream::alerts, &subscriptions_,
                   [this](const QVariant &alert) { handleFault(alert.toString()); });
    client_.listen(EngineStream::groups, &subscriptions_,
                   [this](const QVariant &groups) { handleOutboundGroups(groups); });
}

// A normal return means that the service reported started and the ping timer is running; a service
// that does not get there ends in an exception.
QCoro::Task<> SingboxVpnEngine::start(QString countryCode, QString subUrl, VpnConnectionTrace &trace)
{
    // Checked before anything is asked of the engine, so an empty URL leaves a running session
    // untouched.
    if (subUrl.isEmpty())
        throw ArgumentError(QStringLiteral("subUrl пустой — нечего подключать."));
    co_await initialize();
    auto versionReading = readEngineVersion();
    co_await std::move(versionReading);
    if (!engineVersion_.isEmpty())
        trace.setEngineVersion(engineVersion_);

    auto download = [this, subUrl] { return fetcher_.fetch(subUrl); };
    auto downloading = trace.run<QString>(VpnConnectionStage::configDownload, std::move(download));
    const QString config = co_await std::move(downloading);

    // The old session is stopped only once the new configuration is in hand, so a failed download
    // does not cost the user the running tunnel.
    const EngineServiceState before = co_await readServiceState();
    if (before != EngineServiceState::stopped)
        co_await stopInternal();

    // The lambda is not a coroutine itself: it only makes the task, and call() takes its arguments
    // by value, so they live in the task's own frame and not in the lambda.
    auto check = [this, config] {
        return call(QStringLiteral("checkConfig"), QVariantMap{{QStringLiteral("content"), config}});
    };
    auto checking = trace.run<void>(VpnConnectionStage::configCheck, std::move(check));
    co_await std::move(checking);

    auto engage = [this, config, countryCode] { return connectWithTimeout(connectArguments(config, countryCode)); };
    auto connecting = trace.run<void>(VpnConnectionStage::engineConnect, std::move(engage));
    co_await std::move(connecting);

    VpnStageOptions<bool> judgeByResult;
    // A service that does not come up gives false rather than an exception, so the trace has to
    // judge this stage by its value.
    judgeByResult.isSuccess = [](const bool &started) { return std::optional<bool>(started); };
    auto wait = [this] { return waitUntilServiceStarted(); };
    auto waiting = trace.run<bool>(VpnConnectionStage::serviceStarted, std::move(wait), std::move(judgeByResult));
    const bool started = co_await std::move(waiting);
    if (!started) {
        // Left alone, a slow engine would finish its start after this failure
        // was reported, with no ping timer and no saved session.
        auto stopping = stopAbandonedStart();
        co_await std::move(stopping);
        throw StateError(QStringLiteral("Сервис Sing-box не вышел в состояние started."));
    }
    startPingRefreshTimer();
}

// Takes back a start that was given up. While abandoningStart_ is set, handleServiceState drops
// every state but stopped, so a late started cannot show the user a connection. Failures are only
// logged, which leaves the caller with start()'s own error.
QCoro::Task<> SingboxVpnEngine::stopAbandonedStart()
{
    abandoningStart_ = true;
    std::exception_ptr failure;
    try {
        auto disconnecting = call(QStringLiteral("disconnect"));
        co_await std::move(disconnecting);
        auto waiting = waitUntilServiceStopped();
        const bool stopped = co_await std::move(waiting);
        if (!stopped)
            Log::w(QStringLiteral("Sing-box did not stop after its start was given up"), kName);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike, because the catch above swallows the error. Left
    // set, the flag would keep later starts from ever showing as connecting or connected.
    abandoningStart_ = false;
    if (failure) {
        Log::e(QStringLiteral("Failed to stop Sing-box after its start was given up"), kName,
               ErrorObject::fromException(failure), stackTraceOf(failure).value_or(StackTrace::capture()));
    }
    // Reported even when the engine did not confirm the stop; otherwise the status could stay at
    // connecting.
    handleServiceState(EngineServiceState::stopped);
}

// Hosts that do not know their engine's version answer nothing or refuse the
// call; neither stops a start.
QCoro::Task<> SingboxVpnEngine::readEngineVersion()
{
    try {
        auto asking = client_.invoke(QStringLiteral("getEngineVersion"));
        const QVariant answer = co_await std::move(asking);
        // An answer that is no map, or has no version, becomes an empty text, which start() does
        // not pass to the trace.
        const QString version = answer.toMap().value(QStringLiteral("version")).toString();
        engineVersion_ = version.left(64);
    } catch (...) {
        // Forgets the version read by an earlier start, so the trace is not given an outdated one.
        engineVersion_.clear();
    }
}

// Running out of time ends the wait, but the engine may still be connecting, so a disconnect is
// sent before the time-out is thrown. If that disconnect fails too, its error is logged and the
// caller still gets the time-out.
QCoro::Task<> SingboxVpnEngine::connectWithTimeout(QVariantMap arguments)
{
    bool timedOut = false;
    auto connecting = call(QStringLiteral("connect"), std::move(arguments));
    auto limited = withTimeout(scheduler_, std::move(connecting), kConnectTimeout, kConnectTimedOutText);
    try {
        co_await std::move(limited);
    } catch (const TimeoutException &timeout) {
        // Only our own deadline; a time-out raised by the call passes through.
        if (QString::fromUtf8(timeout.what()) != kConnectTimedOut)
            throw;
        // C++ allows no co_await inside a catch block, so the handler only notes the time-out and
        // the disconnect follows outside it.
        timedOut = true;
    }
    if (!timedOut)
        co_return;
    std::exception_ptr disconnectError;
    auto disconnecting = call(QStringLiteral("disconnect"));
    try {
        co_await std::move(disconnecting);
    } catch (...) {
        disconnectError = std::current_exception();
    }
    if (disconnectError) {
        Log::e(QStringLiteral("Failed to disconnect Sing-box after connection timeout"), kName,
               ErrorObject::fromException(disconnectError),
               stackTraceOf(disconnectError).value_or(StackTrace::capture()));
    }
    throw TimeoutException(kConnectTimedOutText);
}

// Does not initialise the plugin: called before any initialisation has begun, it fails with the
// client's StateError.
QCoro::Task<> SingboxVpnEngine::stop()
{
    co_await stopInternal();
}

QCoro::Task<> SingboxVpnEngine::stopInternal()
{
    // Cancelled before the first await, so that no periodic URL test is sent to a service that is
    // going down.
    pingTimer_.cancel();
    pingTimer_ = TimerHandle();
    const EngineServiceState state = co_await readServiceState();
    if (state != EngineServiceState::stopped) {
        // A service still starting gets a short time to come up, because closeAllConnections is
        // sent only to a running one. The disconnect below goes out either way.
        const bool running = co_await waitUntilServiceStarted(kStopStartedWait);
        if (running) {
            auto closing = call(QStringLiteral("closeAllConnections"));
            co_await std::move(closing);
        }
        auto disconnecting = call(QStringLiteral("disconnect"));
        co_await std::move(disconnecting);
        const bool stopped = co_await waitUntilServiceStopped();
        // Without a confirmed stop no stopped event can be counted on, so the status is set to
        // disconnected here.
        if (!stopped)
            handleServiceState(EngineServiceState::stopped);
    }
    // The options belong to the session that ended, so the list is emptied even if the service was
    // already stopped. selectorTag_ keeps its value until a groups event replaces it.
    if (onOutboundOptionsChanged_)
        onOutboundOptionsChanged_({});
}

QCoro::Task<bool> SingboxVpnEngine::requestPermission()
{
    co_await initialize();
    auto asking = client_.invoke(QStringLiteral("requestVPNPermission"));
    const QVariant answer = co_await std::move(asking);
    // Only a boolean true counts as consent; a missing answer or the text "true" reads as a
    // refusal.
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

QCoro::Task<> SingboxVpnEngine::refreshState()
{
    co_await initialize();
    const EngineServiceState state = co_await readServiceState();
    handleServiceState(state);
}

// The group is the one named by the latest groups event with a selectable group, so this is meant
// for use after such an event. A refusal by the host reaches the caller as an exception.
QCoro::Task<> SingboxVpnEngine::selectOutboundOption(QString tag)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("groupTag"), selectorTag_);
    arguments.insert(QStringLiteral("outboundTag"), tag);
    auto selecting = call(QStringLiteral("selectOutbound"), std::move(arguments));
    co_await std::move(selecting);
}

// Only starts the measurement: the answer is dropped, and delays reach the options through groups
// events.
QCoro::Task<> SingboxVpnEngine::refreshOutboundPing()
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("groupTag"), selectorTag_);
    auto testing = call(QStringLiteral("urlTest"), std::move(arguments));
    co_await std::move(testing);
}

// For commands whose answer does not matter; the host's errors still come through as exceptions.
QCoro::Task<> SingboxVpnEngine::call(QString method, QVariant arguments)
{
    auto calling = client_.invoke(std::move(method), std::move(arguments));
    co_await std::move(calling);
}

QCoro::Task<EngineServiceState> SingboxVpnEngine::readServiceState()
{
    auto asking = client_.invoke(QStringLiteral("getServiceState"));
    const QVariant state = co_await std::move(asking);
    co_return engineServiceStateOf(state);
}

// Ends early, with false, when a stopped follows a starting seen before: the
// start failed and waiting on would only delay the error.
QCoro::Task<bool> SingboxVpnEngine::waitUntilServiceStarted(std::chrono::milliseconds timeout)
{
    const qint64 deadline = clock_.nowMs() + timeout.count();
    // Right after a connect the service may still read stopped, so that alone must not end the
    // wait. The readings stopped, starting, stopped give false at the third; stopped, starting,
    // started give true.
    bool sawStarting = false;
    while (clock_.nowMs() < deadline) {
        const EngineServiceState state = co_await readServiceState();
        if (state == EngineServiceState::started)
            co_return true;
        if (state == EngineServiceState::starting)
            sawStarting = true;
        else if (state == EngineServiceState::stopped && sawStarting)
            co_return false;
        co_await scheduler_.delay(kPollInterval);
    }
    co_return false;
}

// Running out of time gives false, not an exception, and both callers then report stopped
// themselves. An error while reading the state does pass through.
QCoro::Task<bool> SingboxVpnEngine::waitUntilServiceStopped()
{
    const qint64 deadline = clock_.nowMs() + kStoppedWait.count();
    while (clock_.nowMs() < deadline) {
        const EngineServiceState state = co_await readServiceState();
        if (state == EngineServiceState::stopped)
            co_return true;
        co_await scheduler_.delay(kPollInterval);
    }
    co_return false;
}

void SingboxVpnEngine::handleServiceState(EngineServiceState state)
{
    if (abandoningStart_ && state != EngineServiceState::stopped)
        return;
    switch (state) {
    case EngineServiceState::stopped:
        status_ = VpnTraffic::disconnected;
        break;
    case EngineServiceState::starting:
        status_ = VpnTraffic::connecting;
        break;
    case EngineServiceState::started:
        status_ = VpnTraffic::connected;
        break;
    // Has no status of its own here: the last one stays until stopped arrives. Returning early
    // also leaves stateKnown_ as it was.
    case EngineServiceState::stopping:
        return;
    }
    stateKnown_ = true;
    emitStatus();
}

// Does not compare with the last status sent, so the callback must cope with repeats; each traffic
// event causes one once the state is known.
void SingboxVpnEngine::emitStatus()
{
    if (onStatusChanged_)
        onStatusChanged_(VpnTraffic{status_});
}

void SingboxVpnEngine::handleOutboundGroups(const QVariant &groups)
{
    OutboundListUpdate update = outboundListOf(groups);
    // An event without a selectable group keeps the old tag, yet its empty option list is still
    // passed on below.
    if (update.selectorTag)
        selectorTag_ = *update.selectorTag;
    if (onOutboundOptionsChanged_)
        onOutboundOptionsChanged_(update.options);
}

// Alerts are passed on unfiltered, harmless ones included; telling them apart is left to the
// receiver of onFault_.
void SingboxVpnEngine::handleFault(const QString &alert)
{
    if (onLog_)
        onLog_(QStringLiteral("sing-box fault: ") + alert);
    if (onFault_)
        onFault_(alert);
}

void SingboxVpnEngine::startPingRefreshTimer()
{
    // Both initialize() and start() come here, so the old timer is cancelled first to keep a
    // single one running. The first test is spawned at once and not awaited, so a start does not
    // wait for its outcome.
    pingTimer_.cancel();
    spawn(refreshOutboundPing(), QStringLiteral("outbound URL test"));
    pingTimer_ = scheduler_.periodic(kPingInterval,
                                     [this] { spawn(refreshOutboundPing(), QStringLiteral("outbound URL test")); });
}

} // namespace orlix
