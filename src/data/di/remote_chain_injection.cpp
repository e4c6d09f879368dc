/*
 * Registers the backend calls for sign-in, main, catalogue, VPN and user. Each area is the same
 * ladder: a repository asks a remote data source, which asks an API service, which sends through
 * that area's client. The clients share preferences, developer overrides, the failover and one
 * token repository, which has a client of its own for the exchange. Factories run on first use, so
 * entries may stand in any order, but whatever a client looks up as optional has to be registered
 * before that client is built.
 */
#include "data/di/remote_chain_injection.h"

#include "data/client/rest/api_failover.h"
#include "data/client/rest/backend_clients.h"
#include "data/dev/dev_config.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/catalog_repository_impl.h"
#include "data/repositories/locale_repository_impl.h"
#include "data/repositories/refresh_token_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/repositories/vpn_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/catalog/catalog_api_service.h"
#include "data/source/remote/catalog/catalog_remote_data_source.h"
#include "data/source/remote/main/main_api_service.h"
#include "data/source/remote/main/main_remote_data_source.h"
#include "data/source/remote/refresh_token_remote_data_source.h"
#include "data/source/remote/user/user_api_service.h"
#include "data/source/remote/user/user_remote_data_source.h"
#include "data/source/remote/vpn/vpn_api_service.h"
#include "data/source/remote/vpn/vpn_remote_data_source.h"
#include "domain/diagnostics/http_diagnostic_sink.h"
#include "shared/di/service_locator.h"

