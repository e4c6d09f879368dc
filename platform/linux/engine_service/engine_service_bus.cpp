/*
 * Carries calls and events between the system bus and the engine service core. A call is accepted
 * at once and answered later by a coroutine: it asks the bus daemon for the caller's user, checks
 * the argument signature, lets the core act, and sends back a reply or a named error. In the other
 * direction, events of the core become signals addressed to single connections. Each client the
 * core reports is watched, and when it leaves the bus its cached user is dropped and the core is
 * told.
 */
#include "platform/linux/engine_service/engine_service_bus.h"

#include "platform/api/platform_error.h"
#include "platform/linux/engine_service/engine_service_names.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

// Coroutines here never pass temporaries inside a co_await expression: g++ 12
// destroys such a temporary twice. Tasks are made first, then awaited.

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcEngineBus, "orlix.engine.service.bus")

const QString kInterface = QString::fromLatin1(engine_service::kInterface);

// The code becomes the last part of a D-Bus error name, where not every character is allowed.
// ALREADY_RUNNING goes through as it is; an empty code, one with a dash or one longer than 64
// characters becomes FAILED.
QString errorNameOf(const QString &code)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]{0,63}$"));
    return QString::fromLatin1(engine_service::kErrorPrefix) +
           (plain.match(code).hasMatch() ? code : QStringLiteral("FAILED"));
}

// Both parameters are taken by value, as the coroutine's frame must keep them while it waits. A
// failed call does not throw here: the reply is then an error message, and callers look at its
// type.
QCoro::Task<QDBusMessage> callBus(QDBusConnection bus, QDBusMessage call)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QDBusMessage busDaemonCall(const QString &method, const QString &name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), method);
    call << name;
    return call;
}

} // namespace

EngineServiceBus::EngineServiceBus(EngineServiceCore &core, QDBusConnection bus, QObject *parent)
    : QDBusVirtualObject(parent), core_(core), bus_(std::move(bus))
{
    watcher_.setConnection(bus_);
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // A unique name does not come back, so what is kept for it can go. The core is told last, when
    // the bus side has already forgotten the client.
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &name) {
        watcher_.removeWatchedService(name);
        uids_.remove(name);
        core_.clientGone(name);
    });
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle.
    connect(&core_, &EngineServiceCore::clientAdded, this, [this](const QString &name) { watch(name); });
    connect(&core_, &EngineServiceCore::eventFor, this, &EngineServiceBus::deliver);
}

bool EngineServiceBus::registerObject()
{
    return bus_.registerVirtualObject(QString::fromLatin1(engine_service::kObjectPath), this);
}

// Describes the interface to callers that ask. dispatch() does not read this text, so a method or
// signature changed there must be changed here as well.
QString EngineServiceBus::introspect(const QString &) const
{
    return QStringLiteral(R"(<interface name="org.orlixvpn.Engine">
  <method name="Attach"><arg name="state" type="i" direction="out"/></method>
  <method name="State"><arg name="state" type="i" direction="out"/></method>
  <method name="CheckPermission"><arg name="granted" type="b" direction="out"/></method>
  <method name="RequestPermission"><arg name="granted" type="b" direction="out"/></method>
  <method name="CheckConfig"><arg name="config" type="s" direction="in"/></method>
  <method name="Start"><arg name="config" type="s" direction="in"/></method>
  <method name="Stop"/>
  <method name="CloseAllConnections"/>
  <method name="UrlTest"><arg name="group" type="s" direction="in"/></method>
  <method name="SelectOutbound"><arg name="group" type="s" direction="in"/><arg name="outbound" type="s" direction="in"/></method>
  <method name="ControlApi"><arg name="port" type="q" direction="out"/><arg name="secret" type="s" direction="out"/></method>
  <signal name="StateChanged"><arg name="state" type="i"/></signal>
  <signal name="Traffic"><arg name="json" type="s"/></signal>
  <signal name="Alert"><arg name="text" type="s"/></signal>
  <signal name="Groups"><arg name="json" type="s"/></signal>
</interface>
)");
}

bool EngineServiceBus::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    // False hands the message back to Qt D-Bus; this happens to calls on other interfaces and to
    // calls that name none.
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kInterface)
        return false;
    answer(message);
    return true;
}

// Nobody awaits this, so failures are turned into error replies here. A PlatformError gives the
// caller its code and message; the text of another std::exception goes to the log alone.
QCoro::Task<> EngineServiceBus::answer(QDBusMessage message)
{
    QPointer<EngineServiceBus> self(this);
    // A copy of the connection, so that sending the reply does not depend on this object still
    // being there.
    QDBusConnection bus = bus_;
    QDBusMessage reply;
    try {
        auto asking = uidOf(message.service());
        const std::optional<unsigned> uid = co_await std::move(asking);
        if (!self)
            co_return;
        if (!uid)
            throw PlatformError(QStringLiteral("UNKNOWN_CALLER"), QStringLiteral("the caller's user is unknown"));
        auto dispatching = dispatch(message, EngineCaller{message.service(), *uid});
        reply = co_await std::move(dispatching);
    } catch (const PlatformError &error) {
        reply = message.createErrorReply(errorNameOf(error.code()), error.message().value_or(error.code()));
    } catch (const std::exception &error) {
        qCWarning(lcEngineBus) << "A call failed unexpectedly:" << error.what();
        reply = message.createErrorReply(errorNameOf(QStringLiteral("FAILED")), QStringLiteral("the call failed"));
    }
    // The call has been carried out all the same; only the reply is left out.
    if (!message.isReplyRequired())
        co_return;
    bus.send(reply);
}

