/*
 * Plays a VPN engine in memory: a named call arrives at invoke, is recorded, and is answered from
 * the scenario by a ready, failed or unfinished future. handle throws PlatformError for a failure
 * and returns an empty optional for a call that must hang; invoke turns both into futures. What
 * follows an answer shows in events, emitted as timed steps move the state. Those steps go through
 * later, which ties them to the current epoch_, so a new connect, a disconnect or a dropped tunnel
 * voids the pending ones. connect also loads the members that the URL test, the selection and the
 * groups payload share.
 */
#include "platform/linux/engine/simulated_engine_host.h"

#include "platform/api/platform_error.h"
#include "shared/json/json_limits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcSimulatedEngine, "orlix.engine.simulated")

enum State { stopped = 0, starting = 1, started = 2, stopping = 3 };

// A made-up but stable delay per tag (qHash is seeded per process).
int madeUpDelay(const QString &tag)
{
    // Unsigned arithmetic wraps at 32 bits, so the same tag gives the same delay in every process.
    // The remainder is 0 to 380 and the result 20 to 400: a hash of 1000 leaves 238 and gives 258.
    quint32 hash = 2166136261u;
    for (QChar c : tag) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return 20 + static_cast<int>(hash % 381u);
}

// The exception is stored in an already finished future, so the caller meets the PlatformError
// when it takes the result, not when it calls invoke.
QFuture<QVariant> failedFuture(const PlatformError &error)
{
    QPromise<QVariant> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

QString textArgument(const QVariant &arguments, const char *key)
{
    // Arguments that are no map, a missing key and a value of another type all end as an empty
    // string; numbers are not converted to text.
    const QVariant value = arguments.toMap().value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool isProxyType(const QString &type)
{
    // Works by exclusion: a type not listed here counts as a proxy, so a new non-proxy type has to
    // be added or it turns up in the fallback group.
    static const QSet<QString> notProxies{QStringLiteral("direct"), QStringLiteral("block"), QStringLiteral("dns"),
                                          QStringLiteral("selector"), QStringLiteral("urltest")};
    return !type.isEmpty() && !notProxies.contains(type);
}

} // namespace

// state_ is read from scenario_, not from the moved-from parameter, which relies on scenario_
// being declared before it. No event announces this first state.
SimulatedEngineHost::SimulatedEngineHost(SimulatedEngineScenario scenario, HostTimers &timers, QObject *parent)
    : EngineEventHub(parent), scenario_(std::move(scenario)), timers_(timers), state_(scenario_.initialState)
{
    // Never silent: a scripted "connected" while traffic flows in the clear
    // must not pass for a tunnel.
    qCWarning(lcSimulatedEngine) << "The simulated engine host is in use: no traffic is tunnelled, every engine"
                                    " state is scripted.";
}

// Unanswered calls end cancelled with the host; their promises go with it.
SimulatedEngineHost::~SimulatedEngineHost() = default;

QMetaObject::Connection SimulatedEngineHost::listen(EngineStream stream, QObject *context,
                                                    std::function<void(const QVariant &)> listener)
{
    return connectStream(stream, context, std::move(listener));
}

QStringList SimulatedEngineHost::calledMethods() const
{
    QStringList methods;
    for (const auto &call : calls_)
        methods << call.method;
    return methods;
}

QFuture<QVariant> SimulatedEngineHost::invoke(const QString &method, const QVariant &arguments)
{
    // Dropping the oldest entry before appending keeps the list at kKeptCalls at most.
    if (calls_.size() >= kKeptCalls)
        calls_.removeFirst();
    // Recorded before it is handled, so calls that fail or never answer are in the list too.
    calls_.append({method, arguments});
    std::optional<QVariant> answer;
    try {
        answer = handle(method, arguments);
    } catch (const PlatformError &error) {
        return failedFuture(error);
    }
    // An optional that holds a null QVariant is still an answer; only an empty optional leaves the
    // call pending.
    if (answer)
        return QtFuture::makeReadyFuture(*answer);
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    // The shared pointer keeps the promise alive: destroying an unfinished QPromise cancels its
    // future, and the caller would see an end instead of a hang.
    unanswered_.push_back(promise);
    return promise->future();
}

std::optional<QVariant> SimulatedEngineHost::handle(const QString &method, const QVariant &arguments)
{
    // Tested before the method names, so a listed call fails without changing any state, and even
    // an unknown name gives this error.
    if (scenario_.failingCalls.contains(method))
        throw PlatformError(QStringLiteral("SIMULATED_FAILURE"), method + QStringLiteral(" failed"));
    if (method == QLatin1String("initialize")) {
        initializeArguments_ = arguments.toMap();
        // An engine that the scenario left running never passes through enterStarted, so its
        // traffic ticks are set going here.
        if (state_ == started)
            scheduleTraffic();
        return QVariant();
    }
    if (method == QLatin1String("getServiceState"))
        return state_;
    if (method == QLatin1String("getEngineVersion"))
        return QVariant(); // no engine, no version
    if (method == QLatin1String("requestVPNPermission"))
        return requestPermission();
    if (method == QLatin1String("checkConfig")) {
        checkConfig(arguments);
        return QVariant();
    }
    if (method == QLatin1String("connect"))
        return connectEngine(arguments);
    if (method == QLatin1String("disconnect")) {
        disconnectEngine();
        return QVariant();
    }
    if (method == QLatin1String("closeAllConnections"))
        return QVariant();
    if (method == QLatin1String("urlTest")) {
        urlTest();
        return QVariant();
    }
    if (method == QLatin1String("selectOutbound")) {
        selectOutbound(arguments);
        return QVariant();
    }
    throw PlatformError(QStringLiteral("UNIMPLEMENTED"), QStringLiteral("unknown method ") + method);
}

// A null answer (none) is distinct from a refusal (false), so callers can be tested against both.
// The last return serves only a value outside the enumeration.
QVariant SimulatedEngineHost::requestPermission() const
{
    switch (scenario_.permission) {
    case SimulatedEngineScenario::Permission::granted:
        return true;
    case SimulatedEngineScenario::Permission::denied:
        return false;
    case SimulatedEngineScenario::Permission::none:
        return QVariant();
    case SimulatedEngineScenario::Permission::error:
        throw PlatformError(scenario_.permissionErrorCode, scenario_.permissionErrorMessage,
                            scenario_.permissionErrorDetails);
    }
    return QVariant();
}

void SimulatedEngineHost::checkConfig(const QVariant &arguments) const
{
    if (scenario_.configRejection)
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"), *scenario_.configRejection);
    // The error names only what is wrong, never a value of the configuration.
    const QByteArray content = textArgument(arguments, "content").toUtf8();
    QJsonParseError parseError;
    // Text nested too deeply never reaches the parser. parseError then still says NoError, and it
    // is the empty document, not being an object, that leads to the refusal.
    const QJsonDocument document =
        jsonNestsDeeperThan(content) ? QJsonDocument() : QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"),
                            QStringLiteral("decode config: json: the configuration is not a JSON object"));
    if (!document.object().value(QStringLiteral("outbounds")).isArray())
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"),
                            QStringLiteral("decode config: json: the configuration has no outbounds"));
}

