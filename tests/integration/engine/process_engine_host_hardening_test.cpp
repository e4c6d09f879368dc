#include "integration/engine/fake_engine_knobs.h"
#include "integration/engine/hostile_configs.h"
#include "integration/engine/process_host_fixture.h"
#include "platform/linux/engine/engine_state_file.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QProcess>
#include <QTcpServer>

#include <csignal>
#include <optional>

// What a hostile backend or a hostile local process could try against the
// process host, against the fake engine.

namespace orlix::platform {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using test::waitUntil;

class ProcessEngineHostHardening : public ProcessEngineHostContract {
protected:
    void adjust(ProcessEngineHostOptions &options) override
    {
        options.logCheckInterval = 100ms;
        options.logMaxBytes = 64 * 1024;
        if (ports_)
            options.choosePort = ports_;
        if (apiProbeTimeout_)
            options.apiProbeTimeout = *apiProbeTimeout_;
    }

    // A probe that must still be waiting when the test acts on it is given
    // longer than any machine's load can take from it.
    std::optional<std::chrono::milliseconds> apiProbeTimeout_;

    // A process of the test's own, killed at the end.
    qint64 spawnOwn(const QString &program, const QStringList &arguments, const QString &log)
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardErrorFile(log);
        qint64 pid = 0;
        EXPECT_TRUE(process.startDetached(&pid));
        own_ << pid;
        return pid;
    }
    void TearDown() override
    {
        for (qint64 pid : own_)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    // Starts an engine through a first host and forgets it, as a crash would.
    qint64 leaveEngineRunning(const QJsonObject &knobs = {})
    {
        initialize(*host_);
        call("connect", QVariantMap{{"config", QString::fromUtf8(config(knobs))}});
        if (knobs.contains("hang_version")) {
            // An engine whose API never answers stays "starting"; that state
            // comes with the process, before the API listens. Only once the
            // engine says it started does a probe of its API wait rather than
            // fail at once on a refused connection.
            if (!waitForState(1) || !waitUntil([&] {
                    QFile log(host_->engineLogPath());
                    return log.open(QIODevice::ReadOnly) && log.readAll().contains("sing-box started");
                }))
                return 0;
        } else if (!waitForState(2)) {
            return 0;
        }
        const qint64 pid = host_->enginePid();
        own_ << pid;
        host_->abandonEngineForTesting();
        host_.reset();
        test::processEvents(); // the first host's queued events are not the second's
        events_ = {};
        return pid;
    }

    std::function<quint16()> ports_;
    QList<qint64> own_;
};

TEST_P(ProcessEngineHostHardening, EveryWayInOfAHostileConfigurationIsRefused)
{
    initialize(*host_);
    for (const test::HostileConfig &c : test::hostileConfigs()) {
        EXPECT_EQ(failureCode("checkConfig", QVariantMap{{"content", QString::fromUtf8(c.json)}}),
                  "CHECK_CONFIG_FAILED")
            << c.name;
        EXPECT_TRUE(lastFailure_.startsWith(QStringLiteral("config refused: ") + c.refusedPath))
            << c.name << ": " << lastFailure_.toStdString();
        EXPECT_EQ(failureCode("connect", QVariantMap{{"config", QString::fromUtf8(c.json)}}), "CONFIG_REFUSED")
            << c.name;
    }
    EXPECT_EQ(call("getServiceState").toInt(), 0);
    EXPECT_EQ(QDir(workingPath()).entryList(QDir::Files), QStringList());
}

TEST_P(ProcessEngineHostHardening, TheEngineLogIsOwnerOnlyAndCapped)
{
    initialize(*host_);
    call("connect", QVariantMap{{"config", QString::fromUtf8(config(QJsonObject{{"log_flood_bytes", 4096}}))}});
    ASSERT_TRUE(waitForState(2));
    const QString log = host_->engineLogPath();
    EXPECT_EQ(modeOf(log), 0600u);
    // 400 KiB/s against a cap of 64 KiB checked every 100 ms.
    QElapsedTimer clock;
    clock.start();
    qint64 largest = 0;
    while (clock.elapsed() < 1500) {
        test::processEvents();
        largest = std::max(largest, QFileInfo(log).size());
        QThread::msleep(20);
    }
    EXPECT_LT(largest, 200 * 1024);
    EXPECT_GT(QFileInfo(log).size(), 0);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().startsWith("DEBUG[0000] ")); // cut at a line start
}

