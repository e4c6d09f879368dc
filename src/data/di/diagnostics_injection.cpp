/*
 * Registers how the remote app configuration and the client log upload are built. Both run as
 * chains from repository through data source and API service to one shared backend client, while
 * their local side rests on preferences, the developer overrides and the keychain. Each factory
 * asks the locator for its parts on first use, so the order of the registrations here does not
 * matter, but those basic parts must be registered by then.
 */
#include "data/di/diagnostics_injection.h"

#include "data/client/rest/api_failover.h"
#include "data/client/rest/backend_clients.h"
#include "data/dev/dev_config.h"
#include "data/endpoints/api_failover_service.h"
#include "data/mapper/client_log_batch_builder.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/app_config_repository_impl.h"
#include "data/repositories/client_log_repository_impl.h"
#include "data/source/local/app_config_local_data_source.h"
#include "data/source/local/client_logs/client_log_identity_data_source.h"
#include "data/source/local/client_logs/client_log_local_data_source.h"
#include "data/source/remote/app_config/app_config_api_service.h"
#include "data/source/remote/client_logs/client_log_api_service.h"
#include "platform/api/keychain.h"
#include "shared/async/clock.h"
#include "shared/di/service_locator.h"

namespace orlix::data {

void registerDiagnostics(ServiceLocator &locator)
{
    locator.registerLazySingleton<ClientLogBatchBuilder>(
        [](ServiceLocator &) { return std::make_shared<ClientLogBatchBuilder>(Clock::system()); });
    locator.registerLazySingleton<ClientLogIdentityDataSource>(
        [](ServiceLocator &l) { return std::make_shared<ClientLogIdentityDataSource>(l.get<platform::Keychain>()); });
    locator.registerLazySingleton<ClientLogLocalDataSource>([](ServiceLocator &l) {
        return std::make_shared<ClientLogLocalDataSource>(l.get<ClientLogIdentityDataSource>());
    });
    locator.registerLazySingleton<AppConfigLocalDataSource>([](ServiceLocator &l) {
        // The failover is optional. Its presence is checked once, when this source is built; a
        // later registration goes unnoticed.
        std::shared_ptr<ApiFailoverService> failover =
            l.isRegistered<ApiFailoverService>() ? l.get<ApiFailoverService>() : nullptr;
        // A function rather than a text: the base is asked for at each call, so a switch by the
        // failover shows up. The captured pointer keeps the service alive; without a failover the
        // answer is the production base.
        auto currentBase = [failover] { return failover ? failover->current() : ApiBases::production(); };
        return std::make_shared<AppConfigLocalDataSource>(l.get<AppPreferences>(), l.get<DevConfig>(),
                                                          std::move(currentBase));
    });
    // A client registered earlier under this type is kept.
    if (!locator.isRegistered<AppConfigServerApiClient>()) {
        locator.registerLazySingleton<AppConfigServerApiClient>([](ServiceLocator &l) {
            // refreshTokens stays unset, so building this client does not pull in the token
            // exchange.
            BackendClientDependencies deps;
            deps.preferences = l.get<AppPreferences>();
            deps.devConfig = l.get<DevConfig>();
            deps.failover = l.isRegistered<ApiFailover>() ? l.get<ApiFailover>() : nullptr;
            return std::make_shared<AppConfigServerApiClient>(deps);
        });
    }
    locator.registerLazySingleton<AppConfigApiService>(
        [](ServiceLocator &l) { return std::make_shared<AppConfigApiService>(l.get<AppConfigServerApiClient>()); });
    // Shares the client with the configuration service, so both go through the same failover.
    locator.registerLazySingleton<ClientLogApiService>(
        [](ServiceLocator &l) { return std::make_shared<ClientLogApiService>(l.get<AppConfigServerApiClient>()); });
    locator.registerLazySingleton<AppConfigRemoteDataSource>(
        [](ServiceLocator &l) { return std::make_shared<AppConfigRemoteDataSource>(l.get<AppConfigApiService>()); });
    locator.registerLazySingleton<ClientLogRemoteDataSource>(
        [](ServiceLocator &l) { return std::make_shared<ClientLogRemoteDataSource>(l.get<ClientLogApiService>()); });
    locator.registerLazySingleton<AppConfigRepository>([](ServiceLocator &l) {
        return std::make_shared<AppConfigRepositoryImpl>(l.get<AppConfigRemoteDataSource>(),
                                                         l.get<AppConfigLocalDataSource>(), Clock::system());
    });
    // The local source, the batch builder and the upload source are shared singletons: anyone else
    // asking the locator gets the same objects.
    locator.registerLazySingleton<ClientLogRepository>([](ServiceLocator &l) {
        return std::make_shared<ClientLogRepositoryImpl>(l.get<ClientLogLocalDataSource>(),
                                                         l.get<ClientLogBatchBuilder>(),
                                                         l.get<ClientLogRemoteDataSource>(), Clock::system());
    });
}

} // namespace orlix::data
