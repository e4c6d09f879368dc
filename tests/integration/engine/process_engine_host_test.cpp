/*
 * Drives the process host over real child processes and checks what shows from outside: the codes
 * its calls give, the files in its working folder, the engine's process and the events its streams
 * deliver. Contract tests run against the fake engine and an installed sing-box; the fault tests
 * need the fake, which takes its orders from knobs placed in the configuration. A typical test
 * initializes the host, connects, polls getServiceState and disconnects. The states are 0 stopped,
 * 1 starting, 2 running and 3 stopping. A test that replaces the fixture's host clears the
 * recorded events too.
 */
#include "integration/engine/process_host_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// The process host's contract, against the fake engine always and against a
// real sing-box where one is installed. Real processes: waits are real, short
// and bounded.

namespace orlix::platform {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using test::waitUntil;

TEST_P(ProcessEngineHostContract, ChecksConfigurationsAsTheyWouldRun)
{
    initialize(*host_);
    EXPECT_EQ(failureCode("checkConfig", QVariantMap{{"content", QString::fromUtf8(config())}}), QString());
    // The host's answer has to agree with what the fixture finds from the user id and getcap, so
    // either answer can be right on a given machine.
    EXPECT_EQ(call("requestVPNPermission").toBool(), mayCreateTunDevice(binary_));

    const QJsonArray openInbound{QJsonObject{{"type", "mixed"}, {"listen", "0.0.0.0"}, {"listen_port", 2080}}};
    const struct {
        const char *name;
        QByteArray content;
        const char *messageStart;
    } refused[] = {
        {"not JSON", "{\"outbounds\": [", "decode config"},
        {"an inbound open to the network", config({}, openInbound), "config refused: inbounds[0].listen"},
    };
    // failureCode stores the message in lastFailure_ while it returns the code, so it has to run
    // before the message is compared. After a call that succeeds, lastFailure_ still holds its
    // older text.
    for (const auto &c : refused) {
        EXPECT_EQ(failureCode("checkConfig", QVariantMap{{"content", QString::fromUtf8(c.content)}}),
                  "CHECK_CONFIG_FAILED")
            << c.name;
        EXPECT_TRUE(lastFailure_.startsWith(c.messageStart)) << c.name << ": " << lastFailure_.toStdString();
    }
    if (fake_) {
        // config() carries knobs only for the fake, so a real engine would not see this order to
        // refuse. The knob's text must come back whole after "invalid config: ".
        const QByteArray rejected = config(QJsonObject{{"check_error", "outbounds[1]: unknown outbound type"}});
        EXPECT_EQ(failureCode("checkConfig", QVariantMap{{"content", QString::fromUtf8(rejected)}}),
                  "CHECK_CONFIG_FAILED");
        EXPECT_EQ(lastFailure_, "invalid config: outbounds[1]: unknown outbound type");
    }
    // Nothing left behind, neither a file nor a check's folder.
    EXPECT_EQ(QDir(workingPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_P(ProcessEngineHostContract, ChecksAtTheSameTimeEachCheckTheirOwnConfiguration)
{
    if (!fake_)
        GTEST_SKIP() << "The fake engine plays the refusal.";
    initialize(*host_);
    // Both asked before either answers: each check's engine must read its own file.
    const QByteArray refused = config(QJsonObject{{"check_error", "outbounds[1]: unknown outbound type"}});
    QList<std::pair<bool, QFuture<QVariant>>> checks;
    // Three rounds queue six checks, refused and accepted in turn. Using invoke directly leaves
    // them pending together, whereas call would wait for each answer before the next question.
    for (int round = 0; round < 3; ++round) {
        checks.append({true, host_->invoke("checkConfig", QVariantMap{{"content", QString::fromUtf8(refused)}})});
        checks.append({false, host_->invoke("checkConfig", QVariantMap{{"content", QString::fromUtf8(config())}})});
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(checks.begin(), checks.end(),
                               [](const auto &check) { return check.second.isFinished(); });
        },
        30s));
    for (qsizetype i = 0; i < checks.size(); ++i) {
        auto &[shouldFail, future] = checks[i];
        bool failed = false;
        // waitForFinished rethrows the host's error, which turns a refusal into a flag to compare:
        // checks 0, 2 and 4 must fail, 1, 3 and 5 must not. Checks that shared a file could get
        // each other's verdict.
        try {
            future.waitForFinished();
        } catch (const PlatformError &) {
            failed = true;
        }
        EXPECT_EQ(failed, shouldFail) << "check " << i;
    }
    EXPECT_EQ(QDir(workingPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_P(ProcessEngineHostContract, RunsTheEngineUntilDisconnected)
{
    initialize(*host_);
    const QByteArray downloaded = config();
    call("connect", QVariantMap{{"config", QString::fromUtf8(downloaded)}});
    EXPECT_EQ(call("getServiceState").toInt(), 1); // starting before the call completes
    ASSERT_TRUE(waitForState(2));
    const qint64 pid = host_->enginePid();

    // What runs is the rewritten configuration, readable by its owner only.
    const QString configPath = host_->configPath();
    EXPECT_EQ(modeOf(configPath), 0600u);
    EXPECT_EQ(modeOf(host_->stateFilePath()), 0600u);
    EXPECT_EQ(modeOf(workingPath()), 0700u);
    QFile written(configPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject running = QJsonDocument::fromJson(written.readAll()).object();
    const QJsonObject clash = running["experimental"].toObject()["clash_api"].toObject();
    EXPECT_TRUE(clash["external_controller"].toString().startsWith("127.0.0.1:"));
    const QString secret = clash["secret"].toString();
    EXPECT_EQ(secret.size(), 64);
    EXPECT_FALSE(clash.contains("external_ui"));
    EXPECT_FALSE(clash.contains("external_ui_download_url"));
    // The configuration names /tmp/outside-cache.db and /tmp/outside.log; the cache must move into
    // the working folder and the log output must be dropped.
    EXPECT_EQ(running["experimental"].toObject()["cache_file"].toObject()["path"].toString(),
              workingPath() + "/cache.db");
    EXPECT_FALSE(running["log"].toObject().contains("output"));
    if (fake_) {
        // What the engine made of that file, decoded as it decodes it.
        QFile log(host_->engineLogPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The marker is 15 characters long with its last space, so the JSON begins at at + 15 and
        // ends before the newline. With the marker at 100 and the newline at 160, mid(115, 45)
        // takes it out.
        const qsizetype at = text.indexOf("fake effective ");
        ASSERT_GE(at, 0);
        const QByteArray line = text.mid(at + 15, text.indexOf('\n', at) - at - 15);
        const QJsonObject effective = QJsonDocument::fromJson(line).object();
        ASSERT_FALSE(effective.isEmpty()) << line.toStdString();
        for (const QJsonValue &listen : effective["listens"].toArray())
            EXPECT_TRUE(listen.toString().startsWith("127.")) << listen.toString().toStdString();
        EXPECT_TRUE(effective["external_controller"].toString().startsWith("127.0.0.1:"));
        EXPECT_EQ(effective["cache_path"].toString(), workingPath() + "/cache.db");
        // A missing key would give an undefined value, for which isNull() is false, so the fake
        // has to write each of these as an explicit null.
        for (const char *absent : {"log_output", "external_ui", "external_ui_download_url", "debug_listen"})
            EXPECT_TRUE(effective[absent].isNull()) << absent;
    }
    // Command lines under /proc can normally be read by other users, so the secret may reach the
    // engine through the 0600 file but not as an argument.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    EXPECT_FALSE(commandLine.readAll().contains(secret.toLatin1()));

    // Groups in the configuration's order, the selector first.
    ASSERT_TRUE(waitUntil([&] { return !events_.groups.isEmpty(); }));
    // The last event holds a list of groups. value(0) on an empty list gives an empty QVariant, so
    // a missing group fails the expectations below instead of crashing.
    QVariantMap selector = events_.groups.last().toList().value(0).toMap();
    EXPECT_EQ(selector["tag"], "proxy");
    EXPECT_EQ(selector["selectable"], true);
    EXPECT_EQ(selector["selected"], "a");
    EXPECT_EQ(selector["items"].toList().size(), 2);
    EXPECT_TRUE(waitUntil([&] { return events_.traffic > 0; }, 3s));

    call("selectOutbound", QVariantMap{{"groupTag", "proxy"}, {"outboundTag", "b"}});
    ASSERT_TRUE(waitUntil([&] { return events_.groups.last().toList().value(0).toMap()["selected"] == "b"; }));
    EXPECT_EQ(failureCode("selectOutbound", QVariantMap{{"groupTag", "proxy"}, {"outboundTag", "nowhere"}}),
              "SELECT_OUTBOUND_FAILED");
    if (fake_) { // a real engine's URL test would leave this machine
        const int before = events_.groups.size();
        call("urlTest", QVariantMap{{"groupTag", "proxy"}});
        ASSERT_TRUE(waitUntil([&] { return events_.groups.size() > before; }));
        EXPECT_GT(events_.groups.last()
                      .toList()
                      .value(0)
                      .toMap()["items"]
                      .toList()
                      .value(0)
                      .toMap()["urlTestDelayMs"]
                      .toInt(),
                  0);
    }
    call("closeAllConnections");

    // disconnect answers while the engine is still stopping, hence 3 first and a wait for 0 before
    // the files and the process are checked.
    call("disconnect");
    EXPECT_EQ(call("getServiceState").toInt(), 3);
    ASSERT_TRUE(waitForState(0));
    EXPECT_FALSE(QFile::exists(configPath));
    EXPECT_FALSE(QFile::exists(host_->stateFilePath()));
    EXPECT_TRUE(gone(pid));
    test::processEvents();
    EXPECT_EQ(events_.states, (QVariantList{1, 2, 3, 0}));
    EXPECT_TRUE(events_.alerts.isEmpty());
}

// SIGKILL leaves the engine no chance to tidy up or say why it ended, so noticing the death and
// removing the configuration file are both the host's work.
TEST_P(ProcessEngineHostContract, AnEngineThatDiesIsReportedStoppedWithoutAnAlert)
{
    initialize(*host_);
    call("connect", QVariantMap{{"config", QString::fromUtf8(config())}});
    ASSERT_TRUE(waitForState(2));
    ::kill(static_cast<pid_t>(host_->enginePid()), SIGKILL);
    ASSERT_TRUE(waitForState(0));
    test::processEvents();
    EXPECT_TRUE(events_.alerts.isEmpty());
    EXPECT_FALSE(QFile::exists(host_->configPath()));
    // The ping timer outlives the engine; its calls are answered quietly.
    EXPECT_EQ(failureCode("urlTest", QVariantMap{{"groupTag", "proxy"}}), QString());
}

TEST_P(ProcessEngineHostContract, AnEngineLeftRunningByACrashIsAdoptedNextTime)
{
    initialize(*host_);
    call("connect", QVariantMap{{"config", QString::fromUtf8(config())}});
    ASSERT_TRUE(waitForState(2));
    const qint64 pid = host_->enginePid();
    // After this call, destroying the host leaves the engine running, as a crash would; the check
    // on the pid confirms it before a second host is made.
    host_->abandonEngineForTesting();
    host_.reset();
    ASSERT_FALSE(gone(pid));

    host_ = makeHost();
    // The listeners keep pointers to the lists inside events_. Assigning an empty value clears
    // those lists in place, so the pointers stay good.
    events_ = {};
    initialize(*host_);
    // No wait here: the adoption must be finished when initialize answers. The same pid shows that
    // the engine was taken over, not started anew.
    EXPECT_EQ(call("getServiceState").toInt(), 2);
    EXPECT_EQ(host_->enginePid(), pid);
    EXPECT_TRUE(waitUntil([&] { return !events_.groups.isEmpty(); }));
    call("disconnect");
    ASSERT_TRUE(waitForState(0));
    EXPECT_TRUE(gone(pid));
}

// Earlier versions kept the engine's folder elsewhere: an engine they left
// running is adopted there once, and after it the new folder is used.
TEST_P(ProcessEngineHostContract, AnEngineLeftInTheFormerFolderIsFoundOnce)
{
    const QString former = folder_.filePath("former/working");
    const QString fresh = folder_.filePath("fresh/working");
    auto initializeWithFormer = [&](ProcessEngineHost &host) {
        call(host, "initialize",
             QVariantMap{
                 {"basePath", folder_.filePath("fresh")}, {"workingPath", fresh}, {"formerWorkingPath", former}});
    };
    // The first host works in the former folder as its ordinary one, which leaves an engine and
    // its record there as an earlier version would.
    call(*host_, "initialize", QVariantMap{{"basePath", folder_.filePath("former")}, {"workingPath", former}});
    call("connect", QVariantMap{{"config", QString::fromUtf8(config())}});
    ASSERT_TRUE(waitForState(2));
    const qint64 pid = host_->enginePid();
    host_->abandonEngineForTesting();
    host_.reset();

    host_ = makeHost();
    events_ = {};
    initializeWithFormer(*host_);
    EXPECT_EQ(call("getServiceState").toInt(), 2);
    EXPECT_EQ(host_->enginePid(), pid);
    call("disconnect");
    ASSERT_TRUE(waitForState(0));
    EXPECT_TRUE(gone(pid));
    EXPECT_FALSE(QFile::exists(former + "/engine-state.json"));

    host_ = makeHost();
    events_ = {};
    initializeWithFormer(*host_);
    EXPECT_EQ(call("getServiceState").toInt(), 0);
    EXPECT_EQ(host_->workingPath(), fresh);
    call("connect", QVariantMap{{"config", QString::fromUtf8(config())}});
    ASSERT_TRUE(waitForState(2));
    EXPECT_TRUE(QFile::exists(fresh + "/engine-state.json"));
    call("disconnect");
    ASSERT_TRUE(waitForState(0));
}

TEST_P(ProcessEngineHostContract, ARecordOfAnotherProcessIsDroppedNotObeyed)
{
    QDir().mkpath(workingPath());
    // The program is the right binary and the pid is alive, so neither gives the record away; the
    // host has to find out what that process really is.
    QFile stale(workingPath() + "/engine-state.json");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // This very test process: alive, but not an engine of ours.
    stale.write(QJsonDocument(QJsonObject{{"pid", qint64(::getpid())},
                                          {"port", 9},
                                          {"secret", "x"},
                                          {"program", binary_},
                                          {"config", workingPath() + "/config.json"}})
                    .toJson());
    stale.close();
    initialize(*host_);
    EXPECT_EQ(call("getServiceState").toInt(), 0);
    EXPECT_FALSE(QFile::exists(workingPath() + "/engine-state.json"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ProcessEngineHostContract, ::testing::Values("fake", "sing-box"),
                         [](const auto &info) {
                             // info.param is a C string, so one side is made a std::string to
                             // compare text, not pointers. A dash is not allowed in a test name,
                             // hence the spelled-out forms.
                             return std::string(info.param == std::string("fake") ? "Fake" : "SingBox");
                         });

// Behaviour only the fake engine can be told to show.
class ProcessEngineHostFaults : public ProcessEngineHostContract {};

TEST_P(ProcessEngineHostFaults, AStartThatFailsRaisesTheEnginesFatalLine)
{
    initialize(*host_);
    // The engine fails 100 ms into its start, within the 300 ms settle that makeHost sets, and
    // state 2 must not appear. The alert is the knob's text after "start service: ".
    call("connect", QVariantMap{{"config", QString::fromUtf8(config(QJsonObject{
                                               {"start_delay_ms", 100},
                                               {"fail_start", "configure tun interface: operation not permitted"}}))}});
    // connect has already moved the state to 1 when it completes, so 0 here means the start has
    // ended, not that it has yet to begin.
    ASSERT_TRUE(waitForState(0));
    test::processEvents();
    EXPECT_EQ(events_.states, (QVariantList{1, 0}));
    EXPECT_EQ(events_.alerts, QVariantList{"start service: configure tun interface: operation not permitted"});
    EXPECT_FALSE(QFile::exists(host_->configPath()));
}

TEST_P(ProcessEngineHostFaults, AnEngineThatIgnoresTheStopSignalIsKilled)
{
    initialize(*host_);
    call("connect", QVariantMap{{"config", QString::fromUtf8(config(QJsonObject{{"ignore_sigterm", true}}))}});
    ASSERT_TRUE(waitForState(2));
    const qint64 pid = host_->enginePid();
    call("disconnect");
    EXPECT_TRUE(waitForState(0, 2s)); // the grace is 400 ms here
    EXPECT_TRUE(gone(pid));
}

TEST_P(ProcessEngineHostFaults, CallsThatCannotBeServedFailVisibly)
{
    EXPECT_EQ(failureCode("connect", QVariantMap{{"config", "{}"}}), "NOT_INITIALIZED");
    initialize(*host_);
    EXPECT_EQ(failureCode("urlTest", QVariantMap{{"groupTag", "proxy"}}), QString()); // stopped: quietly nothing
    EXPECT_EQ(failureCode("selectOutbound", QVariantMap{{"groupTag", "proxy"}, {"outboundTag", "a"}}),
              "ENGINE_NOT_RUNNING");
    EXPECT_EQ(failureCode("nonsense"), "UNIMPLEMENTED");

    // A QStringLiteral is not null, so makeHost passes it on as the binary path; a default QString
    // would make it fall back to binary_.
    auto missing = makeHost(QStringLiteral(""));
    // Folders of its own keep this second host away from the files of host_. Initializing must
    // work without an engine; the lack shows only in the calls that need one.
    call(*missing, "initialize",
         QVariantMap{{"basePath", folder_.filePath("other")}, {"workingPath", folder_.filePath("other/w")}});
    for (const char *method : {"requestVPNPermission", "connect"}) {
        try {
            call(*missing, method, QVariantMap{{"config", QString::fromUtf8(config())}});
            ADD_FAILURE() << method << " worked without an engine";
        } catch (const PlatformError &error) {
            EXPECT_EQ(error.code(), "ENGINE_NOT_FOUND") << method;
        }
    }
}

// Knobs are left out of the configuration for a real engine, so these tests would have nothing to
// provoke there.
INSTANTIATE_TEST_SUITE_P(Engines, ProcessEngineHostFaults, ::testing::Values("fake"),
                         [](const auto &) { return std::string("Fake"); });

} // namespace
} // namespace orlix::platform
