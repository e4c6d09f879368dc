/*
 * Holds the rules for sharing one VPN engine among the users of a computer, and passes permitted
 * calls on to the engine's host. The user who starts the engine owns it: others see its state but
 * may not stop or control it. Calls register the caller, make the checks they need, then go to the
 * host, whose state events come back through onState(). Two timers depend on clients, owner and
 * state: one stops an engine whose owner stays away, the other reports an idle service. open()
 * initializes the host and recovers the owner of an engine that is still running.
 */
#include "platform/linux/engine_service/engine_service_core.h"

#include "platform/api/platform_error.h"
#include "platform/linux/engine/engine_state_file.h"
#include "platform/linux/engine/singbox_config_rewriter.h"
#include "platform/linux/engine_service/engine_service_names.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

// Coroutines here never pass temporaries inside a co_await expression: g++ 12
// destroys such a temporary twice. Tasks are made first, then awaited.

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcEngineService, "orlix.engine.service")

enum State { stopped = 0, starting = 1, started = 2, stopping = 3 };

PlatformError refusal(const char *code, const QString &message)
{
    return PlatformError(QString::fromLatin1(code), message);
}

// Work nobody awaits: its failure is logged, never lost.
QCoro::Task<> detached(QCoro::Task<QVariant> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const PlatformError &error) {
        qCWarning(lcEngineService) << what << "failed:" << error.toString();
    } catch (...) {
        qCWarning(lcEngineService) << what << "failed";
    }
}

} // namespace

EngineServiceCore::EngineServiceCore(EngineChannel &host, PermissionAuthority &authority,
                                     EngineServiceSettings settings, HostTimers &timers, QObject *parent)
    : QObject(parent), host_(host), authority_(authority), settings_(std::move(settings)), timers_(timers)
{
    host_.listen(EngineStream::state, this, [this](const QVariant &state) { onState(state); });
    for (EngineStream stream : {EngineStream::traffic, EngineStream::alerts, EngineStream::groups})
        host_.listen(stream, this, [this, stream](const QVariant &payload) { forwardToOwner(stream, payload); });
}

QString EngineServiceCore::ownerRecordPath() const
{
    return settings_.workingPath + QStringLiteral("/owner.json");
}

// The host is initialized before its state is asked. A state other than stopped means the engine
// outlived the service, and its owner is then sought in owner.json. The checks at the end start
// the clocks: with no client yet, a recovered owner gets the grace period, and a stopped engine
// without an owner starts the idle one.
QCoro::Task<> EngineServiceCore::open()
{
    const QVariantMap folders{{QStringLiteral("basePath"), settings_.workingPath},
                              {QStringLiteral("workingPath"), settings_.workingPath}};
    auto initializing = forward(QStringLiteral("initialize"), folders);
    co_await std::move(initializing);
    auto reading = forward(QStringLiteral("getServiceState"));
    const QVariant state = co_await std::move(reading);
    state_ = state.toInt();
    if (state_ != stopped) {
        // An engine of an earlier run of the service: its owner may take it back.
        QFile file(ownerRecordPath());
        const QJsonObject record =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.read(4096)).object() : QJsonObject();
        const QJsonValue uid = record.value(QStringLiteral("uid"));
        // The uid must be a whole number that is not negative: 1000 passes; -1, 10.5 and the text
        // "1000" do not. A missing or broken file gives no number and fails as well.
        if (uid.isDouble() && uid.toDouble() >= 0 && uid.toDouble() == double(qint64(uid.toDouble()))) {
            owner_ = unsigned(uid.toInteger());
            qCInfo(lcEngineService) << "Took over the engine of an earlier run, owned by user" << *owner_;
        } else {
            // Nobody can be told apart as its owner: nobody may keep it.
            qCWarning(lcEngineService) << "An engine of an earlier run has no owner on record; stopping it";
            auto stopping = forward(QStringLiteral("disconnect"));
            co_await std::move(stopping);
        }
    }
    checkGrace();
    checkIdle();
}

