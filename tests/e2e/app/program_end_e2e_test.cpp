// The desktop session ends under the running program while it is connected:
// the X server is killed, SIGTERM comes together with that, or the Wayland
// compositor is killed. Each time the program has exited within 2 s and its
// engine with it, and nothing it wrote holds a secret that a logged request
// carried. The engine is the fake one, adopted at start from an earlier run
// (connected at once); the backend is a loopback one that answers every
// request with an error holding the secrets, which the developer log writes.
//
// ORLIX_END_REPEATS=N runs each case N times instead of its usual count.

#include "e2e/app/isolated_home.h"
#include "e2e/app/left_engine.h"
#include "platform/linux/engine/engine_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <string>

namespace orlix {
namespace {

using namespace std::chrono_literals;

const QString kProgram = QStringLiteral(ORLIX_BIN_DIR "/orlixvpn");
constexpr char kToken[] = "eyJhbGciOiJIUzI1NiJ9.planted-token-4fQ9zR";
constexpr char kPassword[] = "planted-Passw0rd-x7Kq";
// The whole end, from the loss to the program's exit and the engine's.
constexpr auto kEndLimit = 2s;
// From the loss to the program reaped. After the exit the kernel takes the
// address space apart in whichever of its threads dies last, and that is
// often the graphics driver's shader-cache thread, which runs at the lowest
// priority: on a saturated machine that takes a second or more, with the
// display and the engine long gone.
constexpr auto kReapLimit = 10s;

int repeats(int usual)
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("ORLIX_END_REPEATS", &ok);
    return ok && asked > 0 ? asked : usual;
}

// The process has called exit: it is gone, or its main thread is (the kernel
// shows the group's leader as a zombie until the last thread is down).
bool hasExited(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state follows the name, which is in parentheses and may hold any character.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state == 'Z' || state == 'X';
}

bool installed(const char *tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// Waits, turning this thread's event loop (the backend lives on it).
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(5000);
}

// Every request is refused with the secrets in the answer's body.
class SecretEchoingBackend {
public:
    SecretEchoingBackend()
    {
        server_.route(QStringLiteral("/<arg>"), [](const QUrl &) {
            const QJsonObject body{{QStringLiteral("message"), QStringLiteral("error.server")},
                                   {QStringLiteral("access_token"), QString::fromLatin1(kToken)},
                                   {QStringLiteral("password"), QString::fromLatin1(kPassword)}};
            return QHttpServerResponse(body, QHttpServerResponse::StatusCode::InternalServerError);
        });
        port_ = server_.listen(QHostAddress::LocalHost, 0);
    }
    QString apiBase() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }
    bool listening() const { return port_ != 0; }

private:
    QHttpServer server_;
    quint16 port_ = 0;
};

// One X server (Xvfb) with a window manager on it, or with a Wayland
// compositor (Weston) nested on it.
class Desktop {
public:
    ~Desktop()
    {
        for (QProcess *process : {&compositor_, &windowManager_, &xServer_})
            stop(*process);
    }

    bool startX()
    {
        xServer_.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        QByteArray number;
        const bool up = waitFor(
            [&] {
                number += xServer_.readAllStandardOutput();
                return number.contains('\n') || xServer_.state() == QProcess::NotRunning;
            },
            30s);
        if (!up || !number.contains('\n'))
            return false;
        display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return true;
    }

    void startWindowManager()
    {
        windowManager_.setProcessEnvironment(xEnvironment());
        windowManager_.setStandardOutputFile(QProcess::nullDevice());
        windowManager_.setStandardErrorFile(QProcess::nullDevice());
        windowManager_.start(QStringLiteral("openbox"), {});
    }

    bool startWayland(const QString &runtimePath)
    {
        socket_ = QStringLiteral("wayland-orlix");
        QProcessEnvironment env = xEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimePath);
        compositor_.setProcessEnvironment(env);
        compositor_.setStandardOutputFile(QProcess::nullDevice());
        compositor_.setStandardErrorFile(QProcess::nullDevice());
        compositor_.start(QStringLiteral("weston"),
                          {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--socket=") + socket_,
                           QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                           QStringLiteral("--idle-time=0")});
        const QString path = runtimePath + QLatin1Char('/') + socket_;
        return waitFor([&] { return QFileInfo::exists(path) || compositor_.state() == QProcess::NotRunning; }, 30s) &&
               QFileInfo::exists(path);
    }

    // The program's environment on this desktop.
    void place(QProcessEnvironment &env) const
    {
        if (socket_.isEmpty()) {
            env.insert(QStringLiteral("DISPLAY"), display_);
            return;
        }
        // Only Wayland: without the X server's address there is no falling back to it.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    }

    // Killed, as a crash or the end of the session does.
    void killX() { ::kill(pid_t(xServer_.processId()), SIGKILL); }
    void killCompositor() { ::kill(pid_t(compositor_.processId()), SIGKILL); }

private:
    QProcessEnvironment xEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }

    QProcess xServer_;
    QProcess windowManager_;
    QProcess compositor_;
    QString display_;
    QString socket_;
};

enum class Loss { xServer, xServerAndSigterm, compositor };

class SessionEndUnderTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QString::fromUtf8(ORLIX_SINGBOX_PATH).isEmpty())
            GTEST_SKIP() << "the build names its engine binary; the fake one cannot stand in";
        if (!installed("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(backend_.listening());
        engineBinary_ = bin_.filePath(QStringLiteral("sing-box"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine"), engineBinary_));
    }

    // One run: the program connected on a fresh desktop, then the loss.
    void endOnce(Loss loss)
    {
        test::IsolatedHome home;
        ASSERT_TRUE(home.writePreferences({{QStringLiteral("privacy"), QStringLiteral("false")},
                                           {QStringLiteral("dev_override_url"), backend_.apiBase()},
                                           {QStringLiteral("dev_logs_enabled"), true}}));
        Desktop desktop;
        ASSERT_TRUE(desktop.startX()) << "Xvfb did not start";
        if (loss == Loss::compositor)
            ASSERT_TRUE(desktop.startWayland(home.runtimePath())) << "weston did not start";
        else
            desktop.startWindowManager();
        const qint64 enginePid = test::leaveEngineRunning(engineBinary_, home.runtimePath());
        ASSERT_NE(enginePid, 0);
        // Whatever this run finds, no engine is left to the next one.
        const auto noEngineLeft = qScopeGuard([enginePid] { platform::engine_process::kill(enginePid); });

        QProcess app;
        QProcessEnvironment env = home.environment(loss == Loss::compositor ? "wayland" : "xcb");
        env.insert(QStringLiteral("PATH"), bin_.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        desktop.place(env);
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.start(kProgram, {QStringLiteral("--engine=process")});
        QByteArray errors;
        const auto read = [&] { errors += app.readAllStandardError(); };
        // Connected, its window drawn, and a request with the secrets logged.
        const bool ready = waitFor(
            [&] {
                read();
                return (errors.contains("Adopted the engine left running") && errors.contains("API request failed")) ||
                       app.state() == QProcess::NotRunning;
            },
            30s);
        ASSERT_TRUE(ready && app.state() == QProcess::Running) << errors.toStdString();

        QElapsedTimer clock;
        clock.start();
        switch (loss) {
        case Loss::xServer:
            desktop.killX();
            break;
        case Loss::xServerAndSigterm:
            ::kill(pid_t(app.processId()), SIGTERM);
            desktop.killX();
            break;
        case Loss::compositor:
            desktop.killCompositor();
            break;
        }
        // Watched to the end, so that a miss says where the time went.
        const qint64 programPid = app.processId();
        qint64 saidAt = -1;
        qint64 exitedAt = -1;
        qint64 reapedAt = -1;
        qint64 engineGoneAt = -1;
        const auto mark = [&](qint64 &at, bool reached) {
            if (at < 0 && reached)
                at = clock.elapsed();
        };
        waitFor(
            [&] {
                read();
                mark(saidAt, errors.contains("stopping the engine and ending"));
                mark(reapedAt, app.state() == QProcess::NotRunning);
                mark(exitedAt, reapedAt >= 0 || hasExited(programPid));
                mark(engineGoneAt, !platform::engine_process::isAlive(enginePid));
                return reapedAt >= 0 && engineGoneAt >= 0;
            },
            kReapLimit);
        read();
        stop(app);
        const auto within = [](qint64 at, std::chrono::milliseconds limit) { return at >= 0 && at <= limit.count(); };
        const auto at = [](qint64 ms) { return ms < 0 ? std::string("never") : std::to_string(ms) + " ms"; };
        EXPECT_TRUE(within(exitedAt, kEndLimit) && within(engineGoneAt, kEndLimit) && within(reapedAt, kReapLimit))
            << "after the loss the program said it was ending at " << at(saidAt) << ", exited at " << at(exitedAt)
            << " and was reaped at " << at(reapedAt) << ", the engine was gone at " << at(engineGoneAt)
            << " (limits: " << std::chrono::milliseconds(kEndLimit).count() << " ms to the exits, "
            << std::chrono::milliseconds(kReapLimit).count() << " ms to the reaping):\n"
            << errors.toStdString();
        EXPECT_FALSE(platform::engine_process::isAlive(enginePid)) << "the engine outlived the program";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_FALSE(errors.contains(kToken)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(kPassword)) << errors.toStdString();
        EXPECT_FALSE(errors.contains("invalid QRegularExpression")) << errors.toStdString();
    }

    void endRepeatedly(Loss loss, int usual)
    {
        const int count = repeats(usual);
        for (int run = 1; run <= count && !HasFailure(); ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run << " of " << count);
            endOnce(loss);
        }
    }

    QTemporaryDir bin_;
    QString engineBinary_;
    SecretEchoingBackend backend_;
};

TEST_F(SessionEndUnderTheProgram, TheXServerKilledWhileConnected)
{
    endRepeatedly(Loss::xServer, 10);
}

// What a logout does: the session's SIGTERM and the display's end at once.
TEST_F(SessionEndUnderTheProgram, SigtermAndTheXServerKilledTogether)
{
    endRepeatedly(Loss::xServerAndSigterm, 10);
}

TEST_F(SessionEndUnderTheProgram, TheWaylandCompositorKilledWhileConnected)
{
    if (!installed("weston"))
        GTEST_SKIP() << "weston is not installed";
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platforms/libqwayland-generic.so")))
        GTEST_SKIP() << "Qt's Wayland platform (qt6-wayland) is not installed";
    endRepeatedly(Loss::compositor, 5);
}

} // namespace
} // namespace orlix
