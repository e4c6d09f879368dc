#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orlix::test {

// A session bus of the test's own: a dbus-daemon that nothing else reaches,
// with no service started on demand, so what a test finds on it (a name
// taken, a signal, a call) is its own and not another test's or the
// desktop's.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Starts the daemon and waits until it answers; false with the reason.
    bool start(QString *why);
    const QString &address() const { return address_; }
    // A new connection of this process to the bus, under `name`.
    QDBusConnection connect(const QString &name);

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

} // namespace orlix::test
