#pragma once

#include "support/dbus_daemon.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orlix::test {

// A system bus of the test's own: dbus-daemon with a configuration like the
// system's (calls denied unless a policy allows them) that includes the bus
// policy the package installs, and an activation file that starts the built
// engine service on it with the test's working folder, fake engine and engine user.
class PrivateSystemBus {
public:
    struct Options {
        QString engineBinary;  // empty: the service is not installed on this bus
        QString workingFolder; // the service's
        // The system user the service runs the engine as: one every Debian
        // system has, so that no test adds a user to the machine.
        QString engineUser = QStringLiteral("nobody");
    };

    explicit PrivateSystemBus(Options options);
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus &) = delete;
    PrivateSystemBus &operator=(const PrivateSystemBus &) = delete;

    bool start(QString *why);
    const QString &address() const { return daemon_.address(); }
    // A new connection of this process to the bus.
    QDBusConnection connect(const QString &name) { return daemon_.connect(name); }
    // The engine service's process, when it runs.
    qint64 servicePid();
    // Ends the service (as systemd would at a stop) and waits until it is gone.
    bool stopService();

    // Runs a program as user nobody with the bus's address; its exit code,
    // output and error text.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run runAsNobody(const QStringList &command);
    // dbus-send of one method of the engine service, as nobody.
    Run callAsNobody(const QString &method, const QStringList &arguments = {});

private:
    Options options_;
    QTemporaryDir folder_;
    DbusDaemon daemon_;
};

} // namespace orlix::test