// Runs first in each call made for a caller, so even a refused one counts as a client and receives
// state events. The clocks are checked for a known client too; a new connection of the owner ends
// the grace period here.
void EngineServiceCore::note(const EngineCaller &caller)
{
    if (!clients_.contains(caller.busName)) {
        clients_.insert(caller.busName, caller.uid);
        Q_EMIT clientAdded(caller.busName);
    }
    checkGrace();
    checkIdle();
}

// Ownership goes by user, not by connection, so the owner may reconnect or use a second program.
// While nobody owns the engine each caller passes, which lets a first start through.
void EngineServiceCore::requireOwner(const EngineCaller &caller) const
{
    if (owner_ && *owner_ != caller.uid)
        throw refusal(engine_service::kOwnedByAnotherUser,
                      QStringLiteral("the VPN engine was started by another user of this computer; only that user "
                                     "may stop or control it"));
}

void EngineServiceCore::requireEngineBinary() const
{
    for (const QString &path : settings_.engineBinaries) {
        const QFileInfo info(path);
        if (info.isAbsolute() && info.isFile() && info.isExecutable())
            return;
    }
    throw refusal(engine_service::kEngineNotFound,
                  QStringLiteral("sing-box is not installed: the VPN engine service looks for it at %1")
                      .arg(settings_.engineBinaries.join(QStringLiteral(", "))));
}

QCoro::Task<int> EngineServiceCore::attach(EngineCaller caller)
{
    note(caller);
    co_return state_;
}

int EngineServiceCore::state(EngineCaller caller)
{
    note(caller);
    return state_;
}

QCoro::Task<bool> EngineServiceCore::permission(EngineCaller caller, bool interactive)
{
    note(caller);
    QPointer<EngineServiceCore> self(this);
    auto asking = authority_.check(caller.busName, interactive);
    const PermissionAnswer answer = co_await std::move(asking);
    if (!self)
        co_return false;
    // The caller may have left while the prompt was open; a grant stored then would come after
    // clientGone() had cleared the name.
    if (answer.authorized && interactive && clients_.contains(caller.busName)) {
        // polkit keeps nothing of an auth_admin answer; the connect that
        // follows may rely on this one for a while, on this connection only.
        const quint64 number = ++grantNumber_;
        grants_.insert(caller.busName, number);
        // The number ties the timer to its own grant. If grant 1 is replaced by grant 2 before it
        // expires, the first timer finds 2 and leaves it alone.
        timers_.singleShot(settings_.interactiveGrantLife, this, [this, name = caller.busName, number] {
            if (grants_.value(name) == number)
                grants_.remove(name);
        });
    }
    // A remembered grant helps only when the new answer carries a challenge; a plain refusal
    // stands in spite of it.
    co_return answer.authorized || (answer.challenge && grants_.contains(caller.busName));
}

// Asks without a prompt, so a user who must authenticate has to do so beforehand through an
// interactive permission() call.
QCoro::Task<> EngineServiceCore::authorize(EngineCaller caller)
{
    auto asking = permission(caller, false);
    const bool granted = co_await std::move(asking);
    if (!granted)
        throw refusal(engine_service::kPermissionRefused,
                      QStringLiteral("polkit did not allow this user to start the VPN engine (action %1)")
                          .arg(QLatin1String(engine_service::kPolkitAction)));
}

QCoro::Task<> EngineServiceCore::checkConfig(EngineCaller caller, QString content)
{
    note(caller);
    requireEngineBinary();
    auto authorizing = authorize(caller);
    co_await std::move(authorizing);
    // The allow-list's refusals come first, by their own code. Its rewritten
    // text is let go at once: the host rewrites the configuration as it runs
    // it, and a large one is not held twice while the engine checks it.
    {
        const auto rewritten =
            SingboxConfigRewriter::rewrite(content.toUtf8(), {settings_.workingPath, 9, QByteArrayLiteral("check")});
        if (rewritten.refusal)
            throw refusal(engine_service::kConfigRefused, *rewritten.refusal);
    }
    auto checking = forward(QStringLiteral("checkConfig"), QVariantMap{{QStringLiteral("content"), content}});
    co_await std::move(checking);
}

