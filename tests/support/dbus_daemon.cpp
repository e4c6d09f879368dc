/*
 * Runs a private dbus-daemon as a child process and hands out connections to it. start() has to
 * succeed before connect(), because it reads the address that connect() uses; the destructor
 * undoes both, connections first.
 */
#include "support/dbus_daemon.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace orlix::test {

DbusDaemon::~DbusDaemon()
{
    for (const QString &name : std::as_const(connections_))
        QDBusConnection::disconnectFromBus(name);
    if (process_.state() != QProcess::NotRunning) {
        // A polite stop gets 5 seconds before the kill; the wait after it reaps the process before
        // QProcess is destroyed.
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
}

bool DbusDaemon::start(const QString &configPath, const QProcessEnvironment &environment, QString *why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        *why = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --nofork the child stays the daemon itself, so state() and terminate() act on it; the
    // address goes to stdout, which is read below.
    process_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configPath,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!process_.waitForStarted(10000)) {
        *why = QStringLiteral("dbus-daemon could not be started: ") + process_.errorString();
        return false;
    }
    // The daemon writes its address once it listens; a loaded machine may
    // take a while to get there.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    // Waits in steps of 100 ms, so an early exit of the daemon is noticed long before the
    // deadline.
    while (!process_.canReadLine() && process_.state() == QProcess::Running && !deadline.hasExpired())
        process_.waitForReadyRead(100);
    if (!process_.canReadLine()) {
        *why = process_.state() == QProcess::Running ? QStringLiteral("dbus-daemon did not say its address within 30 s")
                                                     : QStringLiteral("dbus-daemon refused its configuration");
        return false;
    }
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
    return true;
}

QDBusConnection DbusDaemon::connect(const QString &name)
{
    // Remembered so that the destructor can disconnect the name.
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

} // namespace orlix::test