std::optional<QVariant> SimulatedEngineHost::connectEngine(const QVariant &arguments)
{
    using Connect = SimulatedEngineScenario::Connect;
    // As the process host: one engine at a time, and a stopping one is still running.
    if (state_ != stopped)
        throw PlatformError(QStringLiteral("ALREADY_RUNNING"), QStringLiteral("the engine is already running"));
    // Steps scheduled before this run go stale here, ahead of any that the run schedules itself.
    ++epoch_;
    // Loaded before the scenario is consulted, so the members are replaced even when the start
    // hangs or fails.
    loadOutbounds(textArgument(arguments, "config"));
    switch (scenario_.connect) {
    case Connect::hang:
        // The state stays stopped, so a further connect is accepted while this one is still
        // unanswered.
        return std::nullopt;
    case Connect::fail:
        throw PlatformError(QStringLiteral("START_FAILED"), scenario_.connectErrorMessage);
    case Connect::ok:
        setState(starting);
        // The call is answered while the engine is still starting; started is reported later, by
        // event.
        later(scenario_.startDelay, [this] { enterStarted(); });
        return QVariant();
    case Connect::failDuringStart:
        setState(starting);
        later(scenario_.startFailureDelay, [this] {
            // The alert goes out before the stopped state, so a listener knows the reason by the
            // time the engine is down.
            if (scenario_.startFailureAlert)
                Q_EMIT alertEvent(*scenario_.startFailureAlert);
            setState(stopped);
        });
        return QVariant();
    case Connect::stuckStarting:
        setState(starting);
        return QVariant();
    }
    return QVariant();
}

