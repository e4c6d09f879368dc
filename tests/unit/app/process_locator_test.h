#pragma once

#include "app/di/configure_injection.h"
#include "platform/api/plugin_registry.h"
#include "shared/di/service_locator.h"
#include "shared/log/log.h"
#include "support/fake_keychain.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orlix::test {

// Start-up fills the process-wide locator, so each test runs in a process of
// its own (CTest starts one per test). Preferences go to a private folder; the
// runner's plugins are a fake keychain plus what the test adds.
class ProcessLocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
        Log::resetForTesting();
        platform::PluginRegistry registry;
        registry.add<platform::Keychain>(std::make_shared<FakeKeychain>());
        addPlugins(registry);
        app::registerPlatformPlugins(ServiceLocator::instance(), registry);
    }
    void TearDown() override { Log::resetForTesting(); }

    virtual void addPlugins(platform::PluginRegistry &) {}
    static ServiceLocator &locator() { return ServiceLocator::instance(); }

    QTemporaryDir home_;
};

} // namespace orlix::test
