/*
 * Registers the endpoint catalogue and the API failover built on top of it. The remote side is a
 * chain of data source, API service and client; the repository joins it with the local source, the
 * developer overrides and connectivity, and the failover uses the same repository and sources.
 * Interfaces are aliases that fetch the concrete singleton, so state is held once.
 */
#include "data/di/endpoint_injection.h"

#include "data/client/rest/api_failover.h"
#include "data/client/rest/backend_clients.h"
#include "data/dev/dev_config.h"
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_api_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_remote_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "data/preference/app_preferences.h"
#include "domain/repositories/endpoint_connection_repository.h"
#include "domain/repositories/endpoint_repository.h"
#include "platform/api/connectivity.h"
#include "shared/async/clock.h"
#include "shared/di/service_locator.h"

namespace orlix::data {

namespace {

std::shared_ptr<platform::Connectivity> connectivityOf(ServiceLocator &locator)
{
    // Without the platform's service every check counts as "online".
    return locator.isRegistered<platform::Connectivity>() ? locator.get<platform::Connectivity>() : nullptr;
}

} // namespace

void registerEndpointServices(ServiceLocator &locator)
{
    // The failover stays unset here: ApiFailoverService is itself built from this client, by way
    // of the remote data source, so asking for it would make the factories call each other in a
    // circle.
    locator.registerLazySingleton<EndpointServerApiClient>([](ServiceLocator &l) {
        BackendClientDependencies deps;
        deps.preferences = l.get<AppPreferences>();
        deps.devConfig = l.get<DevConfig>();
        return std::make_shared<EndpointServerApiClient>(deps);
    });
    locator.registerLazySingleton<EndpointApiService>(
        [](ServiceLocator &l) { return std::make_shared<EndpointApiService>(l.get<EndpointServerApiClient>()); });
    // The repository below takes the same build settings; change both together.
    locator.registerLazySingleton<EndpointRemoteDataSource>([](ServiceLocator &l) {
        return std::make_shared<EndpointRemoteDataSource>(l.get<EndpointApiService>(), EndpointSettings::fromBuild(),
                                                          Clock::system());
    });
    locator.registerLazySingleton<EndpointLocalDataSource>(
        [](ServiceLocator &l) { return std::make_shared<EndpointLocalDataSource>(l.get<AppPreferences>()); });
    // ApiFailoverService below asks for it by the concrete type, hence this entry beside the
    // interface's.
    locator.registerLazySingleton<EndpointRepositoryImpl>([](ServiceLocator &l) {
        return std::make_shared<EndpointRepositoryImpl>(
            l.get<EndpointRemoteDataSource>(), l.get<EndpointLocalDataSource>(), l.get<DevConfig>(), connectivityOf(l),
            EndpointSettings::fromBuild(), Clock::system());
    });
    // Returns the same object as the entry above; making a new one would leave the failover and
    // the other callers with separate repositories.
    locator.registerLazySingleton<EndpointRepository>(
        [](ServiceLocator &l) { return l.get<EndpointRepositoryImpl>(); });
    locator.registerLazySingleton<ApiFailoverService>([](ServiceLocator &l) {
        return std::make_shared<ApiFailoverService>(l.get<EndpointRepositoryImpl>(), l.get<EndpointLocalDataSource>(),
                                                    l.get<EndpointRemoteDataSource>(), connectivityOf(l));
    });
    // This entry, the next one and the service above are one object under three types, so a base
    // switched through one is seen through the others.
    locator.registerLazySingleton<ApiFailover>([](ServiceLocator &l) { return l.get<ApiFailoverService>(); });
    locator.registerLazySingleton<EndpointConnectionRepository>(
        [](ServiceLocator &l) { return l.get<ApiFailoverService>(); });
}

} // namespace orlix::data
