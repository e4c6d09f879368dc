/*
 * Sets up the data package in dependency order: preference store and preferences at once, then
 * lazy factories for the developer overrides, endpoints, remote calls and diagnostics, whose
 * objects are built on first use.
 */
#include "data/di/configure_injection.h"

#include "data/dev/dev_config.h"
#include "data/di/diagnostics_injection.h"
#include "data/di/endpoint_injection.h"
#include "data/di/remote_chain_injection.h"
#include "data/preference/app_preferences.h"
#include "data/preference/key_value_store.h"
#include "shared/di/service_locator.h"

namespace orlix::data {

QCoro::Task<> configureInjection(ServiceLocator &locator, QString preferencesFile)
{
    auto store = KeyValueStore::load(preferencesFile.isEmpty() ? KeyValueStore::defaultFilePath() : preferencesFile);
    locator.registerSingleton<KeyValueStore>(store);
    locator.registerSingleton<AppPreferences>(
        std::make_shared<AppPreferences>(store, locator.get<platform::Keychain>()));
    // The launch address is looked up when DevConfig is first built, so it must be registered
    // before then; without one, the stored override counts.
    locator.registerLazySingleton<DevConfig>([](ServiceLocator &l) {
        const auto launch = l.getIfRegistered<LaunchApiBase>();
        return std::make_shared<DevConfig>(l.get<AppPreferences>(), currentFlavor(), launch ? launch->url : QString());
    });
    registerEndpointServices(locator);
    registerRemoteChains(locator);
    registerDiagnostics(locator);
    co_return;
}

} // namespace orlix::data
