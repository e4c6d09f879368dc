/*
 * Turns one set of shared dependencies into the settings of each backend client. Every constructor
 * picks its interceptors, time-out and configuration flags, `settingsFor` fills in the rest, and
 * the RestApiClient base builds the chain from the result. The clients differ here only in those
 * arguments, and the order of an interceptor list is the order in which its members join the
 * client.
 */
#include "data/client/rest/backend_clients.h"

#include "data/middleware/access_token_interceptor.h"
#include "data/middleware/update_token_interceptor.h"
#include "data/middleware/vpn_http_diagnostic_interceptor.h"

namespace orlix {

namespace {

using std::chrono::milliseconds;
constexpr milliseconds kShortTimeout{5'000};

RestApiClientSettings settingsFor(const BackendClientDependencies &deps, std::vector<std::shared_ptr<Interceptor>> own,
                                  milliseconds timeout = milliseconds{90'000}, bool appConfiguration = true,
                                  bool absoluteAddresses = false)
{
    RestApiClientSettings settings;
    // An absolute-address client gets an empty base, so the path it is called with is the whole
    // address. Otherwise a given `apiBase` wins over the flavour's own.
    settings.baseUrl =
        absoluteAddresses ? QString() : (deps.apiBase.isEmpty() ? ApiBases::forFlavor(deps.flavor) : deps.apiBase);
    // One value bounds both connecting and receiving: 90 s unless the constructor passes another.
    settings.connectTimeout = timeout;
    settings.receiveTimeout = timeout;
    settings.interceptors = std::move(own);
    settings.useAppConfiguration = appConfiguration;
    if (appConfiguration) {
        settings.failoverService = deps.failover;
        settings.devConfig = deps.devConfig;
    }
    settings.flavor = deps.flavor;
    settings.network = deps.network;
    settings.scheduler = deps.scheduler;
    return settings;
}

// Makes new interceptors on every call, so clients share the preferences and the refresh
// repository but not the interceptors.
std::vector<std::shared_ptr<Interceptor>> tokenInterceptors(const BackendClientDependencies &deps)
{
    return {std::make_shared<AccessTokenInterceptor>(deps.preferences),
            std::make_shared<UpdateTokenInterceptor>(deps.preferences, deps.refreshTokens)};
}

} // namespace

AuthAppServerApiClient::AuthAppServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, tokenInterceptors(deps)))
{
}

UserAppServerApiClient::UserAppServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, tokenInterceptors(deps)))
{
}

MainAppServerApiClient::MainAppServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, tokenInterceptors(deps)))
{
}

GeneralAppServerApiClient::GeneralAppServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, tokenInterceptors(deps)))
{
}

CatalogAppServerApiClient::CatalogAppServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, tokenInterceptors(deps)))
{
}

// Spelled out instead of using `tokenInterceptors`, because the diagnostic interceptor has to join
// between the two token ones.
VPNAppServerApiClient::VPNAppServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, {std::make_shared<AccessTokenInterceptor>(deps.preferences),
                                       std::make_shared<VpnHttpDiagnosticInterceptor>(deps.diagnosticSink),
                                       std::make_shared<UpdateTokenInterceptor>(deps.preferences, deps.refreshTokens)}))
{
}

AppConfigServerApiClient::AppConfigServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, {std::make_shared<AccessTokenInterceptor>(deps.preferences)}, kShortTimeout))
{
}

RefreshTokenAppServerApiClient::RefreshTokenAppServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, {}))
{
}

// The two flags are `appConfiguration` off, which also leaves the failover and developer
// configuration unset, and `absoluteAddresses` on.
EndpointServerApiClient::EndpointServerApiClient(const BackendClientDependencies &deps)
    : RestApiClient(settingsFor(deps, {}, kShortTimeout, false, true))
{
}

} // namespace orlix