namespace orlix::data {

namespace {

// Null when T is not registered. Being called inside factories, it sees what is registered when
// the object is built, not when registerRemoteChains() ran.
template <typename T>
std::shared_ptr<T> optionalEntry(ServiceLocator &locator)
{
    return locator.isRegistered<T>() ? locator.get<T>() : nullptr;
}

// What the backend clients of these areas are made from. The failover belongs
// to another list; a client made while it is missing goes without.
BackendClientDependencies clientDependencies(ServiceLocator &locator)
{
    BackendClientDependencies deps;
    deps.preferences = locator.get<AppPreferences>();
    // This builds the token repository and its own client if they do not exist yet, so that
    // client's factory must not take its dependencies from here.
    deps.refreshTokens = locator.get<RefreshTokenRepository>();
    deps.devConfig = locator.get<DevConfig>();
    deps.failover = optionalEntry<ApiFailover>(locator);
    return deps;
}

// Fits clients made from the common dependencies alone; one that needs more, such as the VPN
// client, is registered by hand.
template <typename Client>
void registerClient(ServiceLocator &locator)
{
    // Shared with other areas' lists: whoever comes first registers it.
    if (!locator.isRegistered<Client>())
        locator.registerLazySingleton<Client>(
            [](ServiceLocator &l) { return std::make_shared<Client>(clientDependencies(l)); });
}

} // namespace

void registerRemoteChains(ServiceLocator &locator)
{
    // One check covers all three entries: when a token repository is already registered, neither
    // the exchange client nor its data source is registered here.
    if (!locator.isRegistered<RefreshTokenRepository>()) {
        locator.registerLazySingleton<RefreshTokenAppServerApiClient>([](ServiceLocator &l) {
            // refreshTokens is left unset. Taking it from the locator would ask for the repository
            // that is waiting for this very client: repository, data source, client, repository
            // again.
            BackendClientDependencies deps;
            deps.preferences = l.get<AppPreferences>();
            deps.devConfig = l.get<DevConfig>();
            deps.failover = optionalEntry<ApiFailover>(l);
            return std::make_shared<RefreshTokenAppServerApiClient>(deps);
        });
        locator.registerLazySingleton<RefreshTokenRemoteDataSource>([](ServiceLocator &l) {
            return std::make_shared<RefreshTokenRemoteDataSource>(l.get<RefreshTokenAppServerApiClient>());
        });
        locator.registerLazySingleton<RefreshTokenRepository>([](ServiceLocator &l) {
            return std::make_shared<RefreshTokenRepositoryImpl>(l.get<AppPreferences>(),
                                                                l.get<RefreshTokenRemoteDataSource>());
        });
    }
    // Only the factories are noted here; no client, and so no token repository, is built until
    // something asks for one.
    registerClient<AuthAppServerApiClient>(locator);
    registerClient<MainAppServerApiClient>(locator);
    registerClient<CatalogAppServerApiClient>(locator);

    locator.registerLazySingleton<AuthApiService>(
        [](ServiceLocator &l) { return std::make_shared<AuthApiService>(l.get<AuthAppServerApiClient>()); });
    // Preferences go in beside the API service, as for main and user; the catalogue and VPN
    // sources take the service alone.
    locator.registerLazySingleton<AuthRemoteDataSource>([](ServiceLocator &l) {
        return std::make_shared<AuthRemoteDataSource>(l.get<AuthApiService>(), l.get<AppPreferences>());
    });
    locator.registerLazySingleton<AuthRepository>(
        [](ServiceLocator &l) { return std::make_shared<AuthRepositoryImpl>(l.get<AuthRemoteDataSource>()); });

    locator.registerLazySingleton<MainApiService>(
        [](ServiceLocator &l) { return std::make_shared<MainApiService>(l.get<MainAppServerApiClient>()); });
    locator.registerLazySingleton<MainRemoteDataSource>([](ServiceLocator &l) {
        return std::make_shared<MainRemoteDataSource>(l.get<MainApiService>(), l.get<AppPreferences>());
    });
    // The main area's repository is implemented by LocaleRepositoryImpl; look there for what
    // MainRepository does.
    locator.registerLazySingleton<MainRepository>(
        [](ServiceLocator &l) { return std::make_shared<LocaleRepositoryImpl>(l.get<MainRemoteDataSource>()); });

    locator.registerLazySingleton<CatalogApiService>(
        [](ServiceLocator &l) { return std::make_shared<CatalogApiService>(l.get<CatalogAppServerApiClient>()); });
    locator.registerLazySingleton<CatalogRemoteDataSource>(
        [](ServiceLocator &l) { return std::make_shared<CatalogRemoteDataSource>(l.get<CatalogApiService>()); });
    locator.registerLazySingleton<CatalogRepository>(
        [](ServiceLocator &l) { return std::make_shared<CatalogRepositoryImpl>(l.get<CatalogRemoteDataSource>()); });

    // The VPN calls are timed for the client diagnostics when a sink is registered.
    if (!locator.isRegistered<VPNAppServerApiClient>())
        locator.registerLazySingleton<VPNAppServerApiClient>([](ServiceLocator &l) {
            // clientDependencies() returns a fresh value, so the sink set here reaches the VPN
            // client alone.
            BackendClientDependencies deps = clientDependencies(l);
            // Null without a sink. Looked up once, so a sink registered after this client is built
            // is not used.
            deps.diagnosticSink = optionalEntry<HttpDiagnosticSink>(l);
            return std::make_shared<VPNAppServerApiClient>(deps);
        });
    locator.registerLazySingleton<VPNApiService>(
        [](ServiceLocator &l) { return std::make_shared<VPNApiService>(l.get<VPNAppServerApiClient>()); });
    locator.registerLazySingleton<VPNRemoteDataSource>(
        [](ServiceLocator &l) { return std::make_shared<VPNRemoteDataSource>(l.get<VPNApiService>()); });
    locator.registerLazySingleton<VPNRepository>(
        [](ServiceLocator &l) { return std::make_shared<VPNRepositoryImpl>(l.get<VPNRemoteDataSource>()); });

    registerClient<UserAppServerApiClient>(locator);
    locator.registerLazySingleton<UserApiService>(
        [](ServiceLocator &l) { return std::make_shared<UserApiService>(l.get<UserAppServerApiClient>()); });
    locator.registerLazySingleton<UserRemoteDataSource>([](ServiceLocator &l) {
        return std::make_shared<UserRemoteDataSource>(l.get<UserApiService>(), l.get<AppPreferences>());
    });
    // The data source and the repository hold the same AppPreferences singleton, so what one
    // writes there the other reads.
    locator.registerLazySingleton<UserRepository>([](ServiceLocator &l) {
        return std::make_shared<UserRepositoryImpl>(l.get<UserRemoteDataSource>(), l.get<AppPreferences>());
    });
}

} // namespace orlix::data
