/*
 * Registers the endpoint services in an empty locator and checks that the client layer and the
 * domain layer are served by one failover object. The preferences and the developer configuration
 * go in before the endpoint services, whose registration receives nothing but the locator. If each
 * interface had its own instance, state changed through one would stay unseen through the other.
 */
#include "data/client/rest/api_failover.h"
#include "data/dev/dev_config.h"
#include "data/di/endpoint_injection.h"
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "data/preference/app_preferences.h"
#include "data/preference/key_value_store.h"
#include "domain/repositories/endpoint_connection_repository.h"
#include "domain/repositories/endpoint_repository.h"
#include "shared/di/service_locator.h"
#include "support/fake_keychain.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace orlix;

TEST(EndpointInjection, OneFailoverServesTheClientsAndTheDomain)
{
    // Declared first so that the folder outlives the objects that use its file.
    QTemporaryDir folder;
    ServiceLocator locator;
    auto preferences = std::make_shared<AppPreferences>(KeyValueStore::load(folder.filePath(QStringLiteral("p.json"))),
                                                        std::make_shared<test::FakeKeychain>());
    locator.registerSingleton<AppPreferences>(preferences);
    locator.registerSingleton<DevConfig>(std::make_shared<DevConfig>(preferences));
    data::registerEndpointServices(locator);

    const auto service = locator.get<ApiFailoverService>();
    // The cast comes before the comparison because a base subobject may lie at another address
    // than the whole object.
    EXPECT_EQ(locator.get<ApiFailover>().get(), static_cast<ApiFailover *>(service.get()));
    EXPECT_EQ(locator.get<EndpointConnectionRepository>().get(),
              static_cast<EndpointConnectionRepository *>(service.get()));
    EXPECT_EQ(locator.get<EndpointRepository>().get(),
              static_cast<EndpointRepository *>(locator.get<EndpointRepositoryImpl>().get()));
    // The build's bases: production first, and requests start there.
    EXPECT_EQ(service->current(), ApiBases::production());
    EXPECT_EQ(service->productionBase(), ApiBases::production());
    // Its interceptors hold it, so it must be shared-owned.
    EXPECT_NE(service->makeInterceptor(locator.get<DevConfig>()), nullptr);
}

} // namespace
