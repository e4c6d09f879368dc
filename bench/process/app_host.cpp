/*
 * Runs the application library inside a benchmark child and reports its progress to the parent as
 * lines passed to say(). The window, plugin registry, frame observers and stdin commands are set
 * up before the library's entry is called, so a frame drawn early is still reported. The first
 * frame of the splash page then either ends the process or hands over to the session steps.
 * Callbacks hold the window, options and session by reference, which works because they outlive
 * exec().
 */
#include "app_host.h"

#include "child_side.h"
#include "session_steps.h"

#include "platform/api/launch_options.h"
#include "platform/api/window_control.h"
#include "runner/app_library.h"
#include "runner/main_window.h"
#include "runner/platform_plugins.h"
#include "runner/single_instance.h"
#include "runner/smoke_report.h"

#include <QApplication>
#include <QQuickItem>

#include <cstdlib>

namespace orlix::bench {

namespace {

// The time is taken while the line is built, so the cost of writing it falls into the next phase.
void phase(const char *name)
{
    say(QByteArray("phase ") + name + ' ' + QByteArray::number(monotonicNs()));
}

} // namespace

int runAppHost(int argc, char *argv[], const HostOptions &options)
{
    phase("main");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrlixVPN"));
    QApplication::setOrganizationName(QStringLiteral("OrlixVPN"));

    runner::SingleInstance instance;
    // The line starts with "error", so a parent in waitFor fails at once instead of waiting out
    // its time.
    if (!instance.acquire()) {
        say("error another instance holds this runtime folder");
        return 1;
    }

    phase("application");
    runner::MainWindow window;
    platform::PluginRegistry registry;
    runner::registerPlatformPlugins(registry, runner::EngineHostKind::simulated, window);
    phase("plugins");
    if (!options.apiBase.isEmpty())
        registry.add(std::make_shared<platform::LaunchOptions>(platform::LaunchOptions{options.apiBase}));
    const auto windowControl = registry.get<platform::WindowControl>();

    SessionSteps session(window, windowControl, options.email, options.password);
    onFirstFrame(
        window, [] { return true; }, [](qint64 at) { say("window-frame " + QByteArray::number(at)); });
    // The splash's first frame is the still one the library draws before it
    // loads its views; the live one is the page stack's "/splash" page.
    onFirstFrame(
        window,
        [&window] {
            // Looked up again on each check, because the item may not exist yet or may already be
            // gone.
            const auto *still = window.contentItem()->findChild<QQuickItem *>(QStringLiteral("stillSplash"));
            return (still && still->isVisible()) || runner::shownPage(window) == u"/splash";
        },
        [&window](qint64 at) {
            say("frame " + QByteArray::number(at));
            say("graphics " + graphicsName(window));
        });
    onFirstFrame(
        window, [&window] { return runner::shownPage(window) == u"/splash"; },
        [&options, &session](qint64 at) {
            say("page-frame " + QByteArray::number(at));
            // _Exit runs no destructors, so a start-up run spends no time on teardown.
            if (options.run == HostRun::startup)
                std::_Exit(0);
            session.signIn();
        });
    countFrames(window);
    StdinCommands commands;
    commands.on("hide", [&window] {
        // What the tray's hide does when a tray is up.
        window.hide();
        say("hidden");
    });
    commands.on("show-connect", [&session] { session.showAndConnect(); });
    commands.on("reload-tickets", [&session] { session.reloadTickets(); });
    commands.on("usage", [] { say(usageLine()); });
    commands.on("quit", [] { std::_Exit(0); });

    runner::AppLibrary library(runner::AppLibrary::defaultPath());
    // The return value tells the failed step: 1 for the instance, 2 for loading the library, 3 for
    // its entry.
    if (const QString error = library.load(); !error.isEmpty()) {
        say("error " + error.toUtf8());
        return 2;
    }
    phase("library");
    if (library.entry()(&registry, &window) != 0) {
        say("error the application library could not start");
        return 3;
    }
    phase("entry");
    instance.setShowHandler([windowControl](const QByteArray &) { windowControl->show(); });
    instance.listen();
    window.show();
    return application.exec();
}

} // namespace orlix::bench
