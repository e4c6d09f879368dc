/*
 * Forwards engine calls to a D-Bus service and passes the service's signals on as events. `invoke`
 * hands back a future at once, `answer` settles it, `handle` maps the method name to a bus member,
 * and `call` sends the message and turns an error reply into a PlatformError. Signals take the
 * other way, through the `on...` slots to the hub's events. Both ways keep `stopNow_` told of the
 * engine's state, so that an end without the event loop knows it. After "initialize" has attached,
 * a service that leaves the bus is attached again.
 */
#include "platform/linux/engine/service_engine_host.h"

#include "platform/api/platform_error.h"
#include "platform/linux/engine_service/engine_service_names.h"

#include <QCoroSignal>
#include <QDBusPendingCallWatcher>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

// Coroutines here never pass temporaries inside a co_await expression: g++ 12
// destroys such a temporary twice. Tasks are made first, then awaited.

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcServiceHost, "orlix.engine.service.client")

using namespace std::chrono_literals;
namespace names = engine_service;

constexpr std::chrono::milliseconds kCallTimeout = 30s;
// Long enough for the start of the service by D-Bus activation and a slow check.
constexpr std::chrono::milliseconds kCheckTimeout = 120s;
// Long enough for a person at an authentication dialog, and for a URL test
// of a large group, which the engine runs ten members at a time.
constexpr std::chrono::milliseconds kLongTimeout = 600s;

// A missing key and a value of another type both give an empty string, so the bus member gets a
// string argument in either case.
QString textArgument(const QVariantMap &arguments, const char *key)
{
    const QVariant value = arguments.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Picks the code by the error's name. One under the service's own prefix keeps what follows the
// prefix as its code; the two names the bus uses for an absent service become kServiceMissing,
// which `handle` tolerates for some methods; the rest, a time-out among them, become
// kServiceFailed with the D-Bus name in the text. The service's message is cut to 1000 characters.
PlatformError errorOf(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    const QString prefix = QString::fromLatin1(names::kErrorPrefix);
    const QString message = reply.errorMessage().left(1000);
    if (name.startsWith(prefix))
        return PlatformError(name.mid(prefix.size()), message);
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return PlatformError(QString::fromLatin1(names::kServiceMissing),
                             QStringLiteral("the VPN engine service (orlixvpn-engine, %1 on the system bus) is not "
                                            "installed")
                                 .arg(QLatin1String(names::kBusName)));
    return PlatformError(QString::fromLatin1(names::kServiceFailed),
                         QStringLiteral("the VPN engine service did not answer: %1 %2").arg(name, message));
}

// A JSON event of the service, or nothing when it is not one.
std::optional<QVariant> decoded(const QString &json)
{
    // The size is checked before parsing, so an oversized event costs no conversion or JSON tree.
    if (json.size() > ServiceEngineHost::kMaxEventBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // An object becomes a QVariantMap and an array a QVariantList; the callers tell by that type
    // whether the event has the shape they expect.
    return document.toVariant();
}

} // namespace

// `stopNow_` is built from `bus_`, not from the parameter, which has been moved from by then; this
// relies on `bus_` being declared before it. The signals are bound by slot signature text, so
// renaming a slot or changing its parameters must be repeated in the SLOT strings here.
ServiceEngineHost::ServiceEngineHost(QDBusConnection bus, QObject *parent)
    : EngineEventHub(parent), bus_(std::move(bus)), stopNow_(std::make_shared<EngineServiceStopNow>(bus_))
{
    const QString service = QString::fromLatin1(names::kBusName);
    const QString path = QString::fromLatin1(names::kObjectPath);
    const QString interface = QString::fromLatin1(names::kInterface);
    bus_.connect(service, path, interface, QStringLiteral("StateChanged"), this, SLOT(onStateChanged(int)));
    bus_.connect(service, path, interface, QStringLiteral("Traffic"), this, SLOT(onTraffic(QString)));
    bus_.connect(service, path, interface, QStringLiteral("Alert"), this, SLOT(onAlert(QString)));
    bus_.connect(service, path, interface, QStringLiteral("Groups"), this, SLOT(onGroups(QString)));
    // A service that ends (or restarts) while we use it: attach again, which
    // starts it again, so that it takes our engine back within its grace.
    serviceWatch_.setConnection(bus_);
    serviceWatch_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    serviceWatch_.addWatchedService(service);
    // Until "initialize" has attached, the end of the service is ignored, so this does not start a
    // service nobody has asked for.
    connect(&serviceWatch_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (attached_)
            reattach();
    });
}