void SimulatedEngineHost::disconnectEngine()
{
    if (state_ == stopped)
        return;
    // Voids a pending start and the traffic ticks. With a start delay of 800 ms and a disconnect
    // at 500 ms, the step due at 800 ms does nothing. A second disconnect while stopping also
    // voids the first stop step and begins the delay anew.
    ++epoch_;
    setState(stopping);
    // The state stays at stopping, and connect keeps answering ALREADY_RUNNING until dropTunnel is
    // called.
    if (scenario_.neverStops)
        return;
    later(scenario_.stopDelay, [this] { setState(stopped); });
}

// Goes straight to stopped from whatever state holds, without passing through stopping; the new
// epoch keeps older steps from reviving the run.
void SimulatedEngineHost::dropTunnel()
{
    ++epoch_;
    setState(stopped);
}

void SimulatedEngineHost::urlTest()
{
    // Ping ticks outlive the engine; a stopped engine answers them quietly.
    if (state_ != started)
        return;
    // Results are kept by tag until the next connect, so later group events, such as one after a
    // selection, still carry them.
    for (const auto &member : members_)
        measured_.insert(member.tag, delayOf(member.tag));
    Q_EMIT groupsEvent(groupsPayload());
}

void SimulatedEngineHost::selectOutbound(const QVariant &arguments)
{
    const QString group = textArgument(arguments, "groupTag");
    const QString outbound = textArgument(arguments, "outboundTag");
    // Both checks come before the assignment, so a refused selection leaves the old one in place
    // and emits nothing.
    if (group != groupTag_)
        throw PlatformError(QStringLiteral("SELECT_OUTBOUND_FAILED"), QStringLiteral("group not found: ") + group);
    const bool known =
        std::any_of(members_.begin(), members_.end(), [&](const Member &member) { return member.tag == outbound; });
    if (!known)
        throw PlatformError(QStringLiteral("SELECT_OUTBOUND_FAILED"),
                            QStringLiteral("outbound not found: ") + outbound);
    selected_ = outbound;
    Q_EMIT groupsEvent(groupsPayload());
}

void SimulatedEngineHost::setState(int state)
{
    // Stored before the event is emitted, so a listener that asks for the state at once gets the
    // new one.
    state_ = state;
    Q_EMIT stateEvent(state);
}

// Runs step after delay unless epoch_ has changed by then. The epoch is copied when the step is
// scheduled; reading it only when the timer fires would make every step look current.
void SimulatedEngineHost::later(std::chrono::milliseconds delay, std::function<void()> step)
{
    timers_.singleShot(delay, this, [this, epoch = epoch_, step = std::move(step)] {
        if (epoch == epoch_)
            step();
    });
}

void SimulatedEngineHost::enterStarted()
{
    setState(started);
    // Listeners first hear of this run's groups here; connect loads them without an event.
    Q_EMIT groupsEvent(groupsPayload());
    scheduleTraffic();
}

void SimulatedEngineHost::scheduleTraffic()
{
    later(scenario_.trafficInterval, [this] {
        // A listener may disconnect while an event is being emitted, and the tick scheduled right
        // after it then carries the new epoch. This check ends the chain in that case.
        if (state_ != started)
            return;
        // The rates drift with the totals: the first tick gives 1200 up and 5400 down, the second
        // 1201 and 5405. They stay within 1200 to 1499 and 5400 to 6299. The totals are not reset
        // by a new connect.
        const qint64 up = 1200 + (uplinkTotal_ / 1000) % 300;
        const qint64 down = 5400 + (downlinkTotal_ / 1000) % 900;
        uplinkTotal_ += up;
        downlinkTotal_ += down;
        Q_EMIT trafficEvent(QVariantMap{{QStringLiteral("uplinkBps"), up},
                                        {QStringLiteral("downlinkBps"), down},
                                        {QStringLiteral("uplinkTotalBytes"), uplinkTotal_},
                                        {QStringLiteral("downlinkTotalBytes"), downlinkTotal_}});
        scheduleTraffic();
    });
}

