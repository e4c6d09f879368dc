#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kBinDir = QStringLiteral(ORLIX_BIN_DIR);

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program offscreen with its own config and data folders, so a run
// never touches the developer's preferences.
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QTemporaryDir &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // A private runtime folder: no running instance answers the launch.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

TEST(Runner, ShowsTheFixedWindowFromTheLibraryBesideIt)
{
    QTemporaryDir home;
    const ProgramRun run = runProgram(kBinDir + QStringLiteral("/orlixvpn"), {QStringLiteral("--smoke-test")}, home);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(run.out.trimmed()).object();
    EXPECT_EQ(report.value(QStringLiteral("library")).toString(), QStringLiteral("loaded"));
    EXPECT_EQ(report.value(QStringLiteral("width")).toInt(), 890);
    EXPECT_EQ(report.value(QStringLiteral("height")).toInt(), 625);
    EXPECT_EQ(report.value(QStringLiteral("resizable")).toBool(true), false);
}

// The program looks for its library only in its own folder; a copy of the
// program elsewhere must fail clearly, never crash or pick up another copy.
TEST(Runner, MissingOrBrokenLibraryIsAClearError)
{
    QTemporaryDir home;
    QTemporaryDir lonely;
    const QString copy = lonely.filePath(QStringLiteral("orlixvpn"));
    ASSERT_TRUE(QFile::copy(kBinDir + QStringLiteral("/orlixvpn"), copy));

    ProgramRun missing = runProgram(copy, {}, home);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("application library is missing")) << missing.err.toStdString();

    QFile broken(lonely.filePath(QStringLiteral("libOrlixApp.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is not a shared library");
    broken.close();
    ProgramRun bad = runProgram(copy, {}, home);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("cannot load the application library")) << bad.err.toStdString();
}

} // namespace

namespace {

// The engine host is always chosen explicitly; a typo must not fall back to
// the simulator, or to anything else.
TEST(Runner, AnUnknownEngineHostIsRefused)
{
    QTemporaryDir home;
    const ProgramRun run = runProgram(kBinDir + QStringLiteral("/orlixvpn"), {QStringLiteral("--engine=simulate")}, home);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("unknown engine host 'simulate'")) << run.err.toStdString();
}

TEST(Runner, TheSimulatedEngineSaysSoAtStart)
{
    QTemporaryDir home;
    const ProgramRun run = runProgram(kBinDir + QStringLiteral("/orlixvpn"),
                                      {QStringLiteral("--engine=simulated"), QStringLiteral("--smoke-test")}, home);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("simulated engine host is in use")) << run.err.toStdString();
}

} // namespace