QCoro::Task<QDBusMessage> EngineServiceBus::dispatch(QDBusMessage message, EngineCaller caller)
{
    const QString method = message.member();
    const QString signature = message.signature();
    const QVariantList arguments = message.arguments();
    // Must run before text(): a matching signature proves that the arguments exist, so "ss" makes
    // indexes 0 and 1 valid. The signature quoted in the error is cut to 64 characters, as the
    // caller chooses its length.
    const auto expect = [&](const char *wanted) {
        if (signature != QLatin1String(wanted))
            throw PlatformError(
                QString::fromLatin1(engine_service::kBadArgument),
                QStringLiteral("%1 takes (%2), not (%3)").arg(method, QLatin1String(wanted), signature.left(64)));
    };
    const auto text = [&](int index) { return arguments.at(index).toString(); };

    if (method == u"Attach") {
        expect("");
        auto attaching = core_.attach(caller);
        const int state = co_await std::move(attaching);
        co_return message.createReply(state);
    }
    if (method == u"State") {
        expect("");
        co_return message.createReply(core_.state(caller));
    }
    if (method == u"CheckPermission" || method == u"RequestPermission") {
        expect("");
        auto asking = core_.permission(caller, method == u"RequestPermission");
        const bool granted = co_await std::move(asking);
        co_return message.createReply(granted);
    }
    if (method == u"CheckConfig" || method == u"Start") {
        expect("s");
        // A task starts running when it is made, so just the chosen one may be created.
        auto running = method == u"Start" ? core_.start(caller, text(0)) : core_.checkConfig(caller, text(0));
        co_await std::move(running);
        co_return message.createReply();
    }
    if (method == u"Stop" || method == u"CloseAllConnections") {
        expect("");
        auto running = method == u"Stop" ? core_.stop(caller) : core_.closeAllConnections(caller);
        co_await std::move(running);
        co_return message.createReply();
    }
    if (method == u"UrlTest") {
        expect("s");
        auto testing = core_.urlTest(caller, text(0));
        co_await std::move(testing);
        co_return message.createReply();
    }
    if (method == u"SelectOutbound") {
        expect("ss");
        auto selecting = core_.selectOutbound(caller, text(0), text(1));
        co_await std::move(selecting);
        co_return message.createReply();
    }
    if (method == u"ControlApi") {
        expect("");
        const auto api = core_.controlApi(caller);
        // Qt sends ushort as the D-Bus type q; a plain int would go out as i and break the
        // declared signature.
        co_return message.createReply({QVariant::fromValue(ushort(api.port)), QString::fromLatin1(api.secret)});
    }
    co_return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                       QStringLiteral("no method %1").arg(method.left(64)));
}

// The answer is cached per unique name, so later calls skip the round trip. An error, or a reply
// that is not a single unsigned number, gives none and is not cached, so the next call asks again.
QCoro::Task<std::optional<unsigned>> EngineServiceBus::uidOf(QString busName)
{
    if (const auto known = uids_.constFind(busName); known != uids_.cend())
        co_return *known;
    QPointer<EngineServiceBus> self(this);
    auto asking = callBus(bus_, busDaemonCall(QStringLiteral("GetConnectionUnixUser"), busName));
    const QDBusMessage reply = co_await std::move(asking);
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("u"))
        co_return std::nullopt;
    const unsigned uid = reply.arguments().constFirst().toUInt();
    uids_.insert(busName, uid);
    co_return uid;
}

QCoro::Task<> EngineServiceBus::watch(QString busName)
{
    QPointer<EngineServiceBus> self(this);
    watcher_.addWatchedService(busName);
    // It may have left before the watch began.
    auto asking = callBus(bus_, busDaemonCall(QStringLiteral("NameHasOwner"), busName));
    const QDBusMessage reply = co_await std::move(asking);
    // If the unregistration signal came during the wait, its handler has already removed the name
    // and told the core, so there is nothing left to do.
    if (!self || !watcher_.watchedServices().contains(busName))
        co_return;
    // Only a clear "no owner" counts as gone; after a failed query the client stays, and the
    // watcher is left to report its departure.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("b") &&
        !reply.arguments().constFirst().toBool()) {
        watcher_.removeWatchedService(busName);
        uids_.remove(busName);
        core_.clientGone(busName);
    }
}

void EngineServiceBus::deliver(const QStringList &busNames, EngineStream stream, const QVariant &payload)
{
    QString name;
    QVariant argument;
    switch (stream) {
    case EngineStream::state:
        name = QStringLiteral("StateChanged");
        argument = payload.toInt();
        break;
    case EngineStream::alerts:
        name = QStringLiteral("Alert");
        argument = payload.toString();
        break;
    case EngineStream::traffic:
    case EngineStream::groups:
        name = stream == EngineStream::traffic ? QStringLiteral("Traffic") : QStringLiteral("Groups");
        // Traffic and groups travel as one string of compact JSON, matching the s in the
        // introspection text.
        argument = QString::fromUtf8(QJsonDocument::fromVariant(payload).toJson(QJsonDocument::Compact));
        break;
    }
    for (const QString &busName : busNames) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            busName, QString::fromLatin1(engine_service::kObjectPath), kInterface, name);
        signal << argument;
        bus_.send(signal);
    }
}

} // namespace orlix::platform
