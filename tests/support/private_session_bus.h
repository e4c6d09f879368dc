#pragma once

#include "support/dbus_daemon.h"

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>

namespace orlix::test {

// A session bus of the test's own: a dbus-daemon that nothing else reaches,
// with no service started on demand, so what a test finds on it (a name
// taken, a signal, a call) is its own and not another test's or the
// desktop's.
class PrivateSessionBus {
public:
    // Starts the daemon and waits until it answers; false with the reason.
    bool start(QString *why);
    const QString &address() const { return daemon_.address(); }
    // A new connection of this process to the bus, under `name`.
    QDBusConnection connect(const QString &name) { return daemon_.connect(name); }

private:
    QTemporaryDir folder_;
    DbusDaemon daemon_;
};

} // namespace orlix::test
