/*
 * Asks polkit over D-Bus whether one bus client may perform the engine action, and turns the reply
 * into a PermissionAnswer. The call is asynchronous and the coroutine suspends until it finishes,
 * so the event loop keeps running meanwhile. A D-Bus error, a timeout or a reply of another shape
 * is thrown as a PlatformError with kPermissionCheckFailed, so callers can tell "no decision" from
 * "not authorised".
 */
#include "platform/linux/engine_service/polkit_authority.h"

#include "platform/api/platform_error.h"
#include "platform/linux/engine_service/engine_service_names.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMetaType>

namespace orlix::platform {

namespace {

constexpr unsigned kAllowUserInteraction = 1;

PlatformError checkFailed(const QString &why)
{
    return PlatformError(QString::fromLatin1(engine_service::kPermissionCheckFailed),
                         QStringLiteral("the system's authorisation service (polkit) could not decide: ") + why);
}

} // namespace

QCoro::Task<PermissionAnswer> PolkitAuthority::check(QString busName, bool interactive)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.PolicyKit1"), QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
        QStringLiteral("org.freedesktop.PolicyKit1.Authority"), QStringLiteral("CheckAuthorization"));
    // (sa{sv}) subject: the caller's bus name, so polkit asks the bus who it is.
    QDBusArgument subject;
    // The argument is streamed member by member in signature order: the kind of subject, then its
    // details. The name is wrapped in QDBusVariant because the map's values are of type v, not s.
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name");
    subject.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    subject.beginMapEntry();
    subject << QStringLiteral("name") << QDBusVariant(busName);
    subject.endMapEntry();
    subject.endMap();
    subject.endStructure();
    QDBusArgument details;
    // Even an empty map is opened with its key and value types, since the signature a{ss} is
    // derived from them.
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    call << QVariant::fromValue(subject) << QString::fromLatin1(engine_service::kPolkitAction)
         << QVariant::fromValue(details) << uint(interactive ? kAllowUserInteraction : 0u) << QString();

    // An interactive check waits for a person, so by default it gets 300000 ms against 25000 ms
    // for a silent one.
    const auto limit = interactive ? interactiveTimeout : timeout;
    QDBusPendingCallWatcher watcher(bus_.asyncCall(call, int(limit.count())));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    // Checking the signature first guarantees that the two booleans read below are there.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.signature() != QLatin1String("(bba{ss})"))
        throw checkFailed(reply.type() == QDBusMessage::ErrorMessage
                              ? reply.errorName() + QStringLiteral(": ") + reply.errorMessage().left(300)
                              : QStringLiteral("an answer of another form"));
    const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
    PermissionAnswer answer;
    // The const on result selects the reading overload of beginStructure(); the non-const one is
    // for writing.
    result.beginStructure();
    result >> answer.authorized >> answer.challenge;
    result.endStructure(); // the details are not used
    co_return answer;
}

} // namespace orlix::platform
