/*
 * Gives a test a D-Bus system bus of its own, configured from files written into a temporary
 * folder. start() writes the activation file and the bus configuration and then launches the
 * daemon; the service itself runs only once a call to its name makes the bus activate it. The
 * service's pid is therefore asked of the bus each time, and stopping the service depends on the
 * daemon still running. Calls by a second user go out through separate processes, while this
 * process keeps handling events, since it may have to answer them.
 */
#include "integration/engine_service/private_system_bus.h"

#include "platform/linux/engine/engine_process.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

namespace orlix::test {

namespace {

// Succeeds only when the whole text was accepted. Truncating keeps nothing of a file that was
// there before.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

// Only stores the options; no file is written and nothing runs before start().
PrivateSystemBus::PrivateSystemBus(Options options) : options_(std::move(options)) {}

// The service is stopped here, in the body, because the daemon is a member and is destroyed only
// afterwards. Once the daemon is gone there is no bus left to name the service's pid.
PrivateSystemBus::~PrivateSystemBus()
{
    stopService();
}

// On failure returns false and puts the reason in *why, which must not be null.
bool PrivateSystemBus::start(QString *why)
{
    if (!folder_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    // nobody must reach the socket in it.
    ::chmod(QFile::encodeName(folder_.path()).constData(), 0755);
    const QString socket = folder_.filePath(QStringLiteral("bus"));
    const QString listen = QStringLiteral("unix:path=") + socket;
    const QString services = folder_.filePath(QStringLiteral("services"));
    QDir().mkpath(services);
    // With no engine binary the services folder stays empty. The bus then knows no program for the
    // name, which is how a test plays a system without the service.
    if (!options_.engineBinary.isEmpty()) {
        // The four values are filled in by one arg() call, so a "%2" inside a path would not be
        // replaced in its turn.
        const QString activation = QStringLiteral("[D-BUS Service]\nName=org.orlixvpn.Engine\nExec=%1 "
                                                  "--working-folder=%2 --sing-box=%3 --engine-user=%4\nUser=root\n")
                                       .arg(QStringLiteral(ORLIX_BIN_DIR "/orlixvpn-engine"), options_.workingFolder,
                                            options_.engineBinary, options_.engineUser);
        if (!writeFile(services + QStringLiteral("/org.orlixvpn.Engine.service"), activation.toUtf8())) {
            *why = QStringLiteral("the activation file could not be written");
            return false;
        }
    }
    // The defaults of Debian's system bus, then the package's own policy.
    const QString config =
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
  </policy>
  <!-- The stand-in for polkit, as polkitd's own policy lets it be. -->
  <policy user="root">
    <allow own="org.freedesktop.PolicyKit1"/>
  </policy>
  <policy context="default">
    <allow send_destination="org.freedesktop.PolicyKit1" send_interface="org.freedesktop.PolicyKit1.Authority"/>
  </policy>
  <include>%3</include>
</busconfig>
)")
            .arg(listen, services, QStringLiteral(ORLIX_SOURCE_DIR "/service/dbus/org.orlixvpn.Engine.conf"));
    const QString configPath = folder_.filePath(QStringLiteral("bus.conf"));
    if (!writeFile(configPath, config.toUtf8())) {
        *why = QStringLiteral("the bus configuration could not be written");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What the activated service connects to as its system bus.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), listen);
    return daemon_.start(configPath, environment, why);
}

// Gives 0 when nobody owns the name. The question doesn't activate the service, so it can be asked
// at any time without changing what a test observes.
qint64 PrivateSystemBus::servicePid()
{
    QDBusConnection bus = connect(QStringLiteral("orlix-test-bus-query"));
    const QDBusReply<uint> pid = bus.interface()->servicePid(QStringLiteral("org.orlixvpn.Engine"));
    return pid.isValid() ? pid.value() : 0;
}

// True when there is nothing to stop or the process has ended, false when it is still alive after
// 20 seconds.
bool PrivateSystemBus::stopService()
{
    const qint64 pid = daemon_.running() ? servicePid() : 0;
    if (pid == 0)
        return true;
    platform::engine_process::terminate(pid);
    return waitUntil([&] { return !platform::engine_process::isAlive(pid); }, 20s);
}

// Changing the user needs root. Clearing the groups matters because the child would otherwise keep
// root's supplementary groups, and "--" keeps setpriv from reading the command's options as its
// own.
PrivateSystemBus::Run PrivateSystemBus::runAsNobody(const QStringList &command)
{
    QProcess process;
    QStringList arguments{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QStringLiteral("--")};
    arguments << command;
    process.start(QStringLiteral("setpriv"), arguments);
    Run run;
    // Its calls are answered by this process (the stand-in for polkit): keep the events flowing.
    if (!process.waitForStarted(5000) || !waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20s))
        return run;
    // A process ended by a signal has no exit code of its own and is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Arguments are in the notation of dbus-send, type and value: "UrlTest" with "string:proxy" calls
// org.orlixvpn.Engine.UrlTest with one text. --print-reply makes it wait for the answer, so an
// error reaches the exit code and the error output.
PrivateSystemBus::Run PrivateSystemBus::callAsNobody(const QString &method, const QStringList &arguments)
{
    QStringList command{QStringLiteral("dbus-send"),
                        QStringLiteral("--bus=") + daemon_.address(),
                        QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.orlixvpn.Engine"),
                        QStringLiteral("/org/orlixvpn/Engine"),
                        QStringLiteral("org.orlixvpn.Engine.") + method};
    command << arguments;
    return runAsNobody(command);
}

} // namespace orlix::test