// The selectable group is the configuration's first selector, or, without
// one, every proxy outbound behind "auto".
void SimulatedEngineHost::loadOutbounds(const QString &config)
{
    members_.clear();
    measured_.clear();
    autoGroupTag_.clear();
    groupTag_ = QStringLiteral("proxy");
    const QJsonArray outbounds =
        QJsonDocument::fromJson(config.toUtf8()).object().value(QStringLiteral("outbounds")).toArray();
    // Types are gathered from the whole list first, because a selector may name outbounds that
    // stand after it. A tag that no outbound has gets an empty type.
    QHash<QString, QString> typeOf;
    QJsonObject selector;
    for (const auto &value : outbounds) {
        const QJsonObject outbound = value.toObject();
        const QString tag = outbound.value(QStringLiteral("tag")).toString();
        const QString type = outbound.value(QStringLiteral("type")).toString();
        typeOf.insert(tag, type);
        if (type == QLatin1String("selector") && selector.isEmpty())
            selector = outbound;
        if (type == QLatin1String("urltest") && autoGroupTag_.isEmpty())
            autoGroupTag_ = tag;
    }
    if (!selector.isEmpty()) {
        groupTag_ = selector.value(QStringLiteral("tag")).toString();
        for (const auto &member : selector.value(QStringLiteral("outbounds")).toArray())
            members_.append({member.toString(), typeOf.value(member.toString())});
        selected_ = selector.value(QStringLiteral("default")).toString();
    } else {
        // "auto" is offered here even if the configuration has no such outbound. With a direct
        // outbound and a vless one tagged "a", the members are "auto" and "a".
        members_.append({QStringLiteral("auto"), QStringLiteral("urltest")});
        for (const auto &value : outbounds) {
            const QJsonObject outbound = value.toObject();
            if (isProxyType(outbound.value(QStringLiteral("type")).toString()))
                members_.append({outbound.value(QStringLiteral("tag")).toString(),
                                 outbound.value(QStringLiteral("type")).toString()});
        }
    }
    const bool selectedIsMember =
        std::any_of(members_.begin(), members_.end(), [&](const Member &member) { return member.tag == selected_; });
    // A missing or unknown default falls back to the first member. Without a selector, selected_
    // still holds the previous run's choice, which survives if it is a member again.
    if (!selectedIsMember)
        selected_ = members_.isEmpty() ? QString() : members_.first().tag;
}

QVariantList SimulatedEngineHost::groupsPayload() const
{
    auto itemsOf = [this](bool withGroups) {
        QVariantList items;
        for (const auto &member : members_) {
            // The urltest group is filled from the same members, less the urltest and direct ones;
            // the urltest outbound's own list is not consulted.
            if (!withGroups && (member.type == QLatin1String("urltest") || member.type == QLatin1String("direct")))
                continue;
            // A delay of 0 stands for a member without a measurement.
            items << QVariantMap{{QStringLiteral("tag"), member.tag},
                                 {QStringLiteral("type"), member.type},
                                 {QStringLiteral("urlTestTime"), 0},
                                 {QStringLiteral("urlTestDelayMs"), measured_.value(member.tag, 0)}};
        }
        return items;
    };
    QVariantList groups;
    groups << QVariantMap{{QStringLiteral("tag"), groupTag_},   {QStringLiteral("type"), QStringLiteral("selector")},
                          {QStringLiteral("selectable"), true}, {QStringLiteral("selected"), selected_},
                          {QStringLiteral("isExpand"), false},  {QStringLiteral("items"), itemsOf(true)}};
    if (!autoGroupTag_.isEmpty()) {
        groups << QVariantMap{
            {QStringLiteral("tag"), autoGroupTag_}, {QStringLiteral("type"), QStringLiteral("urltest")},
            {QStringLiteral("selectable"), false},  {QStringLiteral("selected"), QString()},
            {QStringLiteral("isExpand"), false},    {QStringLiteral("items"), itemsOf(false)}};
    }
    return groups;
}

int SimulatedEngineHost::delayOf(const QString &tag) const
{
    // A scripted delay wins over both rules below, so a scenario can give even "auto" a value.
    if (scenario_.delays.contains(tag))
        return scenario_.delays.value(tag);
    if (tag == QLatin1String("auto") || tag == autoGroupTag_)
        return 0;
    return madeUpDelay(tag);
}

} // namespace orlix::platform
