// The engine service as the system runs it: the built orlixvpn-engine,
// started by D-Bus activation on a system bus of the test's own (the package's
// bus policy in force), polkit played by the test on the same bus, the fake
// engine as sing-box, and the client host and the adapter on the other side.
// A second user is played by `nobody` through dbus-send; `nobody` is also the
// system user the service runs the engine as.

#include "app/services/vpn_engine/create_vpn_engine.h"
#include "app/services/vpn_trace/vpn_connection_trace.h"
#include "integration/engine/fake_engine_knobs.h"
#include "integration/engine/hostile_configs.h"
#include "integration/engine_service/private_system_bus.h"
#include "integration/engine_service/stand_in_polkit.h"
#include "platform/api/platform_error.h"
#include "platform/linux/engine/engine_process.h"
#include "platform/linux/engine/engine_state_file.h"
#include "platform/linux/engine/service_engine_host.h"
#include "platform/linux/engine_service/engine_service_names.h"
#include "support/child_process_part.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstdio>
#include <thread>

#include <unistd.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using platform::PlatformError;
using platform::ServiceEngineHost;
using test::waitUntil;
namespace names = platform::engine_service;

// The numbers that getServiceState answers and the state stream sends, compared as plain integers.
// The D-Bus method State carries the same values, so a running engine appears as "int32 2" in the
// output of dbus-send.
enum State { stopped = 0, starting = 1, started = 2 };

// The tags matter to the tests: "proxy" and "de" are the names that the refused UrlTest and
// SelectOutbound calls use. The port is asked for anew on each call, so two calls may give two
// different texts.
QByteArray engineConfig()
{
    // The fake engine takes its settings from the "$schema" key. A traffic report every 100 ms
    // lets the tests that wait for two of them finish quickly.
    const QJsonObject config{
        {"inbounds",
         QJsonArray{QJsonObject{
             {"type", "mixed"}, {"tag", "in"}, {"listen", "127.0.0.1"}, {"listen_port", test::closedPort()}}}},
        {"outbounds",
         QJsonArray{QJsonObject{{"type", "selector"}, {"tag", "proxy"}, {"outbounds", QJsonArray{"auto", "de"}}},
                    QJsonObject{{"type", "urltest"}, {"tag", "auto"}, {"outbounds", QJsonArray{"de"}}},
                    QJsonObject{{"type", "vless"}, {"tag", "de"}}}},
        {"$schema", test::fakeEngineKnobs(QJsonObject{{"traffic_interval_ms", 100}})}};
    return QJsonDocument(config).toJson();
}

// What the listeners of client() record. They hold a plain pointer to it, so it must outlive the
// events they receive; the tests declare it before the host for that reason.
struct Seen {
    QList<int> states;
    int traffic = 0;
    QVariantList groups;
};

