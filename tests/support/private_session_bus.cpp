#include "support/private_session_bus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace orlix::test {

PrivateSessionBus::PrivateSessionBus() = default;

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString &name : std::as_const(connections_))
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

bool PrivateSessionBus::start(QString *why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        *why = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    if (!folder_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    // An empty service folder of its own in place of the standard ones: a
    // desktop's notification daemon, keyring or portal installed on this
    // machine is never started here.
    const QString services = folder_.filePath(QStringLiteral("services"));
    QDir().mkpath(services);
    const QString config =
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(folder_.path(), services);
    const QString configPath = folder_.filePath(QStringLiteral("session.conf"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) != config.toUtf8().size()) {
        *why = QStringLiteral("the bus configuration could not be written");
        return false;
    }
    file.close();
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configPath,
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(10000)) {
        *why = QStringLiteral("dbus-daemon could not be started: ") + daemon_.errorString();
        return false;
    }
    // The daemon writes its address once it listens; a loaded machine may
    // take a while to get there.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running && !deadline.hasExpired())
        daemon_.waitForReadyRead(100);
    if (!daemon_.canReadLine()) {
        *why = daemon_.state() == QProcess::Running ? QStringLiteral("dbus-daemon did not say its address within 30 s")
                                                    : QStringLiteral("dbus-daemon refused its configuration");
        return false;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    return true;
}

QDBusConnection PrivateSessionBus::connect(const QString &name)
{
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

} // namespace orlix::test