QCoro::Task<> EngineServiceCore::start(EngineCaller caller, QString config)
{
    note(caller);
    requireOwner(caller);
    requireEngineBinary();
    auto authorizing = authorize(caller);
    co_await std::move(authorizing);
    // Another user may have started it while polkit was asked.
    requireOwner(caller);
    // starting_ stays set until the host has answered connect, so a second start by the same user
    // is refused in the meantime.
    if (starting_)
        throw refusal("ALREADY_RUNNING", QStringLiteral("the engine is already being started"));
    QPointer<EngineServiceCore> self(this);
    // Ownership is taken before connect, so that alerts during the start already reach the caller
    // and a restarted service can find the owner on record.
    takeOwnership(caller.uid);
    // While this is set, onState() keeps the ownership even if the host reports stopped in the
    // middle of the start.
    starting_ = true;
    try {
        auto connecting = forward(QStringLiteral("connect"), QVariantMap{{QStringLiteral("config"), config}});
        co_await std::move(connecting);
    } catch (...) {
        if (self) {
            starting_ = false;
            // A failed connect may leave an engine running, for example one that was already up,
            // and its owner then stays. If the state is stopped, the ownership that onState() held
            // on to during the start is given up here.
            if (state_ == stopped)
                dropOwnership();
        }
        throw;
    }
    if (self)
        starting_ = false;
}

// Ownership is not dropped here but in onState(), when the host reports stopped.
QCoro::Task<> EngineServiceCore::stop(EngineCaller caller)
{
    note(caller);
    requireOwner(caller);
    auto stopping = forward(QStringLiteral("disconnect"));
    co_await std::move(stopping);
}

QCoro::Task<> EngineServiceCore::closeAllConnections(EngineCaller caller)
{
    note(caller);
    requireOwner(caller);
    auto closing = forward(QStringLiteral("closeAllConnections"));
    co_await std::move(closing);
}

QCoro::Task<> EngineServiceCore::urlTest(EngineCaller caller, QString groupTag)
{
    note(caller);
    requireOwner(caller);
    if (groupTag.size() > kMaxTagLength)
        throw refusal(engine_service::kBadArgument, QStringLiteral("the group tag is too long"));
    auto testing = forward(QStringLiteral("urlTest"), QVariantMap{{QStringLiteral("groupTag"), groupTag}});
    co_await std::move(testing);
}

QCoro::Task<> EngineServiceCore::selectOutbound(EngineCaller caller, QString groupTag, QString outboundTag)
{
    note(caller);
    requireOwner(caller);
    if (groupTag.size() > kMaxTagLength || outboundTag.size() > kMaxTagLength)
        throw refusal(engine_service::kBadArgument, QStringLiteral("the group or outbound tag is too long"));
    auto selecting =
        forward(QStringLiteral("selectOutbound"),
                QVariantMap{{QStringLiteral("groupTag"), groupTag}, {QStringLiteral("outboundTag"), outboundTag}});
    co_await std::move(selecting);
}

EngineServiceCore::ControlApi EngineServiceCore::controlApi(EngineCaller caller)
{
    note(caller);
    requireOwner(caller);
    // Without an owner the record is not even read, so a file left by an earlier engine does not
    // give out its port and secret.
    const auto record =
        owner_ ? EngineStateRecord::read(settings_.workingPath + QStringLiteral("/engine-state.json")) : std::nullopt;
    if (!record)
        throw refusal("ENGINE_NOT_RUNNING", QStringLiteral("the engine is not running"));
    return {record->port, record->secret};
}

void EngineServiceCore::clientGone(const QString &busName)
{
    // Both removals come before the checks, which look at the remaining clients. A user's
    // connections are separate entries, so the owner counts as gone only with the last one.
    clients_.remove(busName);
    grants_.remove(busName);
    checkGrace();
    checkIdle();
}

