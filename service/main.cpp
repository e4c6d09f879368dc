// orlixvpn-engine: the VPN engine as a system service. Started by D-Bus
// activation (through its systemd unit) as root, it owns the sing-box process
// for the whole system and lets polkit decide who may start it. sing-box
// itself never runs as root: it runs as the package's system user with only
// the capabilities a tunnel needs.

#include "platform/api/platform_error.h"
#include "platform/linux/engine/engine_account.h"
#include "platform/linux/engine/process_engine_host.h"
#include "platform/linux/engine_service/engine_service_bus.h"
#include "platform/linux/engine_service/engine_service_core.h"
#include "platform/linux/engine_service/engine_service_names.h"
#include "platform/linux/engine_service/polkit_authority.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#ifndef ORLIX_SERVICE_SINGBOX_PATHS
#define ORLIX_SERVICE_SINGBOX_PATHS "/usr/bin/sing-box:/usr/local/bin/sing-box"
#endif
#ifndef ORLIX_SERVICE_WORKING_FOLDER
#define ORLIX_SERVICE_WORKING_FOLDER "/run/orlixvpn"
#endif
#ifndef ORLIX_SERVICE_ENGINE_USER
#define ORLIX_SERVICE_ENGINE_USER "orlixvpn-engine"
#endif

namespace {

int signalPipe[2] = {-1, -1};

// Also before the event loop runs.
void quitSoon()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// The engine binary is taken from fixed system paths only, never from a caller.
QString firstExecutable(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isAbsolute() && info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return paths.value(0);
}

// Opens the rules (adopting an engine of an earlier run), then takes the bus
// name: a caller activated by it finds everything ready.
QCoro::Task<> openService(orlix::platform::EngineServiceCore &core, QDBusConnection bus, int &status)
{
    try {
        auto opening = core.open();
        co_await std::move(opening);
    } catch (const orlix::platform::PlatformError &error) {
        std::fprintf(stderr, "orlixvpn-engine: %s\n", qPrintable(error.toString()));
        status = 1;
        quitSoon();
        co_return;
    }
    if (!bus.registerService(QString::fromLatin1(orlix::platform::engine_service::kBusName))) {
        std::fprintf(stderr, "orlixvpn-engine: the bus name could not be taken: %s\n",
                     qPrintable(bus.lastError().message()));
        status = 1;
        quitSoon();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orlixvpn-engine"));

    // The options are for whoever starts the program, which on a system is
    // the unit file (root); a caller on the bus has no say in them.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("OrlixVPN engine service (system D-Bus)"));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("working-folder"),
                                    QStringLiteral("The engine's working folder (root only)."), QStringLiteral("path"),
                                    QStringLiteral(ORLIX_SERVICE_WORKING_FOLDER));
    const QCommandLineOption engine(QStringLiteral("sing-box"),
                                    QStringLiteral("The sing-box binary (default: the first of %1).")
                                        .arg(QStringLiteral(ORLIX_SERVICE_SINGBOX_PATHS)),
                                    QStringLiteral("path"));
    const QCommandLineOption engineUser(QStringLiteral("engine-user"),
                                        QStringLiteral("The system user sing-box runs as (default: %1; never root).")
                                            .arg(QStringLiteral(ORLIX_SERVICE_ENGINE_USER)),
                                        QStringLiteral("name"), QStringLiteral(ORLIX_SERVICE_ENGINE_USER));
    parser.addOption(folder);
    parser.addOption(engine);
    parser.addOption(engineUser);
    parser.process(app);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("orlixvpn-engine: socketpair");
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { quitSoon(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "orlixvpn-engine: no system bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }

    const QStringList binaries = parser.isSet(engine)
                                     ? QStringList{parser.value(engine)}
                                     : QStringLiteral(ORLIX_SERVICE_SINGBOX_PATHS).split(u':', Qt::SkipEmptyParts);
    orlix::platform::ProcessEngineHostOptions options;
    options.binaryPath = firstExecutable(binaries);
    // Never empty here: the service runs no engine as itself (root).
    options.engineUser = parser.value(engineUser);
    if (options.engineUser.isEmpty()) {
        std::fprintf(stderr, "orlixvpn-engine: --engine-user names no user\n");
        return 1;
    }
    if (!orlix::platform::engine_account::find(options.engineUser))
        std::fprintf(stderr,
                     "orlixvpn-engine: the engine's user %s does not exist (or is root); no engine will start\n",
                     qPrintable(options.engineUser));
    // Declared first: it outlives the rules over it, and its end stops an
    // engine still running (a stop of the service ends the tunnel with it).
    orlix::platform::ProcessEngineHost host(options);
    orlix::platform::PolkitAuthority authority(bus);
    orlix::platform::EngineServiceSettings settings;
    settings.workingPath = parser.value(folder);
    settings.engineBinaries = binaries;
    orlix::platform::EngineServiceCore core(host, authority, settings);
    orlix::platform::EngineServiceBus object(core, bus);
    QObject::connect(&core, &orlix::platform::EngineServiceCore::idleExpired, &app, [] {
        std::fprintf(stderr, "orlixvpn-engine: no engine and no client; exiting\n");
        quitSoon();
    });

    // Without its bus nobody can reach it, nor stop its engine: it ends, and the engine with it.
    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, &app, [bus] {
        if (!bus.isConnected()) {
            std::fprintf(stderr, "orlixvpn-engine: the system bus went away; exiting\n");
            quitSoon();
        }
    });
    busCheck.start(5000);

    if (!object.registerObject()) {
        std::fprintf(stderr, "orlixvpn-engine: the object could not be registered\n");
        return 1;
    }
    int status = 0;
    openService(core, bus, status);
    const int exitCode = app.exec();
    return status != 0 ? status : exitCode;
}
