/*
 * Sets up and clears the surroundings of one test: preferences in a fresh folder, a network
 * manager that hands redirects back unfollowed, and a token repository for the current API base.
 * deps() copies these into each client, so pointAt() must run before client().
 */
#include "unit/data/source/remote_harness.h"

#include "data/source/remote/refresh_token_remote_data_source.h"
#include "shared/log/log.h"

namespace orlix::test {

void RemoteHarness::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    Log::resetForTesting();
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    keychain = std::make_shared<FakeKeychain>();
    store = KeyValueStore::load(dir.filePath(QStringLiteral("prefs.json")));
    preferences = std::make_shared<AppPreferences>(store, keychain);
    pointAt(server.baseUrl() + QStringLiteral("/api"));
}

void RemoteHarness::pointAt(const QString &base)
{
    apiBase = base;
    // The client made here gets the refreshTokens from before this assignment, null on the first
    // call; clients made later get the new repository.
    refreshTokens = std::make_shared<RefreshTokenRepositoryImpl>(
        preferences, std::make_shared<RefreshTokenRemoteDataSource>(client<RefreshTokenAppServerApiClient>()));
}

void RemoteHarness::TearDown()
{
    Log::resetForTesting();
    // Replies still on their way belong to this test's network access manager.
    processEvents();
}

BackendClientDependencies RemoteHarness::deps()
{
    BackendClientDependencies d;
    d.preferences = preferences;
    d.refreshTokens = refreshTokens;
    d.flavor = Flavor::production;
    d.apiBase = apiBase;
    d.network = &network;
    d.scheduler = &time;
    return d;
}

QString RemoteHarness::storedToken()
{
    return runSync(preferences->_readAuthString());
}

} // namespace orlix::test
