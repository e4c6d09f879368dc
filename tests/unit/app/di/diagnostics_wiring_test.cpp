#include "app/bootstrap/start_up.h"
#include "app/services/app_config/app_config_coordinators.h"
#include "app/services/app_config/app_config_store.h"
#include "app/services/client_logs/client_log_delivery_coordinator.h"
#include "app/services/client_logs/client_log_service.h"
#include "domain/use_cases/client_logs/client_log_use_cases.h"
#include "support/run_sync.h"
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/app/process_locator_test.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

class DiagnosticsWiringTest : public test::ProcessLocatorTest {
protected:
    void SetUp() override
    {
        ProcessLocatorTest::SetUp();
        locator().registerSingleton<NavigationService>(std::make_shared<test::RecordingNavigation>());
        locator().registerSingleton<TextLookup>(std::make_shared<test::EnglishTexts>());
        test::runSync(app::startUp());
    }
};

TEST_F(DiagnosticsWiringTest, ConfigurationAndClientLogEntriesAreLazySingletonsOverFactories)
{
    const auto store = locator().get<AppConfigStore>();
    EXPECT_EQ(store, locator().get<AppConfigStore>());
    // Nothing has been cached yet, so the threshold of 200 below is the one the coordinator begins
    // with.
    EXPECT_FALSE(store->cachedConfig());
    EXPECT_EQ(locator().get<ClientLogService>(), locator().get<ClientLogService>());
    EXPECT_EQ(locator().get<ClientLogDeliveryCoordinator>()->threshold(), 200);
    EXPECT_EQ(locator().get<AppConfigAuthCoordinator>(), locator().get<AppConfigAuthCoordinator>());
    EXPECT_EQ(locator().get<AppConfigEndpointCoordinator>(), locator().get<AppConfigEndpointCoordinator>());
    // A factory entry: both pointers live until the comparison is done, so differing addresses
    // mean two objects.
    EXPECT_NE(locator().get<SaveClientLogUseCase>(), locator().get<SaveClientLogUseCase>());
    // Recording is off until a configuration enables it.
    EXPECT_FALSE(locator().get<ClientLogService>()->isEnabled());
}

} // namespace
} // namespace orlix
