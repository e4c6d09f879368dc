#include "runner/app_library.h"
#include "runner/main_window.h"
#include "runner/platform_plugins.h"
#include "runner/single_instance.h"
#include "runner/smoke_report.h"

#include "platform/api/window_control.h"

#include <QApplication>
#include <QCommandLineParser>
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
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrlixVPN"));
    QApplication::setOrganizationName(QStringLiteral("OrlixVPN"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption smokeTest(QStringLiteral("smoke-test"),
                                 QStringLiteral("Show the window, print its size as JSON and quit."));
    parser.addOption(smokeTest);
    QCommandLineOption engine(QStringLiteral("engine"),
                              QStringLiteral("VPN engine host: process (the sing-box binary, default) or simulated "
                                             "(a stand-in for demos without a real tunnel)."),
                              QStringLiteral("host"), QStringLiteral("process"));
    parser.addOption(engine);
    parser.process(application);

    const auto engineKind = orlix::runner::engineHostKindFromName(parser.value(engine));
    if (!engineKind)
        return fail(2, QStringLiteral("unknown engine host '%1' (use process or simulated)").arg(parser.value(engine)));

    // A smoke test checks this installation and quits; it leaves a running
    // instance alone.
    orlix::runner::SingleInstance instance;
    if (!parser.isSet(smokeTest) && instance.notifyRunning())
        return 0;

    orlix::runner::MainWindow window;
    orlix::platform::PluginRegistry registry;
    orlix::runner::registerPlatformPlugins(registry, *engineKind, window);

    orlix::runner::AppLibrary library(orlix::runner::AppLibrary::defaultPath());
    if (const QString error = library.load(); !error.isEmpty())
        return fail(2, error);

    if (const int status = library.entry()(&registry, &window); status != 0)
        return fail(3, QStringLiteral("the application library could not start (status %1)").arg(status));

    if (!parser.isSet(smokeTest)) {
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
    if (parser.isSet(smokeTest))
        orlix::runner::reportWindowAndQuit(window);
    window.show();
    return application.exec();
}
