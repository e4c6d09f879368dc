/*
 * Sets up what a backend client test runs on. SetUp() hooks the error tracker into `reports`, then
 * restartPreferences() builds preferences, refresh client and refresh repository in that order.
 * deps() copies the shared pointers held at that moment, so a client keeps the objects it was made
 * with. afterRequests() joins real network traffic to virtual time: it waits for both before it
 * advances the clock.
 */
#include "backend_harness.h"

#include "data/source/remote/refresh_token_remote_data_source.h"
#include "shared/log/log.h"

#include <QDeadlineTimer>
#include <QThread>

namespace orlix::test {

void BackendHarness::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    Log::resetForTesting();
    Log::setOnError([this](const ErrorObject &error, const std::optional<StackTrace> &,
                           const std::optional<QString> &reason, bool) {
        reports.push_back({error, reason});
    });
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    keychain = std::make_shared<FakeKeychain>();
    restartPreferences();
}

void BackendHarness::restartPreferences()
{
    preferences =
        std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath(QStringLiteral("prefs.json"))), keychain);
    // deps() runs here before refreshTokens is replaced, so the refresh client gets the new
    // preferences but a null repository on the first run and the former one on later runs.
    refreshClient = std::make_shared<RefreshTokenAppServerApiClient>(deps());
    refreshTokens = std::make_shared<RefreshTokenRepositoryImpl>(
        preferences, std::make_shared<RefreshTokenRemoteDataSource>(refreshClient));
}

void BackendHarness::TearDown()
{
    Log::resetForTesting();
    // Replies still on their way belong to this test's network access manager.
    processEvents();
}

BackendClientDependencies BackendHarness::deps(Flavor flavor)
{
    BackendClientDependencies d;
    d.preferences = preferences;
    d.refreshTokens = refreshTokens;
    d.diagnosticSink = diagnosticSink;
    d.flavor = flavor;
    d.apiBase = apiBase();
    d.network = &network;
    d.scheduler = &timers;
    return d;
}

void BackendHarness::storeToken(const QString &token)
{
    ASSERT_TRUE(runSync(preferences->saveAccessToken(token)));
}

QString BackendHarness::storedToken()
{
    return runSync(preferences->_readAuthString());
}

void BackendHarness::signOut()
{
    runSync(preferences->clearAuthData());
}

void BackendHarness::afterRequests(int total, std::chrono::milliseconds advance, int timersMade)
{
    ASSERT_TRUE(server.waitForRequests(total)) << "the fixture got " << server.requests().size() << " requests";
    QDeadlineTimer deadline(std::chrono::seconds(5));
    processEvents();
    // Polls in real time for at most 5 s. If virtual time moved before the receive timer existed,
    // that timer would start late and still have its whole delay to run.
    while (timers.made() < timersMade && !deadline.hasExpired()) {
        QThread::msleep(1);
        processEvents();
    }
    ASSERT_GE(timers.made(), timersMade) << "the request never signalled that it was out";
    time.advance(advance);
}

} // namespace orlix::test
