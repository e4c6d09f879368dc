#pragma once

#include "app/config/app_config.h"
#include "app/di/configure_injection.h"
#include "app/di/view_wiring.h"
#include "data/config/data_config.h"
#include "data/preference/key_value_store.h"
#include "data/preference/pref_keys.h"
#include "domain/config/domain_config.h"
#include "platform/api/plugin_registry.h"
#include "shared/config/shared_config.h"
#include "shared/di/service_locator.h"
#include "shared/log/log.h"
#include "support/fake_keychain.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orlix::test {

// Start-up fills the process-wide locator and runs each package's set-up once
// per process. CTest starts one process per test, but a test must also pass
// when run again in the same process (--gtest_repeat): each starts from an
// empty locator and packages not yet set up. Preferences go to a private
// folder; the runner's plugins are a fake keychain plus what the test adds.
// The backend is a loopback port nobody listens on, so what start-up loads by
// itself (the catalogue, the configuration) never leaves this machine.
class ProcessLocatorTest : public ::testing::Test {
protected:
    static constexpr auto kUnreachableBackend = "http://127.0.0.1:9/api";

    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
        Log::resetForTesting();
        ServiceLocator::instance().reset();
        SharedConfig::instance().resetForTesting();
        DataConfig::instance().resetForTesting();
        DomainConfig::instance().resetForTesting();
        AppConfig::instance().resetForTesting();
        platform::PluginRegistry registry;
        registry.add<platform::Keychain>(std::make_shared<FakeKeychain>());
        addPlugins(registry);
        app::registerPlatformPlugins(ServiceLocator::instance(), registry);
        ASSERT_TRUE(
            KeyValueStore::load(KeyValueStore::defaultFilePath())
                ->setString(QString::fromLatin1(PrefKeys::devOverrideUrl), QString::fromLatin1(kUnreachableBackend)));
    }
    void TearDown() override { Log::resetForTesting(); }

    virtual void addPlugins(platform::PluginRegistry &) {}
    // The router and the navigation service the entry point makes, for tests
    // that run the whole start-up.
    static void registerViews() { app::registerViewServices(ServiceLocator::instance()); }
    static ServiceLocator &locator() { return ServiceLocator::instance(); }

    QTemporaryDir home_;
};

} // namespace orlix::test