// Each test gets a folder, a bus and a polkit of its own. Nothing starts the service explicitly:
// the first call to its name makes the bus activate it. A test may call start() again to swap the
// bus for one with other options.
class EngineServiceOverTheBus : public ::testing::Test {
protected:
    void SetUp() override { start(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine")); }

    // An empty engineBinary gives a bus on which no service is installed. The assertions return
    // from this function only: after SetUp() GoogleTest itself leaves the body out, but a test
    // that calls start() from its body has to look at HasFatalFailure() before it goes on.
    void start(const QString &engineBinary, const QString &engineUser = QStringLiteral("nobody"))
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "The engine service runs as root and starts the engine as another user: run as root, "
                            "as the suite does.";
        ASSERT_TRUE(folder_.isValid());
        // As /run is: the engine's user passes through to its folder.
        ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 0711), 0);
        // The destructor of the previous bus stops its service. That has to come before the next
        // bus starts, because both services would work in the same "run" folder.
        bus_.reset();
        bus_ = std::make_unique<test::PrivateSystemBus>(
            test::PrivateSystemBus::Options{engineBinary, folder_.filePath(QStringLiteral("run")), engineUser});
        QString why;
        ASSERT_TRUE(bus_->start(&why)) << why.toStdString();
        ASSERT_TRUE(polkit_.install(bus_->connect(QStringLiteral("polkit"))));
    }

    // The listeners are attached before the host is handed out, so a test's first call already
    // finds them in place. States are kept in order with repeats, while only the latest groups are
    // kept.
    std::shared_ptr<ServiceEngineHost> client(const QString &name, Seen *seen = nullptr)
    {
        auto host = std::make_shared<ServiceEngineHost>(bus_->connect(name));
        if (seen) {
            host->listen(platform::EngineStream::state, &context_,
                         [seen](const QVariant &state) { seen->states << state.toInt(); });
            // Only reports that carry the byte total are counted, so a count of two means two real
            // traffic reports, not just two events on the stream.
            host->listen(platform::EngineStream::traffic, &context_, [seen](const QVariant &traffic) {
                if (traffic.toMap().contains(QStringLiteral("downlinkTotalBytes")))
                    ++seen->traffic;
            });
            host->listen(platform::EngineStream::groups, &context_,
                         [seen](const QVariant &groups) { seen->groups = groups.toList(); });
        }
        return host;
    }

    // Runs one method to its end and returns its answer, or an invalid QVariant when the method
    // has none. A failed method throws its PlatformError from here; no answer within 30 seconds
    // throws a std::runtime_error.
    static QVariant call(platform::EngineChannel &host, const QString &method, const QVariant &arguments = {})
    {
        QFuture<QVariant> future = host.invoke(method, arguments);
        if (!waitUntil([&] { return future.isFinished(); }, 30s))
            throw std::runtime_error("no answer to " + method.toStdString());
        // The future is already finished here; the call is needed because it rethrows the
        // exception stored in it. Without it a failed method, which has no result, would look like
        // one that answered nothing.
        future.waitForFinished();
        return future.resultCount() > 0 ? future.result() : QVariant();
    }

    // The call's error code, or empty when it succeeded.
    static QString failureCode(platform::EngineChannel &host, const QString &method, const QVariant &arguments = {})
    {
        // Only PlatformError is turned into a code. The timeout of call() passes through and fails
        // the test, so a service that hangs can't be mistaken for a success.
        try {
            call(host, method, arguments);
        } catch (const PlatformError &error) {
            return error.code();
        }
        return {};
    }

    // Asks the service again and again instead of trusting the event stream, so it also works for
    // a client without listeners. An error in one of the calls ends the wait with an exception.
    static bool waitForState(platform::EngineChannel &host, int state)
    {
        return waitUntil([&] { return call(host, QStringLiteral("getServiceState")).toInt() == state; }, 10s);
    }

    // The whole road in the order a program takes it: initialize, permission, check, connect. The
    // answer to connect isn't taken as proof of a running engine, hence the wait for the state. A
    // failed assertion leaves only this helper, so callers that need the engine check enginePid()
    // themselves.
    void connectEngine(platform::EngineChannel &host)
    {
        call(host, QStringLiteral("initialize"));
        ASSERT_TRUE(call(host, QStringLiteral("requestVPNPermission")).toBool());
        call(host, QStringLiteral("checkConfig"), QVariantMap{{"content", QString::fromUtf8(engineConfig())}});
        call(host, QStringLiteral("connect"), QVariantMap{{"config", QString::fromUtf8(engineConfig())}});
        ASSERT_TRUE(waitForState(host, started));
    }

    // Takes the pid from the record that the service keeps in its working folder, and gives 0 when
    // no record can be read. The tests use 0 as "no engine was started".
    qint64 enginePid() const
    {
        const auto record =
            platform::EngineStateRecord::read(folder_.filePath(QStringLiteral("run/engine-state.json")));
        return record ? record->pid : 0;
    }

    QTemporaryDir folder_;
    std::unique_ptr<test::PrivateSystemBus> bus_;
    test::StandInPolkit polkit_;
    QObject context_;
};

