// A stand-in for the sing-box binary, for tests: "version", "check -c FILE"
// and "run -c FILE -D DIR" as the engine answers them, with the control API
// the process host drives. It plays the version and build tags its own
// options "--version" and "--tags" name (a current release by default) and
// refuses what that engine refuses. It starts in the engine's order
// (inbounds, then the control API; the API first in 1.10, or when asked to),
// fails a TUN inbound it may not create with the engine's words, writes its
// start line only at level info or more, and takes its time to close after
// SIGTERM when asked, up to the engine's own limit. Its log lines are
// coloured (unless --disable-color) and prefixed as the engine writes them to
// standard error. Running, it reports what it may do in its working folder
// (see reportProcess).

#include "fake_control_api.h"
#include "fake_engine_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using orlix::fake_engine::FakeControlApi;
using orlix::fake_engine::FakeEngineBuild;
using orlix::fake_engine::FakeEngineConfig;

int signalPipe[2] = {-1, -1};
bool colours = true;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

void say(const char *level, const QString &text)
{
    const char *colour = "37";
    if (qstrcmp(level, "FATAL") == 0 || qstrcmp(level, "ERROR") == 0)
        colour = "31";
    else if (qstrcmp(level, "WARN") == 0)
        colour = "33";
    else if (qstrcmp(level, "INFO") == 0)
        colour = "36";
    if (colours)
        std::fprintf(stderr, "\x1b[%sm%s\x1b[0m[0000] %s\n", colour, level, text.toLocal8Bit().constData());
    else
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

// The engine's refusal of a feature: the error naming it, then the fatal line.
bool refused(const FakeEngineConfig &config)
{
    if (config.refusalFatal.isEmpty())
        return false;
    if (!config.refusalError.isEmpty())
        say("ERROR", config.refusalError);
    say("FATAL", config.refusalFatal);
    return true;
}

int check(const QString &configPath, const FakeEngineBuild &build)
{
    QString error;
    const auto config = FakeEngineConfig::load(configPath, build, &error);
    if (!config) {
        say("FATAL", error);
        return 1;
    }
    if (refused(*config))
        return 1;
    if (config->checkError) {
        say("FATAL", *config->checkError);
        return 1;
    }
    return 0;
}

// The inbounds' start: a TUN device needs the right to create it.
std::optional<QString> startInbounds(const FakeEngineConfig &config)
{
    if (config.failStart)
        return config.failStart;
    if (!config.tunInbounds.isEmpty() && config.tunFailure)
        return QStringLiteral("start inbound/tun[%1]: configure tun interface: %2")
            .arg(config.tunInbounds.first(), *config.tunFailure);
    if (!config.tunInbounds.isEmpty() && !config.tunPermitted)
        return QStringLiteral("start inbound/tun[%1]: configure tun interface: operation not permitted")
            .arg(config.tunInbounds.first());
    return std::nullopt;
}

// For tests of who the engine runs as: its own /proc/self/status, then
// whether it could create a file in the folder above its working folder and
// in its configuration's folder (a file it could create there is removed at
// once), into "fake-engine-process" in its working folder.
void reportProcess(const QString &configPath)
{
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray report = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray("no status\n");
    const QStringList outside{QDir::current().absoluteFilePath(QStringLiteral("..")),
                              QFileInfo(configPath).absolutePath()};
    for (const QString &folder : outside) {
        QFile probe(QDir(folder).filePath(QStringLiteral("fake-engine-was-here")));
        const bool written = probe.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (written)
            probe.remove();
        report += "Outside " + QDir::cleanPath(folder).toUtf8() + (written ? ": written\n" : ": refused\n");
    }
    QFile file(QStringLiteral("fake-engine-process"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(report) != report.size())
        say("WARN", QStringLiteral("the process report could not be written"));
}

int run(QCoreApplication &app, const QString &configPath, const QString &directory, const FakeEngineBuild &build)
{
    // As the engine does: -D makes the folder and works in it.
    if (!directory.isEmpty() && (!QDir().mkpath(directory) || !QDir::setCurrent(directory))) {
        say("FATAL", QStringLiteral("set working directory: permission denied"));
        return 1;
    }
    QString error;
    const auto config = FakeEngineConfig::load(configPath, build, &error);
    if (!config) {
        say("FATAL", error);
        return 1;
    }
    if (refused(*config))
        return 1;
    if (!directory.isEmpty())
        reportProcess(configPath);
    auto info = [writes = config->writesInfo](const QString &text) {
        if (writes)
            say("INFO", text);
    };
    say("DEBUG", QStringLiteral("fake effective ") +
                     QString::fromUtf8(QJsonDocument(config->effective).toJson(QJsonDocument::Compact)));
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
        info(QStringLiteral("sing-box closing"));
        // The engine's own limit: past it, it ends with a fatal line.
        if (config->closeDelayMs > config->closeLimitMs) {
            QTimer::singleShot(config->closeLimitMs, &app, [] {
                say("FATAL", QStringLiteral("sing-box did not close!"));
                ::_exit(1);
            });
            return;
        }
        QTimer::singleShot(config->closeDelayMs, &app, [&app, info] {
            info(QStringLiteral("sing-box closed"));
            app.quit();
        });
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    FakeControlApi api(*config, build);
    auto fail = [&app](const QString &why) {
        say("FATAL", QStringLiteral("start service: ") + why);
        app.exit(1);
    };
    auto listen = [&]() {
        if (const auto failure = api.listen()) {
            fail(QStringLiteral("start clash-server: external controller listen error: ") + *failure);
            return false;
        }
        return true;
    };
    auto started = [&] {
        info(QStringLiteral("sing-box started (0.01s)"));
        if (config->logFloodBytes > 0) {
            auto *flood = new QTimer(&app);
            QObject::connect(flood, &QTimer::timeout, [bytes = config->logFloodBytes] {
                const QByteArray line = "DEBUG[0000] " + QByteArray(std::max(1, bytes - 13), 'x') + '\n';
                std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
                std::fflush(stderr);
            });
            flood->start(10);
        }
        if (config->exitAfterMs > 0) {
            QTimer::singleShot(config->exitAfterMs, [] {
                say("ERROR", QStringLiteral("the fake engine crashes as asked"));
                ::_exit(2);
            });
        }
    };
    if (config->apiBeforeInbounds && !listen())
        return app.exec();
    QTimer::singleShot(config->startDelayMs, &app, [&] {
        if (const auto failure = startInbounds(*config)) {
            fail(*failure);
            return;
        }
        if (!config->apiBeforeInbounds && !listen())
            return;
        started();
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // The fake's own options, anywhere on the line: the engine it plays.
    FakeEngineBuild build;
    const QString version = option(arguments, QStringLiteral("--version"), QStringLiteral("--version"));
    if (!version.isEmpty())
        build.version = version;
    if (arguments.contains(QStringLiteral("--tags")))
        build.tags =
            option(arguments, QStringLiteral("--tags"), QStringLiteral("--tags")).split(u',', Qt::SkipEmptyParts);
    for (const char *name : {"--version", "--tags"}) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        if (at >= 0)
            arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    }
    colours = !arguments.removeAll(QStringLiteral("--disable-color"));
    const QString command = arguments.value(0);
    if (command == QLatin1String("version")) {
        QByteArray text = "sing-box version " + build.version.toUtf8() + "\n\nEnvironment: go1.23.1 linux/amd64\n";
        if (!build.tags.isEmpty())
            text += "Tags: " + build.tags.join(u',').toUtf8() + "\n";
        text += "Revision: fake\nCGO: disabled\n";
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        return 0;
    }
    const QString configPath = option(arguments, QStringLiteral("-c"), QStringLiteral("--config"));
    if (command == QLatin1String("check"))
        return check(configPath, build);
    if (command == QLatin1String("run"))
        return run(app, configPath, option(arguments, QStringLiteral("-D"), QStringLiteral("--directory")), build);
    say("FATAL", QStringLiteral("unknown command: ") + command);
    return 2;
}
