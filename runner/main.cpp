#include "runner/app_library.h"
#include "runner/main_window.h"
#include "runner/platform_plugins.h"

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

// With --smoke-test the program reports its window once the first frame is on
// screen, then quits: a way to check an installation without a person.
void reportWindowAndQuit(orlix::runner::MainWindow &window)
{
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window] {
        const bool resizable = window.minimumSize() != window.maximumSize();
        std::printf("{\"library\":\"loaded\",\"width\":%d,\"height\":%d,\"resizable\":%s}\n", window.width(),
                    window.height(), resizable ? "true" : "false");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }, Qt::SingleShotConnection);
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

    orlix::platform::PluginRegistry registry;
    orlix::runner::registerPlatformPlugins(registry, *engineKind);

    orlix::runner::AppLibrary library(orlix::runner::AppLibrary::defaultPath());
    if (const QString error = library.load(); !error.isEmpty())
        return fail(2, error);

    orlix::runner::MainWindow window;
    if (const int status = library.entry()(&registry, &window); status != 0)
        return fail(3, QStringLiteral("the application library could not start (status %1)").arg(status));

    if (parser.isSet(smokeTest))
        reportWindowAndQuit(window);
    window.show();
    return application.exec();
}
