/*
 * Runs TunPermissionRequest and the process host's requestPermission with a script in place of
 * pkexec, and checks both the answer and whether the script was called at all. Environment
 * variables choose the script's scenario and name the file where it records its arguments, so the
 * existence of that file is the proof of a call. The request's capability check is replaced by a
 * look for a ".granted" file beside the binary. The last test needs none of this and drives
 * fileCapabilitiesHonoured with a fake statvfs.
 */
#include "app/services/vpn_engine/create_vpn_engine.h"
#include "integration/engine/process_host_fixture.h"
#include "platform/linux/engine/tun_permission.h"
#include "platform/linux/engine/tun_permission_request.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/statvfs.h>

#include <cerrno>

// The Linux form of the VPN permission request, over a stand-in for pkexec.

namespace orlix::platform {
namespace {

using namespace std::chrono_literals;
using test::runSync;

const QString kFakePkexec = QStringLiteral(ORLIX_SOURCE_DIR "/tests/integration/engine/fake_pkexec.sh");

// Each test gets its own folder and its own copy of the fake engine, so modes, links and
// ".granted" files cannot reach another test. Environment variables belong to the whole process,
// which is why TearDown has to clear them.
class TunPermissionRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        binary_ = folder_.filePath("sing-box");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine"), binary_));
        // Set outright, so that tests start from a binary only its owner can write, whatever mode
        // the built file had.
        setMode(0755);
        qputenv("FAKE_PKEXEC_RECORD", folder_.filePath("asked").toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("FAKE_PKEXEC_SCENARIO");
        qunsetenv("FAKE_PKEXEC_RECORD");
    }
    // A failed ASSERT in a helper ends only the helper; the caller goes on, with the failure
    // recorded.
    void setMode(unsigned mode) { ASSERT_EQ(::chmod(QFile::encodeName(binary_).constData(), mode), 0); }

