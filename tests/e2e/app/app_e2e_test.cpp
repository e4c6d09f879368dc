#include "e2e/app/isolated_home.h"
#include "e2e/app/left_engine.h"
#include "platform/linux/engine/engine_process.h"
#include "support/http/devbackend_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(ORLIX_BIN_DIR) + QStringLiteral("/orlixvpn");
const QString kDevBackend = QStringLiteral(ORLIX_BIN_DIR) + QStringLiteral("/orlix-devbackend");

using orlix::test::IsolatedHome;

// Under Xvfb, in a process group of its own so the whole group can be ended.
void startUnderXvfb(QProcess &process, const IsolatedHome &home, const QStringList &arguments)
{
    process.setProcessEnvironment(home.environment("xcb"));
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(QStringLiteral("bash"),
                  QStringList{QStringLiteral(ORLIX_SOURCE_DIR "/tests/e2e/with_xvfb.sh"), kProgram} + arguments);
}

void endGroup(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(5000)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

class AppUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
    }
};

QJsonObject settledReport(QProcess &app)
{
    if (!app.waitForFinished(60000))
        return {};
    const QByteArray out = app.readAllStandardOutput();
    return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
}

// A first launch: the terms wait, so start-up leaves the splash for the
// greeting before it asks for the internet.
TEST_F(AppUnderXvfb, AFirstLaunchLeavesTheSplashForTheGreetingInTheFixedWindow)
{
    IsolatedHome home;
    QProcess app;
    startUnderXvfb(app, home, {QStringLiteral("--engine=simulated"), QStringLiteral("--smoke-test")});
    const QJsonObject report = settledReport(app);
    ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_EQ(report.value(QStringLiteral("page")).toString(), QStringLiteral("/greeting"));
    EXPECT_EQ(report.value(QStringLiteral("width")).toInt(), 890);
    EXPECT_EQ(report.value(QStringLiteral("height")).toInt(), 625);
    EXPECT_FALSE(report.value(QStringLiteral("resizable")).toBool(true));
}

// Terms accepted and signed out: against the local backend start-up goes on
// to the sign-in; with a backend whose host cannot be resolved it stays on
// the splash with its retry.
TEST_F(AppUnderXvfb, WithTheTermsAcceptedStartUpGoesToTheSignInOrStaysWithoutInternet)
{
    QProcess backend;
    const QString address = orlix::test::startDevBackend(backend, kDevBackend, {});
    ASSERT_FALSE(address.isEmpty());
    const struct {
        QString base;
        const char *page;
    } cases[] = {
        {address + QStringLiteral("/api"), "/auth"},
        {QStringLiteral("https://unreachable.invalid/api"), "/splash"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        IsolatedHome home;
        ASSERT_TRUE(home.writePreferences(
            {{QStringLiteral("privacy"), QStringLiteral("false")}, {QStringLiteral("dev_override_url"), c.base}}));
        QProcess app;
        startUnderXvfb(app, home, {QStringLiteral("--engine=simulated"), QStringLiteral("--smoke-test")});
        const QJsonObject report = settledReport(app);
        ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
        EXPECT_EQ(report.value(QStringLiteral("page")).toString(), QString::fromLatin1(c.page))
            << app.readAllStandardError().toStdString();
    }
    backend.kill();
    backend.waitForFinished();
}

TEST_F(AppUnderXvfb, ASecondLaunchShowsTheFirstWindowAndEnds)
{
    IsolatedHome home;
    QProcess first;
    startUnderXvfb(first, home, {QStringLiteral("--engine=simulated")});
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(home.socketPath()) && !deadline.hasExpired() && first.state() != QProcess::NotRunning)
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(home.socketPath())) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(home.environment("offscreen"));
    second.start(kProgram, {QStringLiteral("--engine=simulated")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    QByteArray out;
    QDeadlineTimer heard(10000);
    while (!out.contains("a second launch asked for the window") && !heard.hasExpired()) {
        first.waitForReadyRead(200);
        out += first.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains("a second launch asked for the window")) << out.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    endGroup(first);
}

// The X server goes away under the running program (the session ended first):
// it ends at once with Qt's status 1 and message, without a crash and without
// a teardown that could wait on the lost display (see program_end_e2e_test).
TEST_F(AppUnderXvfb, ALostXServerEndsTheProgramWithStatusOne)
{
    IsolatedHome home;
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    QDeadlineTimer serverUp(30000);
    while (!display.contains('\n') && !serverUp.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        display += server.readAllStandardOutput();
    }
    ASSERT_TRUE(display.contains('\n')) << "Xvfb did not start";

    QProcess app;
    QProcessEnvironment env = home.environment("xcb");
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    app.setProcessEnvironment(env);
    app.start(kProgram, {QStringLiteral("--engine=simulated")});
    // The client log's store is opened by start-up just before the views
    // load: the views and the QML engine are then part of what goes.
    const QString started = home.dataPath(QStringLiteral("OrlixVPN/OrlixVPN/client_log_buffer_v2.sqlite"));
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(started) && !deadline.hasExpired() && app.state() != QProcess::NotRunning)
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(started)) << app.readAllStandardError().toStdString();

    server.terminate();
    ASSERT_TRUE(app.waitForFinished(30000));
    const QByteArray errors = app.readAllStandardError();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(app.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("The X11 connection broke")) << errors.toStdString();
    server.waitForFinished(5000);
}

