#include "platform/api/launch_options.h"
#include "runner/accessibility_bus.h"
#include "runner/app_library.h"
#include "runner/command_line.h"
#include "runner/main_window.h"
#include "runner/platform_plugins.h"
#include "runner/program_end.h"
#include "runner/session_bus_watch.h"
#include "runner/single_instance.h"
#include "runner/smoke_report.h"
#include "runner/termination_signals.h"
#include "runner/window_activation.h"

#include "platform/api/window_control.h"

#include <QApplication>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// How long a later launch waits for a starting instance to take its request.
constexpr auto kInstanceAnswerWait = 15s;
// How long the quit road may take once the session asked the program to end:
// a session manager waits for no one. Whatever is still running then ends
// with the program, the engine told to stop first (it closes by itself).
constexpr auto kQuitOnSignalLimit = 1s;
// How long the teardown after the event loop may take. The sanitizers' build
// checks for leaks at the very end, which takes its own time.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kTeardownLimit = 20s;
#else
constexpr auto kTeardownLimit = 1s;
#endif

int fail(int code, const QString &message)
{
    std::fprintf(stderr, "orlixvpn: %s\n", message.toLocal8Bit().constData());
    return code;
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// What the program is made of, in the order it is made. It goes in the
// reverse order, the application object last, at main()'s return. An end
// without the event loop (ProgramEnd) destroys none of it.
struct Program {
    std::optional<QApplication> application;
    std::optional<orlix::runner::SingleInstance> instance;
    std::optional<orlix::runner::MainWindow> window;
    std::optional<orlix::platform::PluginRegistry> registry;
    std::shared_ptr<orlix::platform::WindowControl> windowControl;
    std::optional<orlix::runner::TerminationSignals> terminationSignals;
    std::optional<orlix::runner::SessionBusWatch> sessionBusWatch;
    std::optional<orlix::runner::AppLibrary> library;
};

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object: it needs a display, and "--help"
    // or a typo must not.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const orlix::runner::CommandLine commandLine = orlix::runner::CommandLine::read(arguments);
    if (!commandLine.run) {
        if (commandLine.exitCode == 0) {
            std::fputs(commandLine.message.toLocal8Bit().constData(), stdout);
            return 0;
        }
        return fail(commandLine.exitCode, commandLine.message);
    }
    const bool smokeTest = commandLine.smokeTest;
    // What the program writes names the user's activity (preferences, the
    // client log, the engine's folder): none of it is for other local users.
    ::umask(0077);
    const QByteArray activationToken = orlix::runner::launchActivationToken();

    // Before the application object: it may lose its display at any time.
    orlix::runner::ProgramEnd::install();
    auto program = std::make_unique<Program>();
    orlix::runner::joinAccessibilityBusWhenPresent();
    program->application.emplace(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrlixVPN"));
    QApplication::setOrganizationName(QStringLiteral("OrlixVPN"));
    // The name of the installed desktop entry and icon: the Wayland app id,
    // and what the desktop shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orlixvpn.OrlixVPN"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orlixvpn")));

    // One instance per user, and only it owns the VPN engine. A smoke test
    // checks this installation and quits: it never becomes the instance and
    // never touches the engine, so it leaves a running instance alone.
    auto &instance = program->instance.emplace();
    orlix::runner::EngineHostKind engine = commandLine.engine;
    if (smokeTest) {
        if (const auto pid = instance.runningInstance()) {
            const QJsonObject line{{QStringLiteral("instance"), QStringLiteral("running")},
                                   {QStringLiteral("pid"), *pid}};
            std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
            return 0;
        }
        // Only the simulated engine is its own: any real one (the service's,
        // or a process another run may adopt) is left alone.
        if (engine != orlix::runner::EngineHostKind::simulated)
            engine = orlix::runner::EngineHostKind::idle;
    } else if (!instance.acquire()) {
        if (instance.notifyRunning(activationToken, kInstanceAnswerWait))
            return 0;
        const auto pid = instance.runningInstance();
        return fail(1,
                    pid ? QStringLiteral("another instance (process %1) is running but does not answer").arg(*pid)
                        : QStringLiteral("cannot tell whether another instance is running: ") + instance.errorString());
    } else if (!instance.listen()) {
        std::fprintf(stderr, "orlixvpn: a second launch cannot reach this one: %s\n",
                     instance.errorString().toLocal8Bit().constData());
    }

    auto &window = program->window.emplace();
    auto &registry = program->registry.emplace();
    orlix::runner::registerPlatformPlugins(registry, engine, window);
    orlix::runner::ProgramEnd::setEngineStop(orlix::runner::engineStopNowOf(registry));
    if (!commandLine.apiBase.isEmpty())
        registry.add(
            std::make_shared<orlix::platform::LaunchOptions>(orlix::platform::LaunchOptions{commandLine.apiBase}));
    program->windowControl = registry.get<orlix::platform::WindowControl>();
    auto windowControl = program->windowControl;

    // The end of the session takes the same road as the tray's Quit: the
    // engine is stopped before the program ends, within a limit.
    bool ending = false;
    const auto endSession = [&ending, windowControl](const char *cause) {
        std::fprintf(stderr, "orlixvpn: %s: disconnecting and quitting\n", cause);
        if (ending)
            return;
        ending = true;
        orlix::runner::ProgramEnd::endWithin(kQuitOnSignalLimit, 0);
        windowControl->requestQuit();
    };
    program->terminationSignals.emplace([endSession](int signal) { endSession(signalName(signal)); });
    program->sessionBusWatch.emplace([endSession] { endSession("the session bus went away"); });

    auto &library = program->library.emplace(orlix::runner::AppLibrary::defaultPath());
    if (const QString error = library.load(); !error.isEmpty())
        return fail(2, error);

    if (const int status = library.entry()(&registry, &window); status != 0)
        return fail(3, QStringLiteral("the application library could not start (status %1)").arg(status));

    if (instance.isInstance()) {
        instance.setShowHandler([&window](const QByteArray &token) {
            std::printf("orlixvpn: a second launch asked for the window\n");
            std::fflush(stdout);
            orlix::runner::activateForLaunch(window, token);
        });
    }
    if (smokeTest)
        orlix::runner::reportWindowAndQuit(window);
    window.show();
    const int status = QApplication::exec();
    orlix::runner::ProgramEnd::finish(kTeardownLimit, status);
    return status;
}
