/*
 * Runs the whole start-up against a preferences file prepared on disk and checks that the stored
 * log switch takes effect, that services resolve to one shared instance, that a second run
 * registers nothing twice and that a registry lacking the keychain is refused.
 */
#include "app/bootstrap/start_up.h"
#include "app/di/configure_injection.h"
#include "data/dev/dev_config.h"
#include "data/preference/app_preferences.h"
#include "domain/use_cases/dev/verify_dev_password_use_case.h"
#include "platform/api/plugin_registry.h"
#include "shared/di/service_locator.h"
#include "shared/log/log.h"
#include "support/run_sync.h"
#include "unit/app/process_locator_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orlix {
namespace {

class StartUpTest : public test::ProcessLocatorTest {
protected:
    void SetUp() override
    {
        ProcessLocatorTest::SetUp();
        registerViews();
    }
};

TEST_F(StartUpTest, RegistersThePackagesOnceAndAppliesTheLogSwitch)
{
    const QString file = KeyValueStore::defaultFilePath();
    // Stops the test before it overwrites a preferences file outside the fixture's temporary home.
    ASSERT_TRUE(file.startsWith(home_.path()));
    QDir().mkpath(QFileInfo(file).path());
    QFile prefs(file);
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    // Written before startUp, which applies the log switch from it. The raw literal ends with the
    // opening quote of the URL value, and the last piece closes it.
    prefs.write(QByteArray(R"({"dev_logs_enabled": true, "dev_override_url": ")") + kUnreachableBackend + "\"}");
    prefs.close();

    test::runSync(app::startUp());
    EXPECT_TRUE(Log::enabled());
    auto &locator = ServiceLocator::instance();
    EXPECT_TRUE(locator.get<AppPreferences>()->getBoolParam());
    // Two lookups must give the same object, not a fresh one each time.
    EXPECT_EQ(locator.get<DevConfig>(), locator.get<DevConfig>());
    EXPECT_EQ(locator.get<VerifyDevPasswordUseCase>(), locator.get<VerifyDevPasswordUseCase>());

    // A second start-up must not register anything twice.
    EXPECT_NO_THROW(test::runSync(app::startUp()));
}

TEST(StartUpPlugins, ARegistryWithoutKeychainIsRefused)
{
    // A locator of its own, so the refused registration does not touch the process-wide one.
    ServiceLocator locator;
    EXPECT_THROW(app::registerPlatformPlugins(locator, platform::PluginRegistry{}), std::runtime_error);
}

} // namespace
} // namespace orlix
