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
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QTemporaryDir &home,
                      const QString &platform = QStringLiteral("offscreen"))
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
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

// A copy cut short keeps a valid ELF header whose segments reach past the
// end of the file: loading it ends in SIGBUS, so it must be refused first.
TEST(Runner, ATruncatedLibraryIsRefusedLikeAMissingOne)
{
    QTemporaryDir home;
    QTemporaryDir lonely;
    const QString copy = lonely.filePath(QStringLiteral("orlixvpn"));
    ASSERT_TRUE(QFile::copy(kBinDir + QStringLiteral("/orlixvpn"), copy));
    // The library's start only: copying all of it (over 100 MB with debug
    // information) would be most of the test's time.
    QFile library(kBinDir + QStringLiteral("/libOrlixApp.so"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    const QByteArray start = library.read(1 << 20);
    for (const qsizetype kept : {qsizetype(40), qsizetype(4096), start.size()}) {
        SCOPED_TRACE(kept);
        QFile cut(lonely.filePath(QStringLiteral("libOrlixApp.so")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(start.left(kept));
        cut.close();
        const ProgramRun run = runProgram(copy, {}, home);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("application library is missing")) << run.err.toStdString();
    }
}

// The library exports its one entry and nothing else: every other exported
// symbol is work for the loader at start-up.
TEST(Runner, TheLibraryExportsOnlyItsEntry)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), kBinDir + QStringLiteral("/libOrlixApp.so")});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList exported;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3)
            continue;
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' type checks compare type information across
        // libraries, so a sanitized build keeps it exported.
        if (fields[2].startsWith("_ZTI") || fields[2].startsWith("_ZTS"))
            continue;
#endif
        exported << QString::fromLatin1(fields[2]);
    }
    EXPECT_EQ(exported, QStringList{QStringLiteral("orlix_app_main")}) << exported.mid(0, 20).join(' ').toStdString();
}

// Arguments are read before anything needs a display: with the X11 platform
// and no display at all, help and a bad flag still answer and exit.
TEST(Runner, ArgumentsAreReadWithoutADisplay)
{
    QTemporaryDir home;
    const QString program = kBinDir + QStringLiteral("/orlixvpn");
    const ProgramRun help = runProgram(program, {QStringLiteral("--help")}, home, QStringLiteral("xcb"));
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains("--engine <host>")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--smoke-test"));
    EXPECT_TRUE(help.out.contains("--api-base <address>"));

    const struct {
        QStringList arguments;
        const char *message;
    } bad[] = {
        {{QStringLiteral("--bogus")}, "Unknown option 'bogus'"},
        {{QStringLiteral("--engine")}, "Missing value after '--engine'"},
        {{QStringLiteral("--engine=nothing")}, "unknown engine host 'nothing'"},
        {{QStringLiteral("stray")}, "unexpected argument 'stray'"},
        // The backend of a run is only ever one on this machine.
        {{QStringLiteral("--api-base")}, "Missing value after '--api-base'"},
        {{QStringLiteral("--api-base=https://example.com/api")}, "--api-base must be an http or https address"},
        {{QStringLiteral("--api-base=http://127.0.0.1.example.com/api")}, "--api-base must be"},
        {{QStringLiteral("--api-base=ftp://127.0.0.1/api")}, "--api-base must be"},
        {{QStringLiteral("--api-base=http://user:pw@127.0.0.1/api")}, "--api-base must be"},
        {{QStringLiteral("--api-base=http://127.0.0.1/api?next=https://example.com")}, "--api-base must be"},
        {{QStringLiteral("--api-base=http://127.0.0.1/api#x")}, "--api-base must be"},
        {{QStringLiteral("--api-base=127.0.0.1:8080/api")}, "--api-base must be"},
        {{QStringLiteral("--api-base=http://[::2]/api")}, "--api-base must be"},
    };
    for (const auto &c : bad) {
        const ProgramRun run = runProgram(program, c.arguments, home, QStringLiteral("xcb"));
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // Qt's own options still go to Qt.
    const ProgramRun smoke =
        runProgram(program, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--smoke-test")},
                   home, QStringLiteral("xcb"));
    EXPECT_EQ(smoke.exitCode, 0) << smoke.err.toStdString();
}

} // namespace

namespace {

// The engine host is always chosen explicitly; a typo must not fall back to
// the simulator, or to anything else.
TEST(Runner, AnUnknownEngineHostIsRefused)
{
    QTemporaryDir home;
    const ProgramRun run =
        runProgram(kBinDir + QStringLiteral("/orlixvpn"), {QStringLiteral("--engine=simulate")}, home);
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
