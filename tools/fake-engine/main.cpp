// A stand-in for the sing-box binary, for tests: "check -c FILE" and
// "run -c FILE -D DIR" as the engine answers them, with the control API the
// process host drives. SIGTERM ends a run cleanly (unless a test asks it not
// to). Messages go to standard error in the engine's "LEVEL[0000] text" form.

#include "fake_control_api.h"
#include "fake_engine_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using orlix::fake_engine::FakeControlApi;
using orlix::fake_engine::FakeEngineConfig;

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

void say(const char *level, const QString &text)
{
    std::fprintf(stderr, "%s[0000] %s\n", level, text.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString option(const QStringList &arguments, const QString &shortName, const QString &longName)
{
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == shortName || arguments.at(i) == longName)
            return arguments.at(i + 1);
    return {};
}

int check(const QString &configPath)
{
    QString error;
    const auto config = FakeEngineConfig::load(configPath, &error);
    if (!config) {
        say("FATAL", error);
        return 1;
    }
    if (config->checkError) {
        say("FATAL", *config->checkError);
        return 1;
    }
    return 0;
}

int run(QCoreApplication &app, const QString &configPath, const QString &directory)
{
    QString error;
    const auto config = FakeEngineConfig::load(configPath, &error);
    if (!config) {
        say("FATAL", error);
        return 1;
    }
    if (directory.isEmpty() || !QDir(directory).exists()) {
        say("FATAL", QStringLiteral("working directory does not exist"));
        return 1;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier signals(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signals, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        if (config->ignoreSigterm) {
            say("WARN", QStringLiteral("ignoring the stop signal"));
            return;
        }
        say("INFO", QStringLiteral("sing-box closing"));
        app.quit();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    FakeControlApi api(*config);
    QTimer::singleShot(config->startDelayMs, &app, [&] {
        if (config->failStart) {
            say("FATAL", QStringLiteral("start service: ") + *config->failStart);
            app.exit(1);
            return;
        }
        if (!api.listen()) {
            say("FATAL", QStringLiteral("start service: start clash api server: cannot listen on the controller"));
            app.exit(1);
            return;
        }
        say("INFO", QStringLiteral("sing-box started (fake)"));
        if (config->exitAfterMs > 0) {
            QTimer::singleShot(config->exitAfterMs, [] {
                say("ERROR", QStringLiteral("the fake engine crashes as asked"));
                ::_exit(2);
            });
        }
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("version")) {
        std::printf("sing-box version fake-1.11.0\n");
        return 0;
    }
    const QString configPath = option(arguments, QStringLiteral("-c"), QStringLiteral("--config"));
    if (command == QLatin1String("check"))
        return check(configPath);
    if (command == QLatin1String("run"))
        return run(app, configPath, option(arguments, QStringLiteral("-D"), QStringLiteral("--directory")));
    say("FATAL", QStringLiteral("unknown command: ") + command);
    return 2;
}
