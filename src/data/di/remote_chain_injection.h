#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::data {

// The backend clients of the sign-in, main and catalogue areas, the token
// exchange behind them, and those areas' API services, remote data sources
// and repositories (each repository under its domain interface): all lazy
// singletons. Needs AppPreferences and DevConfig registered first.
void registerRemoteChains(ServiceLocator &locator);

} // namespace orlix::data