    TunPermissionRequest request(const QString &binary) const
    {
        TunPermissionRequest request;
        request.binaryPath = binary;
        request.pkexecPath = kFakePkexec;
        request.setcapPath = QStringLiteral("/usr/sbin/setcap");
        // Setting real file capabilities takes privileges a test run does not have, so a marker
        // file stands for them.
        request.capable = [](const QString &path) { return QFile::exists(path + ".granted"); };
        // The copied binary belongs to whoever runs the tests, so that user has to be accepted as
        // owner for the request to get past the owner check.
        request.trustedOwnerForTesting = ::getuid();
        return request;
    }
    bool asked() const { return QFile::exists(folder_.filePath("asked")); }
    // One recorded argument per line, in order; the list is empty when nothing was recorded.
    QStringList askedFor() const
    {
        QFile file(folder_.filePath("asked"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }

    QTemporaryDir folder_;
    QString binary_;
};

TEST_F(TunPermissionRequestTest, TheUsersAnswerDecides)
{
    const struct {
        const char *scenario;
        std::optional<bool> granted; // none: the request failed
    } cases[] = {{"granted", true}, {"refused", false}, {"cancelled", false}, {"no-agent", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        // A marker left by the row before would count as already capable, and pkexec would not be
        // asked.
        QFile::remove(binary_ + ".granted");
        qputenv("FAKE_PKEXEC_SCENARIO", c.scenario);
        try {
            const bool answer = runSync(request(binary_).run(), 10s);
            // Reached only when run() did not throw, so a row that expects a failure fails here. A
            // refusal and a cancelled dialog are both a plain false; only the missing agent is an
            // error.
            ASSERT_TRUE(c.granted.has_value());
            EXPECT_EQ(answer, *c.granted);
        } catch (const PlatformError &error) {
            EXPECT_FALSE(c.granted.has_value());
            EXPECT_EQ(error.code(), "PERMISSION_NO_AGENT");
            EXPECT_TRUE(error.message()->contains("authorisation agent"));
        }
        // Exactly setcap, with exactly the engine's capabilities, on exactly the binary.
        EXPECT_EQ(askedFor(), (QStringList{"--disable-internal-agent", "/usr/sbin/setcap",
                                           "cap_net_admin,cap_net_raw,cap_net_bind_service+ep", binary_}));
    }
}

TEST_F(TunPermissionRequestTest, NothingIsAskedWhenItCannotOrNeedNotBe)
{
    const QString link = folder_.filePath("linked-sing-box");
    ASSERT_TRUE(QFile::link(binary_, link));
    // 0775 adds the group's write bit and 0757 everyone's, and each alone is enough for a refusal.
    // The link leads to the same binary with a good mode, so it is refused for being a link.
    const struct {
        const char *name;
        QString binary;
        unsigned mode;
        QString pkexec;
        std::optional<bool> granted;
        QString failure;
    } cases[] = {
        {"already capable", binary_, 0755, kFakePkexec, true, {}},
        {"writable by its group", binary_, 0775, kFakePkexec, std::nullopt, "PERMISSION_UNSAFE_BINARY_WRITABLE"},
        {"writable by everyone", binary_, 0757, kFakePkexec, std::nullopt, "PERMISSION_UNSAFE_BINARY_WRITABLE"},
        {"reached through a link", link, 0755, kFakePkexec, std::nullopt, "PERMISSION_UNSAFE_BINARY_LINK"},
        {"no pkexec", binary_, 0755, folder_.filePath("no-pkexec"), std::nullopt, "PERMISSION_NO_PKEXEC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        QFile granted(binary_ + ".granted");
        // Opening for writing creates the empty marker file, and its existence is all that capable
        // looks at.
        if (c.granted)
            ASSERT_TRUE(granted.open(QIODevice::WriteOnly));
        else
            QFile::remove(binary_ + ".granted");
        // The script would say yes if it were called, so a wrongly made request cannot hide behind
        // a refusal.
        qputenv("FAKE_PKEXEC_SCENARIO", "granted");
        TunPermissionRequest asking = request(c.binary);
        asking.pkexecPath = c.pkexec;
        try {
            EXPECT_EQ(runSync(asking.run(), 10s), c.granted.value_or(false));
            EXPECT_TRUE(c.failure.isEmpty());
        } catch (const PlatformError &error) {
            EXPECT_EQ(error.code(), c.failure);
            // The missing pkexec has nothing to do with the binary's owner or mode, so no such
            // advice is expected there.
            if (c.failure.startsWith("PERMISSION_UNSAFE_BINARY")) {
                EXPECT_TRUE(error.message()->contains("chown root:root")); // names the fix
            }
        }
        EXPECT_FALSE(asked());
    }
}

TEST_F(TunPermissionRequestTest, ABinaryOwnedByAnotherUserThanRootIsRefused)
{
    // Root's own files would pass the owner check, and there would be nothing to refuse.
    if (::getuid() == 0)
        GTEST_SKIP() << "Run as root, every file the test makes is root's.";
    TunPermissionRequest asking = request(binary_);
    // Without the override the test's own user no longer counts as a trusted owner.
    asking.trustedOwnerForTesting.reset();
    qputenv("FAKE_PKEXEC_SCENARIO", "granted");
    EXPECT_THROW(runSync(asking.run(), 10s), PlatformError);
    EXPECT_FALSE(asked());
}

// The adapter's requestPermission over the process host: the answers the
// connect road's permission stage turns into granted, denied and failed.
// The process host is for development only: it grants nothing, whatever
// pkexec would answer; the binary can create the tunnel device or it cannot.
TEST_F(TunPermissionRequestTest, TheProcessHostAnswersTheBinarysCapabilityAndAsksNobody)
{
    ProcessEngineHostOptions options;
    options.binaryPath = binary_;
    options.pkexecPath = kFakePkexec;
    bool capable = false;
    // Captured by reference, so the loop below can change the answer of a host that already
    // exists. The second pass must then give true, which shows that the first answer was not kept.
    options.tunCapability = [&capable](const QString &) { return capable; };
    options.trustedOwnerForTesting = ::getuid();
    auto host = std::make_shared<ProcessEngineHost>(options);
    host->initialize(QVariantMap{{"basePath", folder_.filePath("b")}, {"workingPath", folder_.filePath("b/w")}});
    AppEventBus bus;
    auto engine = createVpnEngine(bus, {}, {}, {}, {}, VpnEngineEnvironment{host});
    // Replaces the record file chosen in SetUp, so the check at the end looks at this path and not
    // at "asked".
    const QString record = folder_.filePath("pkexec-record");
    qputenv("FAKE_PKEXEC_RECORD", record.toLocal8Bit());
    qputenv("FAKE_PKEXEC_SCENARIO", "granted");
    for (const bool can : {false, true}) {
        SCOPED_TRACE(can);
        capable = can;
        EXPECT_EQ(runSync(engine->requestPermission(), 10s), can);
    }
    qunsetenv("FAKE_PKEXEC_RECORD");
    EXPECT_FALSE(QFile::exists(record)) << "pkexec was run";
}

// On a file system mounted nosuid the kernel grants no file capabilities, so
// the attribute alone must not make the engine look capable.
TEST(TunCapabilityMount, NosuidOrAnUnknownMountMeansNoFileCapabilities)
{
    // result is what the fake statvfs returns, and flags is what it reports as the mount's flags.
    struct Case {
        const char *name;
        int result;
        unsigned long flags;
        bool honoured;
    };
    const Case cases[] = {
        {"plain mount", 0, 0, true},
        {"read-only mount", 0, ST_RDONLY, true},
        {"nosuid mount", 0, ST_NOSUID, false},
        {"nosuid and read-only", 0, ST_NOSUID | ST_RDONLY | ST_NODEV, false},
        {"file system cannot be asked", -1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray asked;
        // Stands in for the system call, so mounts can be tried that the machine does not have. On
        // failure it sets errno and leaves info untouched, and the flags must then not be relied
        // on.
        const StatvfsCall fake = [&](const char *path, struct statvfs *info) {
            asked = path;
            if (c.result != 0) {
                errno = EACCES;
                return c.result;
            }
            *info = {};
            info->f_flag = c.flags;
            return 0;
        };
        EXPECT_EQ(fileCapabilitiesHonoured(QStringLiteral("/opt/orlix/sing-box"), fake), c.honoured);
        // The mount asked about has to be the one that holds the binary.
        EXPECT_EQ(asked, QByteArrayLiteral("/opt/orlix/sing-box"));
    }
    // The real call: no file, no mount to honour anything.
    EXPECT_FALSE(fileCapabilitiesHonoured(QStringLiteral("/nonexistent/orlix/sing-box")));
    EXPECT_FALSE(fileCapabilitiesHonoured(QString()));
    struct statvfs root {};
    ASSERT_EQ(::statvfs("/", &root), 0);
    // The expected value comes from the real flags, because the machine running the test may
    // itself have its root mounted nosuid.
    EXPECT_EQ(fileCapabilitiesHonoured(QStringLiteral("/")), (root.f_flag & ST_NOSUID) == 0);
}

} // namespace
} // namespace orlix::platform