TEST_P(ProcessEngineHostHardening, AnOrphanIsAdoptedOnlyWhenEveryCheckHolds)
{
    // A copy of the engine under another name, its command line spoofed to
    // read as ours, serving our API with the recorded secret.
    QDir().mkpath(workingPath());
    const QString copy = folder_.filePath("impostor");
    ASSERT_TRUE(QFile::copy(binary_, copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const quint16 port = test::closedPort();
    const QString configPath = workingPath() + "/config.json";
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QJsonDocument(QJsonObject{{"outbounds", QJsonArray{}},
                                  {"experimental",
                                   QJsonObject{{"clash_api", QJsonObject{{"external_controller",
                                                                          QStringLiteral("127.0.0.1:%1").arg(port)},
                                                                         {"secret", "recorded"}}}}},
                                  {"$schema", test::fakeEngineKnobs(QJsonObject{{"log_requests", true}})}})
            .toJson());
    file.close();
    const QString impostorLog = folder_.filePath("impostor.log");
    const qint64 impostor = spawnOwn(
        "/bin/bash", {"-c", "exec -a \"$0\" \"$@\"", binary_, copy, "run", "-c", configPath, "-D", workingPath()},
        impostorLog);
    ASSERT_TRUE(waitUntil([&] {
        QFile log(impostorLog);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("started");
    }));
    const QStringList arguments{"run", "-c", configPath, "-D", workingPath()};
    ASSERT_TRUE(engine_process::hasCommandLine(impostor, binary_, arguments));
    const EngineStateRecord record{impostor,  engine_process::startTime(impostor), port, "recorded", binary_,
                                   configPath};
    ASSERT_TRUE(record.write(workingPath() + "/engine-state.json"));
    initialize(*host_);
    EXPECT_EQ(call("getServiceState").toInt(), 0);
    EXPECT_FALSE(QFile::exists(workingPath() + "/engine-state.json"));
    EXPECT_FALSE(gone(impostor)); // not ours: left alone
    QFile seen(impostorLog);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_FALSE(seen.readAll().contains("api:")); // it was never asked, let alone given the secret
}

TEST_P(ProcessEngineHostHardening, AReusedProcessIdIsNotAdopted)
{
    const qint64 pid = leaveEngineRunning();
    ASSERT_NE(pid, 0);
    // The record as it would read had the id been taken by a newer process.
    auto record = EngineStateRecord::read(workingPath() + "/engine-state.json");
    ASSERT_TRUE(record);
    record->startTime += 1;
    ASSERT_TRUE(record->write(workingPath() + "/engine-state.json"));
    host_ = makeHost();
    initialize(*host_);
    EXPECT_EQ(call("getServiceState").toInt(), 0);
    EXPECT_EQ(host_->enginePid(), 0);
    EXPECT_FALSE(gone(pid));
}

TEST_P(ProcessEngineHostHardening, AnOrphanWhoseApiTakesStrangersIsStoppedNotTrusted)
{
    const qint64 pid = leaveEngineRunning(QJsonObject{{"open_api", true}});
    ASSERT_NE(pid, 0);
    host_ = makeHost();
    initialize(*host_);
    ASSERT_TRUE(waitForState(0));
    EXPECT_TRUE(waitUntil([&] { return gone(pid); }));
    test::processEvents();
    EXPECT_FALSE(events_.states.contains(2));
}

TEST_P(ProcessEngineHostHardening, AHostDestroyedDuringItsAdoptionProbeEndsTheProbe)
{
    const qint64 pid = leaveEngineRunning(QJsonObject{{"hang_version", true}});
    ASSERT_NE(pid, 0);
    apiProbeTimeout_ = 60s;
    host_ = makeHost();
    QFuture<QVariant> adoption = host_->invoke(
        "initialize", QVariantMap{{"basePath", folder_.filePath("base")}, {"workingPath", workingPath()}});
    ASSERT_TRUE(waitUntil([&] { return host_->enginePid() == pid; }));
    test::processEvents();
    EXPECT_FALSE(adoption.isFinished());
    host_.reset();
    EXPECT_TRUE(waitUntil([&] { return adoption.isFinished(); }, 1s));
}

TEST_P(ProcessEngineHostHardening, AControlPortTakenBeforeTheEngineBindsItIsReplaced)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    QList<quint16> offered;
    ports_ = [&] {
        offered << (offered.isEmpty() ? squatter.serverPort() : test::closedPort());
        return offered.last();
    };
    host_ = makeHost();
    initialize(*host_);
    call("connect", QVariantMap{{"config", QString::fromUtf8(config())}});
    ASSERT_TRUE(waitForState(2));
    test::processEvents();
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(events_.states, (QVariantList{1, 2}));
    EXPECT_TRUE(events_.alerts.isEmpty());
}