// The test process plays the owner and nobody plays the other user. Both reach the same service,
// so a difference in the answers comes from who is calling, not from the state of the engine.
TEST_F(EngineServiceOverTheBus, TheOwnerStartsAndStopsTheEngineAndAnotherUserCanNeither)
{
    Seen seen;
    auto owner = client(QStringLiteral("owner"), &seen);
    connectEngine(*owner);
    const qint64 pid = enginePid();
    ASSERT_GT(pid, 0);
    // polkit was asked about the caller by its bus name, for the engine's action.
    const QString ownerName = bus_->connect(QStringLiteral("owner")).baseService();
    // The expected subject is the unique name of the connection called "owner". This holds as long
    // as connect() hands back the existing connection for a name already in use.
    EXPECT_TRUE(polkit_.subjects.contains(QStringLiteral("system-bus-name=") + ownerName))
        << polkit_.subjects.join(u' ').toStdString();
    EXPECT_TRUE(polkit_.actions.contains(QLatin1String(names::kPolkitAction)));
    EXPECT_TRUE(polkit_.flags.contains(1u)) << "the permission request may show a dialog";
    // The owner hears the engine.
    EXPECT_TRUE(waitUntil([&] { return seen.traffic >= 2 && !seen.groups.isEmpty(); }));
    EXPECT_TRUE(seen.states.contains(started));

    // Another user sees the state, and is refused everything else by name.
    const auto state = bus_->callAsNobody(QStringLiteral("State"));
    EXPECT_EQ(state.exitCode, 0) << state.err.toStdString();
    EXPECT_TRUE(state.out.contains(QStringLiteral("int32 2"))) << state.out.toStdString();
    const struct {
        const char *method;
        QStringList arguments;
    } refused[] = {
        {"Stop", {}},
        {"ControlApi", {}},
        {"Start", {QStringLiteral("string:{}")}},
        {"UrlTest", {QStringLiteral("string:proxy")}},
        {"SelectOutbound", {QStringLiteral("string:proxy"), QStringLiteral("string:de")}},
        {"CloseAllConnections", {}},
    };
    for (const auto &call : refused) {
        SCOPED_TRACE(call.method);
        const auto run = bus_->callAsNobody(QLatin1String(call.method), call.arguments);
        // The error has to carry the service's own prefix and code. A refusal by the bus policy
        // would also give a non-zero exit code, but it would not show that the service had
        // recognised a stranger.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QLatin1String(names::kErrorPrefix) + QLatin1String(names::kOwnedByAnotherUser)))
            << run.err.toStdString();
        // dbus-send prints each reply argument with its type, so a ControlApi reply that got
        // through would show its secret after the word "string".
        EXPECT_FALSE(run.out.contains(QStringLiteral("string"))) << "a secret went out: " << run.out.toStdString();
    }
    // Checked after the loop because Stop was among the refused calls: the engine must have
    // outlived all of them.
    EXPECT_TRUE(platform::engine_process::isAlive(pid));
    EXPECT_EQ(call(*owner, QStringLiteral("getServiceState")).toInt(), started);

    // The owner alone reads the control API's port and secret.
    QDBusConnection ownerBus = bus_->connect(QStringLiteral("owner"));
    const QDBusMessage api =
        ownerBus.call(QDBusMessage::createMethodCall(QLatin1String(names::kBusName), QLatin1String(names::kObjectPath),
                                                     QLatin1String(names::kInterface), QStringLiteral("ControlApi")));
    ASSERT_EQ(api.type(), QDBusMessage::ReplyMessage) << api.errorMessage().toStdString();
    // value() gives an invalid QVariant for an argument that isn't there, which reads as 0 and as
    // an empty text. A short reply therefore fails these checks instead of crashing the test.
    EXPECT_GT(api.arguments().value(0).toUInt(), 0u);
    EXPECT_EQ(api.arguments().value(1).toString().size(), 64);

    call(*owner, QStringLiteral("disconnect"));
    EXPECT_TRUE(waitForState(*owner, stopped));
    EXPECT_TRUE(waitUntil([&] { return !platform::engine_process::isAlive(pid); }));
    EXPECT_TRUE(waitUntil([&] { return seen.states.endsWith(stopped); }));
}

