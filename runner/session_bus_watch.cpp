/*
 * Turns the session bus's Disconnected signal into at most one call of the stored callback;
 * without a connected bus, nothing is subscribed and watching() stays false.
 */
#include "runner/session_bus_watch.h"

#include <QDBusConnection>

#include <utility>

namespace orlix::runner {

SessionBusWatch::SessionBusWatch(std::function<void()> onGone, QObject *parent)
    : QObject(parent), onGone_(std::move(onGone))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // libdbus delivers this to the connection itself when the bus closes it.
    watching_ = bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                            QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                            SLOT(onDisconnected()));
}

void SessionBusWatch::onDisconnected()
{
    // The member is emptied before the call, so a repeated signal finds nothing to run.
    if (onGone_)
        std::exchange(onGone_, {})();
}

} // namespace orlix::runner