QMetaObject::Connection ServiceEngineHost::listen(EngineStream stream, QObject *context,
                                                  std::function<void(const QVariant &)> listener)
{
    return connectStream(stream, context, std::move(listener));
}

// The coroutine runs at once up to its first wait, so an unknown method has already failed the
// future when this returns. The promise is shared with the coroutine because it has to outlive
// this call.
QFuture<QVariant> ServiceEngineHost::invoke(const QString &method, const QVariant &arguments)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    answer(promise, method, arguments);
    return future;
}

// Catches everything, since nobody awaits this task: an exception reaches the caller only through
// the promise. `finish` follows on both paths, and after the wait no member is touched, only the
// promise.
QCoro::Task<> ServiceEngineHost::answer(std::shared_ptr<QPromise<QVariant>> promise, QString method, QVariant arguments)
{
    try {
        auto handling = handle(std::move(method), arguments.toMap());
        const QVariant result = co_await std::move(handling);
        promise->addResult(result);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

QCoro::Task<QVariant> ServiceEngineHost::handle(QString method, QVariantMap arguments)
{
    // The host can be deleted while a call is waiting, so members are touched after a co_await
    // only when this pointer is still set.
    QPointer<ServiceEngineHost> self(this);
    if (method == QLatin1String("initialize")) {
        // The service keeps its own folders; the client's are not sent. A
        // missing service is no engine yet: the program starts, and the
        // first connect names what is missing.
        try {
            auto attaching = call(QStringLiteral("Attach"), {}, kCheckTimeout);
            const QDBusMessage reply = co_await std::move(attaching);
            if (self) {
                attached_ = true;
                stopNow_->setAttached(true);
                // A reply without arguments reads as state 0, because an invalid QVariant converts
                // to 0.
                stopNow_->setEngineState(reply.arguments().value(0).toInt());
            }
        } catch (const PlatformError &error) {
            // Other failures, such as a refusal or a time-out, still fail "initialize".
            if (error.code() != QLatin1String(names::kServiceMissing))
                throw;
            qCWarning(lcServiceHost) << "No VPN engine service:" << error.toString();
        }
        co_return QVariant();
    }
    if (method == QLatin1String("getServiceState")) {
        try {
            auto asking = call(QStringLiteral("State"), {}, kCallTimeout);
            const QDBusMessage reply = co_await std::move(asking);
            const int state = reply.arguments().value(0).toInt();
            if (self)
                stopNow_->setEngineState(state);
            co_return QVariant(state);
        } catch (const PlatformError &error) {
            if (error.code() != QLatin1String(names::kServiceMissing))
                throw;
        }
        // With no service installed there is no engine, so the answer is 0 rather than an error.
        co_return QVariant(0);
    }
    if (method == QLatin1String("requestVPNPermission")) {
        auto asking = call(QStringLiteral("RequestPermission"), {}, kLongTimeout);
        const QDBusMessage reply = co_await std::move(asking);
        co_return QVariant(reply.arguments().value(0).toBool());
    }
    QString member;
    QVariantList values;
    std::chrono::milliseconds timeout = kCallTimeout;
    if (method == QLatin1String("checkConfig")) {
        member = QStringLiteral("CheckConfig");
        values = {textArgument(arguments, "content")};
        timeout = kCheckTimeout;
    } else if (method == QLatin1String("connect")) {
        member = QStringLiteral("Start");
        // From the call on, an end of the program must stop what it starts.
        stopNow_->setAttached(true);
        stopNow_->setEngineState(1);
        values = {textArgument(arguments, "config")};
    } else if (method == QLatin1String("disconnect")) {
        member = QStringLiteral("Stop");
    } else if (method == QLatin1String("closeAllConnections")) {
        member = QStringLiteral("CloseAllConnections");
    } else if (method == QLatin1String("urlTest")) {
        member = QStringLiteral("UrlTest");
        values = {textArgument(arguments, "groupTag")};
        timeout = kLongTimeout;
    } else if (method == QLatin1String("selectOutbound")) {
        member = QStringLiteral("SelectOutbound");
        values = {textArgument(arguments, "groupTag"), textArgument(arguments, "outboundTag")};
    } else {
        throw PlatformError(QStringLiteral("UNIMPLEMENTED"), QStringLiteral("unknown method ") + method);
    }
    // The methods that get here answer with no value: the reply's contents are dropped, and a
    // failure leaves as the exception `call` throws.
    auto calling = call(member, values, timeout);
    co_await std::move(calling);
    co_return QVariant();
}

QCoro::Task<QDBusMessage> ServiceEngineHost::call(QString member, QVariantList arguments,
                                                  std::chrono::milliseconds timeout)
{
    // Checked first so that the error carries the bus's own reason for the missing connection.
    if (!bus_.isConnected())
        throw PlatformError(QString::fromLatin1(names::kServiceFailed),
                            QStringLiteral("no system bus to reach the VPN engine service: ") +
                                bus_.lastError().message());
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(names::kBusName), QString::fromLatin1(names::kObjectPath),
                                       QString::fromLatin1(names::kInterface), member);
    message.setArguments(arguments);
    // The bus takes the time-out as an int of milliseconds: the longest used here, 600 s, is
    // 600000 and fits easily.
    QDBusPendingCallWatcher watcher(bus_.asyncCall(message, int(timeout.count())));
    // Waits only while the reply is outstanding; one that is already there is read straight away.
    // From here on the code uses locals only, so the host may be gone when it resumes.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw errorOf(reply);
    co_return reply;
}

// Nobody awaits this task either, so a PlatformError is logged here and shown to listeners as a
// state instead of being thrown on.
QCoro::Task<> ServiceEngineHost::reattach()
{
    QPointer<ServiceEngineHost> self(this);
    try {
        auto attaching = call(QStringLiteral("Attach"), {}, kCheckTimeout);
        const QDBusMessage reply = co_await std::move(attaching);
        // Goes through the slot, as a signal of the service would, so `stopNow_` and the listeners
        // both learn the state the service reports now.
        if (self)
            onStateChanged(reply.arguments().value(0).toInt());
    } catch (const PlatformError &error) {
        qCWarning(lcServiceHost) << "The VPN engine service went away and could not be reached again:"
                                 << error.toString();
        // State 0 replaces the last known one, so listeners do not go on showing an engine that
        // can no longer be reached.
        if (self)
            onStateChanged(0);
    }
}

// `stopNow_` is updated before the event goes out, so a listener that ends the program in response
// already finds the new state there.
void ServiceEngineHost::onStateChanged(int state)
{
    stopNow_->setEngineState(state);
    Q_EMIT stateEvent(state);
}

void ServiceEngineHost::onTraffic(const QString &json)
{
    // Valid JSON of another shape is dropped without a word, so listeners of this stream get a map
    // each time.
    if (const auto traffic = decoded(json); traffic && traffic->typeId() == QMetaType::QVariantMap)
        Q_EMIT trafficEvent(*traffic);
}

void ServiceEngineHost::onAlert(const QString &text)
{
    // Text from the service is capped at 4096 characters; a longer alert is cut, not dropped.
    Q_EMIT alertEvent(text.left(4096));
}

void ServiceEngineHost::onGroups(const QString &json)
{
    // Groups must come as a JSON array; an object, which `onTraffic` would accept, is dropped
    // here.
    if (const auto groups = decoded(json); groups && groups->typeId() == QMetaType::QVariantList)
        Q_EMIT groupsEvent(*groups);
}

} // namespace orlix::platform