// Separates asking for permission from starting. A denial is a proper answer to the request, false
// without an error, but the connect that follows fails with kPermissionRefused. When polkit itself
// fails, both calls fail with the same code.
TEST_F(EngineServiceOverTheBus, PolkitDecidesEveryStart)
{
    using Answer = test::StandInPolkit::Answer;
    const struct {
        const char *name;
        Answer answer;
        const char *requestCode; // the permission request's error code, or empty
        bool granted;            // its answer when it has one
        const char *startCode;
    } cases[] = {
        {"granted", Answer::granted, "", true, ""},
        {"denied", Answer::denied, "", false, names::kPermissionRefused},
        {"authentication, then granted", Answer::challengeThenGranted, "", true, ""},
        {"polkit fails", Answer::error, names::kPermissionCheckFailed, false, names::kPermissionCheckFailed},
    };
    auto owner = client(QStringLiteral("owner"));
    call(*owner, QStringLiteral("initialize"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        polkit_.answer = c.answer;
        // Cleared for each case, so that the first flag belongs to this case's permission request
        // and the last one to its connect. With the flags of earlier cases still in the list,
        // value(0) would keep describing the first case.
        polkit_.flags.clear();
        EXPECT_EQ(failureCode(*owner, QStringLiteral("requestVPNPermission")), QLatin1String(c.requestCode));
        if (!*c.requestCode) {
            EXPECT_EQ(call(*owner, QStringLiteral("requestVPNPermission")).toBool(), c.granted);
        }
        EXPECT_EQ(polkit_.flags.value(0), 1u) << "the request may show an authentication dialog";
        const QVariantMap config{{"config", QString::fromUtf8(engineConfig())}};
        EXPECT_EQ(failureCode(*owner, QStringLiteral("connect"), config), QLatin1String(c.startCode));
        EXPECT_EQ(polkit_.flags.value(polkit_.flags.size() - 1), 0u) << "a start never shows a dialog";
        // Only a case that may start has an engine to end. The wait for started comes before the
        // disconnect, and the wait for stopped below gives the next case a clean beginning.
        if (!*c.startCode) {
            EXPECT_TRUE(waitForState(*owner, started));
            call(*owner, QStringLiteral("disconnect"));
        }
        EXPECT_TRUE(waitForState(*owner, stopped));
    }
}

TEST_F(EngineServiceOverTheBus, AHostileConfigurationIsRefusedByTheServiceNotOnlyByTheClient)
{
    // The client host passes configurations on as they are: the refusal is the service's.
    auto owner = client(QStringLiteral("owner"));
    call(*owner, QStringLiteral("initialize"));
    for (const auto &hostile : test::hostileConfigs()) {
        SCOPED_TRACE(hostile.name);
        const QString config = QString::fromUtf8(hostile.json);
        // Both entry points are tried with the same text, because a client may call connect
        // without having called checkConfig. The two methods take it under different keys,
        // "content" and "config".
        EXPECT_EQ(failureCode(*owner, QStringLiteral("checkConfig"), QVariantMap{{"content", config}}),
                  QLatin1String(names::kConfigRefused));
        EXPECT_EQ(failureCode(*owner, QStringLiteral("connect"), QVariantMap{{"config", config}}),
                  QLatin1String(names::kConfigRefused));
    }
    EXPECT_EQ(call(*owner, QStringLiteral("getServiceState")).toInt(), stopped);
    EXPECT_EQ(enginePid(), 0);
}

// "Key: value" lines of a /proc status report.
QHash<QString, QString> statusFields(const QByteArray &text)
{
    // Splits each line at its first colon; lines without a key are left out. Trimming removes the
    // tab after the colon but keeps the inner ones, so "Uid:", a tab and four tab-separated ids
    // become the four ids with three tabs between them.
    QHash<QString, QString> fields;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields.insert(QString::fromUtf8(line.left(colon)), QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    return fields;
}

// Mode, owner and group are compared as one value, so one failed expectation shows all three.
struct FileRights {
    unsigned mode = 0;
    unsigned uid = 0;
    unsigned gid = 0;
    bool operator==(const FileRights &) const = default;
};

// lstat judges the entry itself, not what a symbolic link points to. A path that can't be examined
// gives all bits set in every field, which matches no row of the tests' table.
FileRights rightsOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {~0u, ~0u, ~0u};
    return {unsigned(info.st_mode & 07777), info.st_uid, info.st_gid};
}

// GoogleTest finds this function by its name and argument type and uses it in failure messages.
// The mode is printed in octal, as in "mode 0640", and the ids in decimal.
void PrintTo(const FileRights &rights, std::ostream *out)
{
    *out << std::oct << "mode 0" << rights.mode << std::dec << " uid " << rights.uid << " gid " << rights.gid;
}

TEST_F(EngineServiceOverTheBus, TheEngineRunsAsItsUserWithTheTunnelsCapabilitiesOnly)
{
    const passwd *user = ::getpwnam("nobody");
    ASSERT_NE(user, nullptr);
    // Copied at once, because getpwnam returns a pointer to storage that a later lookup may
    // overwrite.
    const unsigned uid = user->pw_uid;
    const unsigned gid = user->pw_gid;
    auto owner = client(QStringLiteral("owner"));
    connectEngine(*owner);
    const qint64 pid = enginePid();
    ASSERT_GT(pid, 0);

    // The engine's own view of itself, and the kernel's, agree.
    QFile report(folder_.filePath(QStringLiteral("run/engine/fake-engine-process")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << "the engine wrote no report in its folder";
    const QByteArray reported = report.readAll();
    QFile kernel(QStringLiteral("/proc/%1/status").arg(pid));
    ASSERT_TRUE(kernel.open(QIODevice::ReadOnly));
    const QByteArray seen = kernel.readAll();
    // The kernel lists the real, effective, saved and filesystem ids in that order. A single arg()
    // replaces all four markers, so all four have to be the engine user's.
    const QString ids = QStringLiteral("%1\t%1\t%1\t%1");
    // The kernel shows a capability set as 16 hexadecimal digits with one bit for each capability.
    // Bits 12, 13 and 10 make 0x1000 + 0x2000 + 0x400, so the expected text is 0000000000003400.
    const QString tunnelOnly = QStringLiteral("%1").arg(
        (1ull << CAP_NET_ADMIN) | (1ull << CAP_NET_RAW) | (1ull << CAP_NET_BIND_SERVICE), 16, 16, QLatin1Char('0'));
    for (const QByteArray &text : {reported, seen}) {
        const auto fields = statusFields(text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(fields.value(QStringLiteral("Uid")), ids.arg(uid));
        EXPECT_EQ(fields.value(QStringLiteral("Gid")), ids.arg(gid));
        EXPECT_EQ(fields.value(QStringLiteral("Groups")), QString()) << "no supplementary group of root's";
        // All five sets must be equal. A process that isn't root keeps capabilities across exec
        // through the ambient set, and the bounding set limits what it could gain later.
        for (const char *set : {"CapInh", "CapPrm", "CapEff", "CapAmb", "CapBnd"})
            EXPECT_EQ(fields.value(QLatin1String(set)), tunnelOnly) << set;
        EXPECT_EQ(fields.value(QStringLiteral("NoNewPrivs")), QStringLiteral("1"));
    }
    // No descriptor of the service's reached it (its socket to the bus, its files).
    const auto descriptors = [](qint64 process, bool standardToo) {
        // Descriptors are compared by what their links point to: a socket or a pipe shows its
        // inode number, so an equal target in two processes means the same object. /dev/null is
        // left out since sharing it means nothing. The engine's descriptors 0 to 2 are left out
        // too, while the service's are all counted.
        QSet<QString> targets;
        const QDir folder(QStringLiteral("/proc/%1/fd").arg(process));
        for (const QString &fd : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            const QString target = QFile::symLinkTarget(folder.filePath(fd));
            const bool unique = target.startsWith(QStringLiteral("socket:")) ||
                                target.startsWith(QStringLiteral("pipe:")) ||
                                (target.startsWith(u'/') && target != QStringLiteral("/dev/null"));
            if (unique && (standardToo || fd.toInt() > 2))
                targets.insert(target);
        }
        return targets;
    };
    const QSet<QString> service = descriptors(bus_->servicePid(), true);
    // Without this check an unreadable or empty listing of the service would make the intersection
    // below empty, and the test would pass without having compared anything.
    ASSERT_FALSE(service.isEmpty());
    const QSet<QString> shared = descriptors(pid, false) & service;
    EXPECT_TRUE(shared.isEmpty()) << QStringList(shared.values()).join(u' ').toStdString();
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    // The kernel ends each variable with a zero byte, so the split leaves an empty last piece,
    // removed here. Sorting makes the comparison independent of the order in which the variables
    // were set.
    QList<QByteArray> variables = environment.readAll().split('\0');
    variables.removeAll(QByteArray());
    std::sort(variables.begin(), variables.end());
    EXPECT_EQ(variables, (QList<QByteArray>{"HOME=" + QFile::encodeName(folder_.filePath("run/engine")),
                                            "PATH=/usr/sbin:/usr/bin:/sbin:/bin"}))
        << "the service's environment reached the engine";

    // It writes in its own folder only; the service's files stay root's.
    const QString run = folder_.filePath(QStringLiteral("run"));
    EXPECT_TRUE(reported.contains("Outside " + QFile::encodeName(run) + ": refused")) << reported.toStdString();
    // Covers each place the engine tried, not only the run folder: one report of a successful
    // write anywhere outside fails the test.
    EXPECT_FALSE(reported.contains(": written")) << reported.toStdString();
    // The group rights are what the engine lives on: with 0710 on "run" it can pass through to its
    // own folder but not list its neighbours, and with 0640 it can read its configuration but not
    // change it. The state, owner and log files give the group nothing.
    const struct {
        const char *path;
        FileRights rights;
    } files[] = {
        {"run", {0710, 0, gid}},
        {"run/engine", {0700, uid, gid}},
        {"run/config.json", {0640, 0, gid}},
        {"run/engine-state.json", {0600, 0, 0}},
        {"run/owner.json", {0600, 0, 0}},
        {"run/engine.log", {0600, 0, 0}},
    };
    for (const auto &file : files)
        EXPECT_EQ(rightsOf(folder_.filePath(QLatin1String(file.path))), file.rights) << file.path;

    call(*owner, QStringLiteral("disconnect"));
    EXPECT_TRUE(waitUntil([&] { return !platform::engine_process::isAlive(pid); }));
}

TEST_F(EngineServiceOverTheBus, AnEngineWhoseProgramVanishedWaitsForItAndOnlyForIt)
{
    auto first = client(QStringLiteral("first"));
    connectEngine(*first);
    const qint64 pid = enginePid();
    // Both steps are needed to look like a vanished program: Qt keeps a named connection open
    // until disconnectFromBus(), even when the host that used it is gone. Otherwise the service
    // would still see its client on the bus.
    first.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));

    // Still running for the owner's return; still not another user's.
    QTest::qWait(300);
    EXPECT_TRUE(platform::engine_process::isAlive(pid));
    const auto stop = bus_->callAsNobody(QStringLiteral("Stop"));
    EXPECT_TRUE(stop.err.contains(QLatin1String(names::kOwnedByAnotherUser))) << stop.err.toStdString();

    // The owner's program, started again, takes it back and stops it.
    Seen seen;
    // A new connection has another unique name on the bus, so the engine can be given back only if
    // its ownership doesn't hang on the connection that started it. No connect is called: the
    // engine must be found running, with the same pid.
    auto again = client(QStringLiteral("again"), &seen);
    call(*again, QStringLiteral("initialize"));
    EXPECT_EQ(call(*again, QStringLiteral("getServiceState")).toInt(), started);
    EXPECT_TRUE(waitUntil([&] { return seen.traffic >= 1; })) << "the engine's events reach the new program";
    call(*again, QStringLiteral("disconnect"));
    EXPECT_TRUE(waitUntil([&] { return !platform::engine_process::isAlive(pid); }));
}

// A program that ends (its display gone, its quit overrun) tells the service
// on its way out, from whatever thread ends it and without its event loop:
// the engine stops at once, not after the grace kept for a crash.
TEST_F(EngineServiceOverTheBus, AProgramThatEndsStopsItsEngineAtOnce)
{
    auto owner = client(QStringLiteral("ending"));
    connectEngine(*owner);
    const qint64 pid = enginePid();
    ASSERT_GT(pid, 0);
    const std::shared_ptr<platform::EngineStopNow> stop = owner->stopNowHandle();
    bool stopped = false;
    // The join blocks the main thread, so no event loop runs during the call. If stopNow()
    // depended on one, it could not get its answer within the 600 ms.
    std::thread([&] { stopped = stop->stopNow(600ms); }).join();
    EXPECT_TRUE(stopped);
    owner.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("ending"));
    EXPECT_TRUE(waitUntil([&] { return !platform::engine_process::isAlive(pid); }, 3s))
        << "the engine waits for a program that ended on purpose";

    // A program that never started an engine asks nothing of the service.
    auto idle = client(QStringLiteral("idle"));
    call(*idle, QStringLiteral("initialize"));
    EXPECT_TRUE(idle->stopNowHandle()->stopNow(600ms));
}

TEST_F(EngineServiceOverTheBus, AServiceThatRestartsAdoptsItsEngineForItsOwner)
{
    Seen seen;
    auto owner = client(QStringLiteral("owner"), &seen);
    connectEngine(*owner);
    const qint64 pid = enginePid();
    const qint64 service = bus_->servicePid();
    ASSERT_GT(service, 0);
    // A crash of the service, without its own end.
    platform::engine_process::kill(service);
    // The old process has to be gone before the test looks for a new one.
    ASSERT_TRUE(waitUntil([&] { return !platform::engine_process::isAlive(service); }));
    // The client host activates it again; it adopts the engine, still the owner's.
    EXPECT_TRUE(waitUntil([&] {
        // Asking the bus for a pid doesn't activate a service. A new process therefore has to come
        // from the client host, not from this polling.
        const qint64 now = bus_->servicePid();
        return now != 0 && now != service;
    }));
    EXPECT_TRUE(waitForState(*owner, started));
    // The pid from before the crash is checked, not a newly read one: an engine that was stopped
    // and started again would also report the state started.
    EXPECT_TRUE(platform::engine_process::isAlive(pid));
    EXPECT_TRUE(bus_->callAsNobody(QStringLiteral("Stop")).err.contains(QLatin1String(names::kOwnedByAnotherUser)));
    call(*owner, QStringLiteral("disconnect"));
    EXPECT_TRUE(waitUntil([&] { return !platform::engine_process::isAlive(pid); }));
}

// Takes three installations in turn, each on a new bus: an unusable engine user, no engine
// program, and no service. Each has to give its own code, so that the program can tell the user
// which part is missing.
TEST_F(EngineServiceOverTheBus, WhatIsMissingIsNamedByItsCode)
{
    // No engine user: nothing runs, and never as root instead.
    for (const char *user : {"orlixvpn-no-such-user", "root"}) {
        SCOPED_TRACE(user);
        start(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine"), QLatin1String(user));
        // start() only returns from itself when an assertion fails; without this check the loop
        // would go on with a bus that isn't there.
        if (HasFatalFailure())
            return;
        auto owner = client(QStringLiteral("owner"));
        call(*owner, QStringLiteral("initialize"));
        const QString config = QString::fromUtf8(engineConfig());
        EXPECT_EQ(failureCode(*owner, QStringLiteral("checkConfig"), QVariantMap{{"content", config}}),
                  QLatin1String(names::kEngineUserMissing));
        EXPECT_EQ(failureCode(*owner, QStringLiteral("connect"), QVariantMap{{"config", config}}),
                  QLatin1String(names::kEngineUserMissing));
        EXPECT_EQ(call(*owner, QStringLiteral("getServiceState")).toInt(), stopped);
        EXPECT_EQ(enginePid(), 0);
        // Let go before the next round, where start() ends the bus this host is connected to.
        owner.reset();
    }

    // No sing-box at the service's paths.
    start(folder_.filePath(QStringLiteral("no-such-sing-box")));
    if (HasFatalFailure())
        return;
    auto owner = client(QStringLiteral("owner"));
    call(*owner, QStringLiteral("initialize"));
    // The binary's name isn't empty, so the activation file is written and the service does run.
    // It is the service that reports the missing program.
    EXPECT_EQ(
        failureCode(*owner, QStringLiteral("checkConfig"), QVariantMap{{"content", QString::fromUtf8(engineConfig())}}),
        QLatin1String(names::kEngineNotFound));
    owner.reset();

    // No service installed at all: the program starts, the connect says so.
    start(QString());
    if (HasFatalFailure())
        return;
    auto lonely = client(QStringLiteral("lonely"));
    // initialize and getServiceState must work without a service, so that the program can open at
    // all. The request for permission is the first call that reports kServiceMissing.
    EXPECT_EQ(failureCode(*lonely, QStringLiteral("initialize")), QString());
    EXPECT_EQ(call(*lonely, QStringLiteral("getServiceState")).toInt(), stopped);
    EXPECT_EQ(failureCode(*lonely, QStringLiteral("requestVPNPermission")), QLatin1String(names::kServiceMissing));
}

// The adapter over the client host, as the program builds it.
std::unique_ptr<VpnEngine> adapterOver(AppEventBus &events, std::shared_ptr<ServiceEngineHost> host,
                                       QStringList &statuses, QList<QList<VpnOutboundOption>> &optionLists)
{
    // The callbacks keep references to both lists, so the lists must outlive the engine. A status
    // is added for each traffic snapshot, and the same one may therefore appear many times in a
    // row.
    return createVpnEngine(
        events, [](const QString &) {}, [](const QString &) {},
        [&](const QList<VpnOutboundOption> &options) { optionLists << options; },
        [&](const VpnTraffic &snapshot) { statuses << snapshot.status; }, VpnEngineEnvironment{host});
}

// Shared by the two processes: the child prints it once it is fully connected, and the test looks
// for it in the child's output.
constexpr char kConnectedLine[] = "the program is connected";

// The first program of the connect road, in a process of its own so that it
// is killed as a program is: it connects through the service, says so, and
// waits for its end.
ORLIX_CHILD_PROCESS_PART(AProgramConnectedThroughTheService)
{
    // The parent passes the address of its private bus in the environment, because the child has
    // no fixture of its own.
    QDBusConnection bus =
        QDBusConnection::connectToBus(qEnvironmentVariable("ORLIX_TEST_SYSTEM_BUS"), QStringLiteral("program"));
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    auto host = std::make_shared<ServiceEngineHost>(bus);
    QObject context;
    int traffic = 0;
    host->listen(platform::EngineStream::traffic, &context, [&](const QVariant &report) {
        if (report.toMap().contains(QStringLiteral("downlinkTotalBytes")))
            ++traffic;
    });
    AppEventBus events;
    QStringList statuses;
    QList<QList<VpnOutboundOption>> optionLists;
    auto engine = adapterOver(events, host, statuses, optionLists);
    VpnConnectionTrace trace(1, events);
    ASSERT_TRUE(test::runSync(engine->requestPermission(), 10s));
    test::runSync(engine->start(QStringLiteral("DE"), qEnvironmentVariable("ORLIX_TEST_SUBSCRIPTION"), trace), 20s);
    ASSERT_TRUE(waitUntil([&] { return statuses.contains(VpnTraffic::connected); }));
    // The traffic report and the outbounds come through the service.
    ASSERT_TRUE(waitUntil([&] { return traffic >= 2; }));
    ASSERT_TRUE(waitUntil([&] { return !optionLists.isEmpty() && optionLists.last().size() == 2; }));
    std::printf("%s\n", kConnectedLine);
    // Standard output is a pipe here and therefore buffered in blocks. Without the flush the line
    // would stay in the child, and the parent would wait until its time ran out.
    std::fflush(stdout);
    // Keeps the program connected until it is killed. The limit ends it by itself should the
    // parent never get that far.
    waitUntil([] { return false; }, 5min);
}

// Two programs, one engine: the child process connects and is killed, then this process plays the
// restarted program and has to find the same tunnel and be able to end it.
TEST_F(EngineServiceOverTheBus, TheConnectRoadOverTheService)
{
    test::SubscriptionServer server;
    server.answer(QStringLiteral("ok"), engineConfig());

    // The program connects, and is killed while connected.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORLIX_TEST_SYSTEM_BUS"), bus_->address());
    environment.insert(QStringLiteral("ORLIX_TEST_SUBSCRIPTION"), server.url(QStringLiteral("ok")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary again, with arguments that choose the child's part.
    program.start(QCoreApplication::applicationFilePath(),
                  test::childProcessPartArguments("AProgramConnectedThroughTheService"));
    QByteArray output;
    // Polkit's stand-in and the subscription server answer it from this thread: keep the events flowing.
    waitUntil(
        [&] {
            // Output is collected because readAll() returns only what is new, and the line may
            // arrive in pieces. The wait also ends when the child does, so a failed assertion in
            // it shows up at once with its message instead of after 60 seconds.
            output += program.readAll();
            return output.contains(kConnectedLine) || program.state() == QProcess::NotRunning;
        },
        60s);
    ASSERT_TRUE(output.contains(kConnectedLine)) << output.toStdString();
    // Read before the kill, so that the checks below are about the engine the killed program
    // started.
    const qint64 pid = enginePid();
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10'000));

    // Started again within the grace, it finds its tunnel.
    AppEventBus events;
    QStringList statuses;
    QList<QList<VpnOutboundOption>> optionLists;
    auto engine = adapterOver(events, client(QStringLiteral("program-again")), statuses, optionLists);
    test::runSync(engine->initialize(), 10s);
    // The very first status counts: a "disconnected" shown before the tunnel is found would fail
    // here. value(0) of an empty list is an empty text, so a missing report fails as well.
    EXPECT_EQ(statuses.value(0), VpnTraffic::connected) << "the restarted program found its tunnel";
    EXPECT_TRUE(platform::engine_process::isAlive(pid));

    test::runSync(engine->stop(), 20s);
    EXPECT_EQ(statuses.last(), VpnTraffic::disconnected);
    EXPECT_TRUE(waitUntil([&] { return !platform::engine_process::isAlive(pid); }));
}

} // namespace
} // namespace orlix