// The program's own processes, offscreen, in one isolated home.
class Instances : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (QProcess *process : {&first, &second, &smoke}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    void start(QProcess &process, const QStringList &arguments, const QString &path = {})
    {
        QProcessEnvironment env = home.environment("offscreen");
        if (!path.isEmpty())
            env.insert(QStringLiteral("PATH"), path + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        process.setProcessEnvironment(env);
        process.start(kProgram, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }
    // Ends the process as the session's end does and answers its exit code,
    // -1 for a crash or no end in time.
    static int terminate(QProcess &process)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(40000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Reads the process's standard error until it holds `text`.
    static bool waitForError(QProcess &process, QByteArray &seen, const QByteArray &text, int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        while (!seen.contains(text) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            seen += process.readAllStandardError();
        }
        seen += process.readAllStandardError();
        return seen.contains(text);
    }

    IsolatedHome home;
    QProcess first;
    QProcess second;
    QProcess smoke;
};

// Two launches at the same moment: the lock lets exactly one be the instance;
// the other hands over and ends.
TEST_F(Instances, TwoLaunchesTogetherLeaveExactlyOne)
{
    start(first, {QStringLiteral("--engine=simulated")});
    start(second, {QStringLiteral("--engine=simulated")});
    QDeadlineTimer deadline(30000);
    while (first.state() != QProcess::NotRunning && second.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        first.waitForFinished(100);
        second.waitForFinished(100);
    }
    QProcess &ended = first.state() == QProcess::NotRunning ? first : second;
    QProcess &staying = &ended == &first ? second : first;
    ASSERT_EQ(ended.state(), QProcess::NotRunning) << "both are still running";
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0) << ended.readAllStandardError().toStdString();
    // The one that stays is the instance: it answers a third launch.
    QByteArray out;
    QDeadlineTimer heard(20000);
    while (!out.contains("a second launch asked for the window") && !heard.hasExpired() &&
           staying.state() == QProcess::Running) {
        staying.waitForReadyRead(100);
        out += staying.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains("a second launch asked for the window")) << out.toStdString();
    ASSERT_EQ(staying.state(), QProcess::Running);
    EXPECT_EQ(terminate(staying), 0);
}

// The instance owns its engine: a smoke test beside it neither adopts nor
// stops it, and the session's end (SIGTERM) stops it with the program, which
// ends with status 0. The engine is the fake one, run by the process host.
TEST_F(Instances, TheEngineBelongsToTheInstanceAndEndsWithIt)
{
    if (!QString::fromUtf8(ORLIX_SINGBOX_PATH).isEmpty())
        GTEST_SKIP() << "the build names its engine binary; the fake one cannot stand in";
    QTemporaryDir bin;
    const QString engineBinary = bin.filePath(QStringLiteral("sing-box"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine"), engineBinary));
    // An engine running as the instance's: left by an earlier run of the
    // program in its folder, to be adopted at start.
    const qint64 enginePid = orlix::test::leaveEngineRunning(engineBinary, home.runtimePath());
    ASSERT_NE(enginePid, 0);
    ASSERT_TRUE(orlix::platform::engine_process::isAlive(enginePid));

    start(first, {QStringLiteral("--engine=process")}, bin.path());
    QByteArray errors;
    ASSERT_TRUE(waitForError(first, errors, "Adopted the engine left running")) << errors.toStdString();

    start(smoke, {QStringLiteral("--smoke-test")}, bin.path());
    ASSERT_TRUE(smoke.waitForFinished(30000));
    EXPECT_EQ(smoke.exitCode(), 0) << smoke.readAllStandardError().toStdString();
    const QJsonObject report = QJsonDocument::fromJson(smoke.readAllStandardOutput().trimmed()).object();
    EXPECT_EQ(report.value(QStringLiteral("instance")).toString(), QStringLiteral("running"));
    EXPECT_EQ(report.value(QStringLiteral("pid")).toInteger(), first.processId());
    EXPECT_TRUE(orlix::platform::engine_process::isAlive(enginePid)) << "the smoke test stopped the instance's engine";
    EXPECT_EQ(first.state(), QProcess::Running);

    EXPECT_EQ(terminate(first), 0) << (errors + first.readAllStandardError()).toStdString();
    QDeadlineTimer gone(5000);
    while (orlix::platform::engine_process::isAlive(enginePid) && !gone.hasExpired())
        QThread::msleep(50);
    EXPECT_FALSE(orlix::platform::engine_process::isAlive(enginePid)) << "the engine outlived the program";
}

} // namespace
