#include "support/private_session_bus.h"

#include <QDir>
#include <QFile>

namespace orlix::test {

bool PrivateSessionBus::start(QString *why)
{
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
    return daemon_.start(configPath, QProcessEnvironment::systemEnvironment(), why);
}

} // namespace orlix::test
