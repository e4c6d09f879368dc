#include "support/http/devbackend_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QDeadlineTimer>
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

// Private folders for one run, so it meets neither the developer's
// preferences nor a running instance.
class IsolatedHome {
public:
    QProcessEnvironment environment(const char *platform) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        return env;
    }
    QString socketPath() const { return runtime_.filePath(QStringLiteral("orlixvpn.instance")); }
    // The preference file the program reads at start, written before it runs.
    bool writePreferences(const QJsonObject &values) const
    {
        const QString folder = home_.filePath(QStringLiteral("config/OrlixVPN/OrlixVPN"));
        QFile file(folder + QStringLiteral("/preferences.json"));
        return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
               file.write(QJsonDocument(values).toJson()) > 0;
    }

private:
    QTemporaryDir home_;
    QTemporaryDir runtime_; // mode 0700, as a runtime folder must be
};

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

} // namespace
