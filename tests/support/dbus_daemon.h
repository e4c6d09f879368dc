#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace orlix::test {

// A dbus-daemon of a test's own, run from a configuration the test wrote.
// Its connections are closed and the daemon ended with the object, so no
// daemon outlives the test that started it.
class DbusDaemon {
public:
    DbusDaemon() = default;
    ~DbusDaemon();
    DbusDaemon(const DbusDaemon &) = delete;
    DbusDaemon &operator=(const DbusDaemon &) = delete;

    // Starts the daemon and waits until it says its address; false with the reason.
    bool start(const QString &configPath, const QProcessEnvironment &environment, QString *why);
    bool running() const { return process_.state() == QProcess::Running; }
    const QString &address() const { return address_; }
    // A new connection of this process to the bus, under `name`.
    QDBusConnection connect(const QString &name);

private:
    QProcess process_;
    QString address_;
    QStringList connections_;
};

} // namespace orlix::test