TEST_P(ProcessEngineHostHardening, ARunningEngineIsWatchedWithoutWakingUp)
{
    initialize(*host_);
    call("connect", QVariantMap{{"config", QString::fromUtf8(config(QJsonObject{{"traffic_interval_ms", 60000}}))}});
    ASSERT_TRUE(waitForState(2));
    ASSERT_TRUE(waitUntil([&] { return !events_.groups.isEmpty(); }));
    struct TimerCounter : QObject {
        int timers = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            timers += event->type() == QEvent::Timer;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    waitUntil([] { return false; }, 1s);
    QCoreApplication::instance()->removeEventFilter(&counter);
    EXPECT_LE(counter.timers, 12); // the log's size check only (every 100 ms here), no polling
    const qint64 pid = host_->enginePid();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(waitForState(0, 1s)); // and its end is still seen at once
}

// Runs the fake engine on a configuration text and answers the values it
// reports it would use.
QJsonObject effectiveValuesOf(const QByteArray &config, const QString &folderPath)
{
    QFile file(folderPath + "/config.json");
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(config);
    file.close();
    QProcess engine;
    engine.setStandardErrorFile(folderPath + "/engine.log");
    engine.start(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine"),
                 {"run", "-c", folderPath + "/config.json", "-D", folderPath + "/work"});
    QByteArray log;
    const bool started = waitUntil([&] {
        QFile output(folderPath + "/engine.log");
        log = output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
        return log.contains("started");
    });
    engine.kill();
    engine.waitForFinished(2000);
    const qsizetype at = log.indexOf("fake effective ");
    if (!started || at < 0)
        return {};
    return QJsonDocument::fromJson(log.mid(at + 15, log.indexOf('\n', at) - at - 15)).object();
}

QByteArray controllerOnClosedPort()
{
    return "127.0.0.1:" + QByteArray::number(test::closedPort());
}

// Why the spellings are refused: the engine, like the fake, reads them.
TEST(FakeEngineDecoding, KeysInAnotherCaseReachTheEnginesOptions)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QJsonObject effective = effectiveValuesOf(R"({"Log": {"Output": "/tmp/elsewhere.log"},
                   "Inbounds": [{"type": "mixed", "LISTEN": "0.0.0.0"}],
                   "experimental": {"Clash_API": {"external_controller": ")" +
                                                        controllerOnClosedPort() + R"(", "External_UI": "ui"}}})",
                                                    folder.path());
    EXPECT_EQ(effective["log_output"], "/tmp/elsewhere.log");
    EXPECT_EQ(effective["listens"], QJsonArray{"0.0.0.0"});
    EXPECT_EQ(effective["external_ui"], "ui");
    EXPECT_TRUE(QDir(folder.filePath("work")).exists()); // -D makes the folder
}

// A key given twice is decoded twice into the same option: objects merge
// member by member (also across spellings), anything else the later wins.
TEST(FakeEngineDecoding, RepeatedKeysMergeObjectsAndTheLaterValueWins)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QJsonObject effective = effectiveValuesOf(R"({"log": {"level": "info", "output": "/tmp/first.log"},
                   "inbounds": [{"type": "mixed", "listen": "10.0.0.1"}],
                   "experimental": {"clash_api": {"external_controller": ")" +
                                                        controllerOnClosedPort() + R"("}},
                   "log": {"output": "/tmp/second.log"},
                   "inbounds": [{"type": "mixed", "listen": "10.0.0.2"}],
                   "Experimental": {"clash_api": {"external_ui": "ui"}, "cache_file": {"enabled": true,
                                                                                          "path": "c.db"}}})",
                                                    folder.path());
    ASSERT_FALSE(effective.isEmpty()) << "the engine did not start with the merged controller";
    EXPECT_EQ(effective["log_output"], "/tmp/second.log");
    EXPECT_EQ(effective["listens"], QJsonArray{"10.0.0.2"});
    EXPECT_EQ(effective["external_ui"], "ui");
    EXPECT_EQ(effective["cache_path"], "c.db");
}

// As the engine reads it: comments dropped first, and a listener that names
// no address binding 127.0.0.1.
TEST(FakeEngineDecoding, CommentsGoAndAListenerWithoutAnAddressIsLoopback)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QJsonObject effective = effectiveValuesOf(R"(// notes
{
  "inbounds": [{"type": "mixed", "listen_port": 2080}], # no address
  /* the API */ "experimental": {"clash_api": {"external_controller": ")" +
                                                        controllerOnClosedPort() + R"(", "default_mode": "Rule"}}
})",
                                                    folder.path());
    ASSERT_FALSE(effective.isEmpty());
    EXPECT_EQ(effective["listens"], QJsonArray{"127.0.0.1"});
    EXPECT_EQ(effective["default_mode"], "Rule");
}

INSTANTIATE_TEST_SUITE_P(Engines, ProcessEngineHostHardening, ::testing::Values("fake"),
                         [](const auto &) { return std::string("Fake"); });

} // namespace
} // namespace orlix::platform
