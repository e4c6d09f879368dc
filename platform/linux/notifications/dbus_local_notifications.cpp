/*
 * Shows notifications through the desktop's D-Bus service and hands the payload of a clicked one
 * to the application. show() sends the request without waiting for its reply; the reply brings the
 * id under which remember() files the payload. A later click looks the payload up by that id, and
 * a close discards it. payloads_ and order_ hold the same ids, so both must change together.
 * Clicks arrive only after initialize() has subscribed to the signals.
 */
#include "dbus_local_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "orlix.notifications")

constexpr auto kAppName = "OrlixVPN";
// The installed desktop entry, without ".desktop", and the icon theme's name
// of the logo.
constexpr auto kDesktopEntry = "org.orlixvpn.OrlixVPN";
constexpr auto kIconName = "orlixvpn";
// The action a click on the notification itself invokes.
constexpr auto kDefaultAction = "default";
// The desktop's own default display time.
constexpr int kDefaultTimeout = -1;

} // namespace

DBusLocalNotifications::DBusLocalNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent), bus_(std::move(bus))
{
}

void DBusLocalNotifications::initialize(OpenedHandler onOpened)
{
    // A repeated call replaces the handler but does not subscribe again. While the bus is not
    // connected, listening_ stays false, so a later call can still subscribe.
    onOpened_ = std::move(onOpened);
    if (listening_ || !bus_.isConnected())
        return;
    listening_ = true;
    // The slots are looked up by these strings at run time, so renaming one or changing its
    // parameters still compiles but breaks the subscription.
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

void DBusLocalNotifications::show(const LocalNotification &notification)
{
    // This asks whether the service's name has an owner right now; one that is merely installed
    // but not running counts as absent.
    if (!bus_.isConnected() || !bus_.interface() ||
        !bus_.interface()->isServiceRegistered(QString::fromLatin1(kService)).value()) {
        qCInfo(lcNotifications) << "No desktop notification service; notification" << notification.id << "not shown";
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    // The desktop entry names the program (its icon, its settings in the
    // desktop's notification panel); the icon is the one the package installs.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry)}};
    // The order is fixed by Notify. The 0 asks for a new notification rather than replacing an
    // earlier one, and the actions are a flat list of key and label pairs, here "default" with the
    // title as its label.
    call << QString::fromLatin1(kAppName) << uint(0) << QString::fromLatin1(kIconName) << notification.title
         << notification.body << QStringList{QString::fromLatin1(kDefaultAction), notification.title} << hints
         << kDefaultTimeout;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The payload is copied because the reply comes after show() has returned, when the caller's
    // notification may be gone.
    const QString payload = notification.payload;
    const QPointer<DBusLocalNotifications> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, payload](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            qCInfo(lcNotifications) << "The notification service refused a notification:" << reply.error().message();
            return;
        }
        if (self)
            self->remember(reply.value(), payload);
    });
}

void DBusLocalNotifications::remember(uint id, const QString &payload)
{
    // An id that is already known keeps its place and only gets the new payload, so order_ never
    // holds it twice.
    if (!payloads_.contains(id))
        order_.append(id);
    payloads_.insert(id, payload);
    // When a 65th id is added, the first one in order_ is dropped from both containers, and a
    // later click on that notification is ignored.
    while (order_.size() > kMaxOpen)
        payloads_.remove(order_.takeFirst());
}

void DBusLocalNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    // Ids are the service's, shared with every other application.
    if (actionKey != QLatin1String(kDefaultAction) || !payloads_.contains(id))
        return;
    // The entry stays after a click, so a second click still finds it; closing or the limit
    // removes it. The handler gets a copy, which stays valid if it changes the stored payloads.
    const QString payload = payloads_.value(id);
    if (onOpened_)
        onOpened_(payload);
}

void DBusLocalNotifications::onNotificationClosed(uint id, uint)
{
    // Ids that are not ours, or were already dropped, are not in payloads_, and the list is then
    // not searched.
    if (payloads_.remove(id))
        order_.removeOne(id);
}

} // namespace orlix::platform
