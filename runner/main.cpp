#include "platform/api/launch_options.h"
#include "runner/app_library.h"
#include "runner/command_line.h"
#include "runner/main_window.h"
#include "runner/platform_plugins.h"
#include "runner/single_instance.h"
#include "runner/smoke_report.h"

#include "platform/api/window_control.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

int fail(int code, const QString &message)
{
    std::fprintf(stderr, "orlixvpn: %s\n", message.toLocal8Bit().constData());
    return code;
}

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

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrlixVPN"));
    QApplication::setOrganizationName(QStringLiteral("OrlixVPN"));

    // A smoke test checks this installation and quits; it leaves a running
    // instance alone.
    orlix::runner::SingleInstance instance;
    if (!smokeTest && instance.notifyRunning())
        return 0;

    orlix::runner::MainWindow window;
    orlix::platform::PluginRegistry registry;
    orlix::runner::registerPlatformPlugins(registry, commandLine.engine, window);
    if (!commandLine.apiBase.isEmpty())
        registry.add(
            std::make_shared<orlix::platform::LaunchOptions>(orlix::platform::LaunchOptions{commandLine.apiBase}));

    orlix::runner::AppLibrary library(orlix::runner::AppLibrary::defaultPath());
    if (const QString error = library.load(); !error.isEmpty())
        return fail(2, error);

    if (const int status = library.entry()(&registry, &window); status != 0)
        return fail(3, QStringLiteral("the application library could not start (status %1)").arg(status));

    if (!smokeTest) {
        auto windowControl = registry.get<orlix::platform::WindowControl>();
        const bool listening = instance.listen([windowControl] {
            std::printf("orlixvpn: a second launch asked for the window\n");
            std::fflush(stdout);
            windowControl->show();
        });
        if (!listening)
            std::fprintf(stderr, "orlixvpn: a second launch cannot reach this one: %s\n",
                         instance.errorString().toLocal8Bit().constData());
    }
    if (smokeTest)
        orlix::runner::reportWindowAndQuit(window);
    window.show();
    return application.exec();
}