// The host is called as soon as forward() is, not when the task is awaited. A failure of the host
// is thrown where the caller awaits.
QCoro::Task<QVariant> EngineServiceCore::forward(QString method, QVariant arguments)
{
    QFuture<QVariant> future = host_.invoke(method, arguments);
    const QVariant result = co_await future;
    co_return result;
}

void EngineServiceCore::onState(const QVariant &state)
{
    state_ = state.toInt();
    // Ownership ends before the clocks are checked, because idle() does not hold while there is an
    // owner.
    if (state_ == stopped && !starting_)
        dropOwnership();
    Q_EMIT eventFor(clients_.keys(), EngineStream::state, state_);
    checkGrace();
    checkIdle();
}

void EngineServiceCore::forwardToOwner(EngineStream stream, const QVariant &payload)
{
    const QStringList names = clientsOf(owner_);
    if (!names.isEmpty())
        Q_EMIT eventFor(names, stream, payload);
}

QStringList EngineServiceCore::clientsOf(std::optional<unsigned> uid) const
{
    QStringList names;
    if (!uid)
        return names;
    for (auto it = clients_.cbegin(); it != clients_.cend(); ++it) {
        if (it.value() == *uid)
            names << it.key();
    }
    return names;
}

bool EngineServiceCore::ownerPresent() const
{
    return owner_ && !clientsOf(owner_).isEmpty();
}

void EngineServiceCore::takeOwnership(unsigned uid)
{
    owner_ = uid;
    // qint64 keeps large uids intact: 3000000000 would turn negative as an int, and open() would
    // then find no owner.
    const QByteArray record = QJsonDocument(QJsonObject{{QStringLiteral("uid"), qint64(uid)}}).toJson();
    if (!writeOwnerOnlyFile(ownerRecordPath(), record))
        qCWarning(lcEngineService)
            << "The engine's owner could not be recorded; a restart of the service would stop it";
}

void EngineServiceCore::dropOwnership()
{
    if (!owner_)
        return;
    owner_.reset();
    QFile::remove(ownerRecordPath());
}

// The owner counts too: during a start it is set while the state may still be stopped, and the
// service must not be reported idle then.
bool EngineServiceCore::idle() const
{
    return clients_.isEmpty() && state_ == stopped && !owner_;
}

// Acts only when the need changes, so repeated calls do not restart the clock. Each change takes a
// new round number, which disarms older timers: the owner leaves (round 1, timer), returns (round
// 2), leaves again (round 3, timer). The first timer then compares 1 with 3 and does nothing, and
// the owner has the full grace period again.
void EngineServiceCore::checkGrace()
{
    const bool needed = owner_ && state_ != stopped && !ownerPresent();
    if (needed == graceRunning_)
        return;
    graceRunning_ = needed;
    const quint64 round = ++graceRound_;
    if (!needed)
        return;
    qCInfo(lcEngineService) << "The engine's owner left; keeping the engine" << settings_.ownerGrace.count()
                            << "ms for its return";
    timers_.singleShot(settings_.ownerGrace, this, [this, round] {
        if (round != graceRound_)
            return;
        // Cleared before the stop, so that if the engine is still running at a later check, a new
        // grace period can begin.
        graceRunning_ = false;
        if (!owner_ || ownerPresent() || state_ == stopped)
            return;
        qCInfo(lcEngineService) << "The engine's owner did not come back; stopping the engine";
        detached(forward(QStringLiteral("disconnect")), "Stopping the engine");
    });
}

// Works by rounds as checkGrace() does. It closes nothing itself: idleExpired() merely tells the
// listener, and clearing idleRunning_ lets a later check start the clock anew.
void EngineServiceCore::checkIdle()
{
    const bool now = idle();
    if (now == idleRunning_)
        return;
    idleRunning_ = now;
    const quint64 round = ++idleRound_;
    if (!now)
        return;
    timers_.singleShot(settings_.idleExit, this, [this, round] {
        if (round != idleRound_)
            return;
        idleRunning_ = false;
        if (idle())
            Q_EMIT idleExpired();
    });
}

} // namespace orlix::platform
