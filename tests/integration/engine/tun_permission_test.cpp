#include "app/services/vpn_engine/create_vpn_engine.h"
#include "integration/engine/process_host_fixture.h"
#include "platform/linux/engine/tun_permission.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/statvfs.h>

#include <cerrno>

// Whether the engine may create the tunnel device, as the process host and
// the platform code find it.

namespace orlix::platform {
namespace {

using namespace std::chrono_literals;
using test::runSync;

// The adapter's requestPermission over the process host: the answers the
// connect road's permission stage turns into granted and denied. The process
// host is for development only and grants nothing: the binary already runs
// as root or carries the capabilities, or it cannot create the device.
TEST(TunPermissionTest, TheProcessHostAnswersTheBinarysCapabilityAndGrantsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString binary = folder.filePath("sing-box");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine"), binary));
    ProcessEngineHostOptions options;
    options.binaryPath = binary;
    bool capable = false;
    QStringList asked;
    options.tunCapability = [&](const QString &path) {
        asked << path;
        return capable;
    };
    auto host = std::make_shared<ProcessEngineHost>(options);
    host->initialize(QVariantMap{{"basePath", folder.filePath("b")}, {"workingPath", folder.filePath("b/w")}});
    AppEventBus bus;
    auto engine = createVpnEngine(bus, {}, {}, {}, {}, VpnEngineEnvironment{host});
    for (const bool can : {false, true}) {
        SCOPED_TRACE(can);
        capable = can;
        EXPECT_EQ(runSync(engine->requestPermission(), 10s), can);
    }
    EXPECT_EQ(asked, QStringList({binary, binary}));
}

// On a file system mounted nosuid the kernel grants no file capabilities, so
// the attribute alone must not make the engine look capable.
TEST(TunCapabilityMount, NosuidOrAnUnknownMountMeansNoFileCapabilities)
{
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
        EXPECT_EQ(asked, QByteArrayLiteral("/opt/orlix/sing-box"));
    }
    // The real call: no file, no mount to honour anything.
    EXPECT_FALSE(fileCapabilitiesHonoured(QStringLiteral("/nonexistent/orlix/sing-box")));
    EXPECT_FALSE(fileCapabilitiesHonoured(QString()));
    struct statvfs root {};
    ASSERT_EQ(::statvfs("/", &root), 0);
    EXPECT_EQ(fileCapabilitiesHonoured(QStringLiteral("/")), (root.f_flag & ST_NOSUID) == 0);
}

} // namespace
} // namespace orlix::platform
