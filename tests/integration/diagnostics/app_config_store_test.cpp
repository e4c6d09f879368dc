/*
 * Drives the app configuration store from its public calls down to the requests the backend
 * records, and checks what is published, cached and scheduled. A test scripts the backend's
 * replies, runs a refresh to its end, then reads the store's state, the recorded queries and the
 * cached text. Repository and store share one manual clock, so moving it both expires a
 * configuration and fires the refresh timer. Rebuilding replaces repository and store but keeps
 * the preferences, which is how a restart is played. The last test uses no backend and covers only
 * the links the store hands out.
 */
#include "integration/diagnostics/diagnostics_backend.h"
#include "unit/app/diagnostics/diagnostics_fakes.h"

#include "app/services/app_config/app_config_coordinators.h"
#include "data/dev/dev_config.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/app_config_repository_impl.h"
#include "data/source/local/app_config_local_data_source.h"
#include "data/source/remote/app_config/app_config_api_service.h"
#include "shared/events/app_event_bus.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>

#include <limits>

namespace orlix::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The body defaults to an empty object, so an error such as 500 can be scripted by its status
// alone.
Json configReply(int status, Json body = Json::object())
{
    Json reply = Json::object();
    reply["status"] = status;
    reply["body"] = std::move(body);
    return reply;
}

// The time to live is written after extra is parsed, so it wins over a config_ttl_sec inside
// extra. config(60) alone gives {"config_ttl_sec":60}.
Json config(qint64 ttl, const char *extra = nullptr)
{
    Json body = extra ? Json::parse(extra) : Json::object();
    body["config_ttl_sec"] = ttl;
    return body;
}

// The listed replies answer one request each, in order; standing answers once they are used up.
// With a list of ttl 60 and a standing ttl 120, the first request gets 60 and the later ones 120.
// Without standing the key is left out.
Json script(std::initializer_list<Json> replies, std::optional<Json> standing = std::nullopt)
{
    Json made = Json::object();
    made["replies"] = Json::array();
    for (const Json &reply : replies)
        made["replies"].push_back(reply);
    if (standing)
        made["standing"] = *standing;
    return made;
}

// The whole configuration road over the devbackend: store, service, use
// case, repository, cache in the preference file, API service; the store's
// timers on virtual time.
class AppConfigStoreTest : public ::testing::Test {
public:
    // A failed start ends the set-up at the ASSERT, and gtest then skips the test body, so no test
    // meets a store that was not built.
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        logs->deviceId = QStringLiteral("dev-1");
        rebuild();
    }

    // Makes a new repository and store over the same preferences, log repository and clock, so
    // only what was written outside them carries over. The lambdas capture this and read
    // currentBase, version and build when they are called, not when they are made. A test that
    // wants initialize to do its work again has to come through here.
    void rebuild()
    {
        auto local = std::make_shared<AppConfigLocalDataSource>(
            backend.preferences(), std::make_shared<DevConfig>(backend.preferences(), Flavor::production),
            [this] { return currentBase(); }, Flavor::production);
        repository = std::make_shared<AppConfigRepositoryImpl>(
            std::make_shared<AppConfigRemoteDataSource>(std::make_shared<AppConfigApiService>(backend.client())), local,
            time);
        auto service = std::make_shared<AppConfigService>(std::make_shared<FetchAppConfigUseCase>(repository),
                                                          std::make_shared<ReadClientLogDeviceIdUseCase>(logs), [this] {
                                                              return PackageInfo{version, build};
                                                          });
        store = std::make_shared<AppConfigStore>(service, time, time);
    }

    // Takes the shared future by value, so the coroutine keeps its own copy while it waits.
    static QCoro::Task<> await(SharedFuture<void> future) { co_await future; }
    void initialize() { runSync(await(store->initialize())); }
    void refresh() { runSync(await(store->refresh())); }
    // Lets the timer fire and waits for the refresh it started.
    void fireTimer(milliseconds delay)
    {
        // Advancing the clock starts the refresh, and the call below joins it instead of sending a
        // second request. Pass the whole scheduled delay: with a shorter one no timer fires and
        // the call below starts a request of its own.
        time.advance(delay);
        runSync(await(store->refresh()));
    }
    // Counts over the whole test. Loading a new script does not reset it, so the loops compare
    // with a count taken beforehand.
    int requests() { return int(backend.configQueries().size()); }
    std::optional<QString> cachedText() { return backend.preferences()->cachedAppConfig(); }

    // A function rather than a text, so that a test can make it answer differently on each call.
    std::function<QString()> currentBase = [] { return QStringLiteral("https://api.one.invalid/api"); };
    // Members are destroyed in reverse order, so the fixture lets go of store and repository
    // before the clock and the backend they were built on.
    DiagnosticsBackend backend;
    ManualTime time;
    std::shared_ptr<RecordingClientLogRepository> logs = std::make_shared<RecordingClientLogRepository>();
    std::shared_ptr<AppConfigRepositoryImpl> repository;
    std::shared_ptr<AppConfigStore> store;
    QString version = QStringLiteral("1.0.0");
    QString build = QStringLiteral("7");
};

TEST_F(AppConfigStoreTest, FirstStartFetchesPublishesCachesAndSchedulesAtTheTimeToLive)
{
    backend.scriptConfig(script({configReply(200, config(3600, R"({"links":{"site":"https://site.invalid/"}})"))}));
    int publications = 0;
    // Connected before initialize, since the publication happens during that call and a later
    // connection would miss it.
    QObject::connect(store.get(), &AppConfigStore::cachedConfigChanged, [&publications] { ++publications; });
    initialize();
    EXPECT_EQ(backend.configQueries().join(u'|').toStdString(),
              "platform=linux&version=1.0.0&build=7&lang=en&device_id=dev-1");
    ASSERT_TRUE(store->cachedConfig());
    EXPECT_EQ(store->cachedConfig()->fetchedAt, time.nowUtc());
    EXPECT_EQ(store->cachedConfig()->config.links.site, QStringLiteral("https://site.invalid/"));
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(store->scheduledDelay(), milliseconds(seconds(3600)));
    const Json entry = Json::parse(cachedText()->toStdString());
    // The manual clock starts at this moment and has not been moved yet, so the date can be
    // written out.
    EXPECT_EQ(entry.at("fetched_at"), "2023-11-14T22:13:20.000Z");
    // This test saves no access token, and the context then holds the digest of empty input rather
    // than leaving the field out.
    const QByteArray emptyDigest = QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex();
    // Compared as text, so the order of the keys counts as well as their values. This is the
    // context a later start has to match before it may use the cached copy.
    EXPECT_EQ(jsonText(entry.at("context")).toStdString(),
              QStringLiteral(R"({"platform":"linux","version":"1.0.0","build":7,"lang":"en","device_id":"dev-1",)"
                             R"("current_language":"en","base_url":"https://api.one.invalid/api","token_hash":"%1"})")
                  .arg(QString::fromLatin1(emptyDigest))
                  .toStdString());
    // initialize runs once.
    initialize();
    EXPECT_EQ(requests(), 1);
}

TEST_F(AppConfigStoreTest, TheNextRefreshDiesWithTheStore)
{
    backend.scriptConfig(script({configReply(200, config(3600))}));
    initialize();
    ASSERT_EQ(store->scheduledDelay(), milliseconds(seconds(3600)));
    // Expects one timer fewer rather than none at all, so the check holds whatever else runs on
    // the same clock.
    const int running = time.pendingTimers();
    ASSERT_GE(running, 1);
    // This has to release the last reference; a copy of the pointer held elsewhere would keep the
    // store and its timer alive.
    store.reset();
    EXPECT_EQ(time.pendingTimers(), running - 1);
}

// Each case caches a configuration under the default context, changes one thing, then starts again
// with a backend that fails. What is published after that can only have come from the cache.
TEST_F(AppConfigStoreTest, CachedCopyIsUsedOnlyForTheSameContext)
{
    struct Case {
        const char *name;
        std::function<void(AppConfigStoreTest &)> change;
        // Whether the cached copy is expected to be published after the change.
        bool used;
    };
    const Case cases[] = {
        {"same context", [](AppConfigStoreTest &) {}, true},
        {"another build", [](AppConfigStoreTest &t) { t.build = QStringLiteral("8"); }, false},
        {"another version", [](AppConfigStoreTest &t) { t.version = QStringLiteral("1.0.1"); }, false},
        {"another language",
         [](AppConfigStoreTest &t) { runSync(t.backend.preferences()->saveLocalization(QStringLiteral("RU"))); },
         false},
        {"a language sent as en", // "de" is asked as "en": the same context
         [](AppConfigStoreTest &t) { runSync(t.backend.preferences()->saveLocalization(QStringLiteral("de"))); }, true},
        {"another device", [](AppConfigStoreTest &t) { t.logs->deviceId = QStringLiteral("dev-2"); }, false},
        {"no device", [](AppConfigStoreTest &t) { t.logs->deviceId.reset(); }, false},
        {"another backend",
         [](AppConfigStoreTest &t) { t.currentBase = [] { return QStringLiteral("https://api.two.invalid/api"); }; },
         false},
        {"signed in",
         [](AppConfigStoreTest &t) { runSync(t.backend.preferences()->saveAccessToken(QStringLiteral("tok-1"))); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start: the default context, one successful fetch cached.
        version = QStringLiteral("1.0.0");
        build = QStringLiteral("7");
        logs->deviceId = QStringLiteral("dev-1");
        currentBase = [] { return QStringLiteral("https://api.one.invalid/api"); };
        // Language and sign-in are kept in the preferences and outlive a rebuild, so the changes
        // of earlier cases have to be undone here.
        runSync(backend.preferences()->saveLocalization(QString()));
        runSync(backend.preferences()->clearAuthData());
        backend.scriptConfig(script({configReply(200, config(3600, R"({"features":{"cached":true}})"))}));
        // Needed before initialize, which does nothing when the store has already run it.
        rebuild();
        initialize();
        ASSERT_TRUE(store->cachedConfig());

        c.change(*this);
        rebuild();
        const int before = requests();
        // The failing reply leaves the cache as the only source, so the check below tells whether
        // the stored copy was accepted.
        backend.scriptConfig(script({configReply(500)}));
        initialize();
        EXPECT_EQ(store->cachedConfig().has_value(), c.used);
        EXPECT_EQ(requests(), before + 1); // a cached copy never spares the fetch
    }
}

// The pause doubles from 60 s and is held at 1800 s, since the sixth step would be 1920. One
// refresh and six timer runs fail and a seventh timer run succeeds, which makes the 8 requests
// counted at the end.
TEST_F(AppConfigStoreTest, BackOffAfterFailuresAndResetOnSuccess)
{
    backend.scriptConfig(script({}, configReply(500)));
    refresh();
    const int expected[] = {60, 120, 240, 480, 960, 1800, 1800};
    EXPECT_EQ(store->scheduledDelay(), milliseconds(seconds(expected[0])));
    for (int i = 1; i < int(std::size(expected)); ++i) {
        // Waits out the previous pause. For i = 1 the clock moves 60 s, the second failure comes
        // in and the next pause is 120 s.
        fireTimer(seconds(expected[i - 1]));
        EXPECT_EQ(store->failureCount(), i + 1);
        EXPECT_EQ(store->scheduledDelay(), milliseconds(seconds(expected[i])));
    }
    backend.scriptConfig(script({}, configReply(200, config(600))));
    // 1800 s is the pause left by the last failure. The success clears the count, and the delay
    // comes from the time to live again.
    fireTimer(seconds(1800));
    EXPECT_EQ(store->failureCount(), 0);
    EXPECT_EQ(store->scheduledDelay(), milliseconds(seconds(600)));
    EXPECT_EQ(requests(), 8);
}

TEST_F(AppConfigStoreTest, FailuresThatAreNotStatusesOnlyBackOff)
{
    // A reply that does not decode, a build that is no number, a context
    // that changed during the request: failed runs, never a stop.
    backend.scriptConfig(script({configReply(200, config(0))}));
    refresh();
    // The status was 200; it is the time to live of 0 that gets the reply refused.
    EXPECT_EQ(store->failureCount(), 1);
    EXPECT_FALSE(store->isRefreshStopped());

    build = QStringLiteral("12a");
    rebuild();
    const int before = requests();
    refresh();
    // The build is rejected before anything is sent, so the number of requests stays the same
    // although the run counts as failed.
    EXPECT_EQ(requests(), before);
    // One and not two, because the rebuild made a new store with a count of its own.
    EXPECT_EQ(store->failureCount(), 1);
    EXPECT_EQ(store->scheduledDelay(), milliseconds(seconds(60)));

    build = QStringLiteral("7");
    int bases = 0;
    // Each call gives another address, api.1, then api.2, so the context looked at after the reply
    // cannot equal the one taken before the request.
    currentBase = [&bases] { return QStringLiteral("https://api.%1.invalid/api").arg(++bases); };
    rebuild();
    backend.scriptConfig(script({configReply(200, config(3600))}));
    refresh();
    // A reply that belongs to a context no longer current is neither published nor written to the
    // cache.
    EXPECT_FALSE(store->cachedConfig());
    EXPECT_FALSE(cachedText());
    EXPECT_EQ(store->failureCount(), 1);
}

TEST_F(AppConfigStoreTest, ClientErrorStopsRefreshingUntilInvalidated)
{
    backend.scriptConfig(script({configReply(200, config(60)), configReply(403)}));
    refresh();
    ASSERT_TRUE(store->cachedConfig());
    fireTimer(seconds(60));
    EXPECT_TRUE(store->isRefreshStopped());
    EXPECT_TRUE(store->cachedConfig()); // what was published stays
    // With refreshing stopped there is no timer left, unlike after a 500, which schedules another
    // attempt.
    EXPECT_FALSE(store->scheduledDelay());
    const int before = requests();
    refresh();
    // Two hours go far past the 60 s lifetime, so the resume below would fetch if only expiry
    // mattered.
    time.advance(std::chrono::hours(2));
    runSync(store->refreshOnResume());
    EXPECT_EQ(requests(), before);

    // Lifts the stop as well as dropping the published copy. Without it the refresh below would
    // send nothing, like the one before.
    store->invalidate();
    EXPECT_FALSE(store->cachedConfig());
    backend.scriptConfig(script({configReply(200, config(60))}));
    refresh();
    EXPECT_EQ(requests(), before + 1);
    EXPECT_TRUE(store->cachedConfig());
}

TEST_F(AppConfigStoreTest, InvalidateDuringARefreshDropsItsReply)
{
    backend.scriptConfig(script({configReply(200, config(60))}, configReply(200, config(120))));
    // Kept without waiting, so that invalidate falls while the request is still under way.
    SharedFuture<void> running = store->refresh();
    store->invalidate();
    runSync(await(running));
    EXPECT_FALSE(store->cachedConfig());
    // A dropped reply is neither a success nor a failure: it leaves no count and sets no timer.
    EXPECT_EQ(store->failureCount(), 0);
    EXPECT_FALSE(store->scheduledDelay());
    // The next refresh starts a run of its own at once.
    refresh();
    ASSERT_TRUE(store->cachedConfig());
    // 120 comes from the standing reply, so this was a second request and not the dropped reply of
    // 60 turning up late.
    EXPECT_EQ(store->cachedConfig()->config.ttl, 120);
}

TEST_F(AppConfigStoreTest, ConcurrentRefreshesShareOneRequest)
{
    SharedFuture<void> first = store->refresh();
    // Called before the first is awaited, so it finds a refresh running and shares it.
    SharedFuture<void> second = store->refresh();
    runSync(await(first));
    runSync(await(second));
    EXPECT_EQ(requests(), 1);
}

TEST_F(AppConfigStoreTest, EndOfTheConfigurationDecidesTheNextRefresh)
{
    struct Case {
        const char *name;
        Json body;
        milliseconds delay;
    };
    const QString past = QStringLiteral("2023-11-14T22:00:00Z"); // before the virtual now
    const QString soon = QStringLiteral("2023-11-14T22:23:20Z"); // 600 s after it
    Json withPast = config(3600);
    withPast["logs_override_until"] = past.toStdString();
    Json withSoon = config(3600);
    withSoon["logs_override_until"] = soon.toStdString();
    // The earlier end counts. From 22:13:20 a time to live of 3600 s runs to 23:13:20, so an
    // override until 22:23:20 wins and gives 600 s. An end already past gives 60 s, not an
    // immediate refetch. The dates stay valid because this test does not move the clock.
    const Case cases[] = {
        {"override in the past", withPast, seconds(60)},
        {"override before the end of the time to live", withSoon, seconds(600)},
        {"a time to live longer than a timer holds", config(1'000'000'000'000), Scheduler::kMaxInterval},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.scriptConfig(script({configReply(200, c.body)}));
        // Clears what the previous case published, so that it cannot pass for this case's result.
        store->invalidate();
        refresh();
        EXPECT_EQ(store->scheduledDelay(), c.delay);
    }
    // Expired right after its fetch: every resume refreshes.
    backend.scriptConfig(script({configReply(200, withPast)}, configReply(200, withPast)));
    // The start-up load has to be over first: a resume before it runs that load and fetches
    // anyway, which would hide whether the expiry caused the request.
    initialize();
    store->invalidate();
    refresh();
    const int before = requests();
    runSync(store->refreshOnResume());
    EXPECT_EQ(requests(), before + 1);
}

// The lifetime table over the whole road: whatever the backend sends, the
// configuration is published, cached and read back, and the next fetch comes
// at its end, never a minute later again and again.
TEST_F(AppConfigStoreTest, EveryTimeToLiveEndsOnADateAndWaitsForIt)
{
    backend.scriptConfig(script({configReply(200, config(3600))}));
    initialize();
    struct Case {
        qint64 ttl;
        std::optional<milliseconds> delay; // none: the reply is refused, a failure's pause follows
    };
    // In milliseconds 10^15 s is 10^18 and still fits a qint64, while 10^16 s would be 10^19,
    // above the limit of about 9.22 * 10^18. The rows lie on both sides of that overflow, and the
    // delay has to end at the same maximum for both.
    const Case cases[] = {
        {0, std::nullopt},
        {1, seconds(60)},
        {3600, seconds(3600)},
        {1'000'000'000'000'000, Scheduler::kMaxInterval},
        {10'000'000'000'000'000, Scheduler::kMaxInterval},
        {std::numeric_limits<qint64>::max(), Scheduler::kMaxInterval},
        {-1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ttl);
        backend.scriptConfig(script({configReply(200, config(c.ttl))}));
        store->invalidate();
        refresh();
        if (!c.delay) {
            EXPECT_FALSE(store->cachedConfig()) << "\"Invalid app configuration\"";
            // The first step of the back-off. The -1 case follows a 503 from the case before it
            // and still gets 60 s, so invalidate leaves no failure count behind.
            EXPECT_EQ(store->scheduledDelay(), milliseconds(seconds(60)));
            continue;
        }
        ASSERT_TRUE(store->cachedConfig());
        EXPECT_EQ(store->cachedConfig()->config.ttl, c.ttl);
        EXPECT_EQ(store->scheduledDelay(), *c.delay);
        // Current now and a moment before its end: a resume asks for nothing.
        const int before = requests();
        runSync(store->refreshOnResume());
        // Stays below the 60 s minimum, so even a time to live of 1 is still current and its timer
        // has not fired.
        time.advance(seconds(59));
        runSync(store->refreshOnResume());
        EXPECT_EQ(requests(), before);
        // The stored copy reads back the same for the next start.
        rebuild();
        // With the fetch failing, the configuration checked below has to come from the cache.
        backend.scriptConfig(script({}, configReply(503)));
        initialize();
        ASSERT_TRUE(store->cachedConfig());
        // The largest value, 9223372036854775807, has no exact double, so this also shows that the
        // cached text keeps the number as a whole integer.
        EXPECT_EQ(store->cachedConfig()->config.ttl, c.ttl);
    }
}

TEST_F(AppConfigStoreTest, ATimeToLiveUnderAMinuteCountsAsAMinute)
{
    // The start-up's load first, as in the application: a resume before it
    // runs it, and that always fetches, whatever the cache holds.
    backend.scriptConfig(script({configReply(200, config(3600))}));
    initialize();
    struct Case {
        qint64 ttl;
        milliseconds delay;
    };
    // The delay is the larger of 60 s and the time to live: 59 gives 60, 61 gives 61.
    const Case cases[] = {
        {1, seconds(60)}, {59, seconds(60)}, {60, seconds(60)}, {61, seconds(61)}, {3600, seconds(3600)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ttl);
        backend.scriptConfig(script({configReply(200, config(c.ttl))}));
        store->invalidate();
        refresh();
        EXPECT_EQ(store->scheduledDelay(), c.delay);
        // The published value is the backend's; only its effect is bounded.
        EXPECT_EQ(store->cachedConfig()->config.ttl, c.ttl);
    }
    // A second-long configuration is neither refetched on resume nor by its
    // timer within the minute.
    backend.scriptConfig(script({}, configReply(200, config(1))));
    store->invalidate();
    refresh();
    const int fetched = requests();
    // Well past the configuration's own second, but still inside the minute it is granted.
    time.advance(seconds(59));
    runSync(store->refreshOnResume());
    EXPECT_EQ(requests(), fetched);
    // The 59 s above and this second make up the full minute, which is when the timer is due.
    fireTimer(seconds(1));
    EXPECT_EQ(requests(), fetched + 1);

    // A logs override kept a moment ahead does not make it ask every second.
    Json soon = config(3600);
    // Taken from the clock because the steps above moved it; a written date would depend on how
    // far.
    soon["logs_override_until"] = time.nowUtc().addSecs(1).toString(Qt::ISODate).toStdString();
    backend.scriptConfig(script({configReply(200, soon)}));
    store->invalidate();
    refresh();
    EXPECT_EQ(store->scheduledDelay(), seconds(60));
}

TEST_F(AppConfigStoreTest, ResumeRefreshesOnlyWhenMissingOrExpired)
{
    backend.scriptConfig(script({}, configReply(200, config(3600))));
    runSync(store->refreshOnResume()); // waits for initialize, which fetched
    EXPECT_EQ(requests(), 1);
    runSync(store->refreshOnResume());
    EXPECT_EQ(requests(), 1);
    // Reaches the expiry and the timer at the same moment. The resume joins the refresh the timer
    // started, so the total goes up by one and not by two.
    time.advance(seconds(3600));
    runSync(store->refreshOnResume());
    EXPECT_EQ(requests(), 2);
}

// Works on the repository directly, because the store would merge the two calls into one request.
// Each caller gets its own reply, but the cache ends up with that of the fetch started last, 222.
TEST_F(AppConfigStoreTest, NewestFetchOwnsTheCache)
{
    backend.scriptConfig(script({configReply(200, config(111)), configReply(200, config(222))}));
    auto first = repository->fetch(7, QStringLiteral("d"), QStringLiteral("linux"), QStringLiteral("1.0.0"));
    auto second = repository->fetch(7, QStringLiteral("d"), QStringLiteral("linux"), QStringLiteral("1.0.0"));
    EXPECT_EQ(runSync(std::move(first))->config.ttl, 111);
    EXPECT_EQ(runSync(std::move(second))->config.ttl, 222);
    EXPECT_EQ(Json::parse(cachedText()->toStdString()).at("config").at("config_ttl_sec"), 222);
}

TEST_F(AppConfigStoreTest, CoordinatorsInvalidateAndRefresh)
{
    auto bus = std::make_shared<AppEventBus>();
    AppConfigAuthCoordinator auth(store, bus);
    auth.initialize();
    // A second initialize must not alter any of the counts below.
    auth.initialize();
    std::function<void(const QString &)> endpointChanged;
    // Instead of connecting to a real signal, this function keeps the listener the coordinator
    // hands over, so the test can announce a new endpoint by calling it. The returned connection
    // is empty.
    AppConfigEndpointCoordinator endpoint(
        [&endpointChanged](QObject *, std::function<void(const QString &)> listener) {
            endpointChanged = std::move(listener);
            return QMetaObject::Connection();
        },
        store);
    endpoint.initialize();
    backend.scriptConfig(script({}, configReply(200, config(3600))));
    refresh();
    ASSERT_TRUE(store->cachedConfig());

    const auto deliver = [&bus](AuthEventType type) {
        bus->emit(AuthAppEvent{type});
        processEvents();
    };
    // The coordinators start refreshes nobody awaits: wait for their request
    // and its publication.
    const auto settledAt = [this](int count) {
        QDeadlineTimer deadline(std::chrono::seconds(5));
        while (!deadline.hasExpired() && (requests() < count || !store->cachedConfig()))
            processEvents();
        return requests() == count && store->cachedConfig().has_value();
    };
    const int before = requests();
    deliver(AuthEventType::logoutStarted);
    // The start of a logout only drops the copy; the new request waits for logoutFinished.
    EXPECT_FALSE(store->cachedConfig());
    EXPECT_EQ(requests(), before);
    deliver(AuthEventType::logoutFinished);
    EXPECT_TRUE(settledAt(before + 1));
    // These events must neither send a request nor drop the published copy.
    for (const AuthEventType ignored : {AuthEventType::loginStarted, AuthEventType::loginFailed,
                                        AuthEventType::logoutSucceeded, AuthEventType::logoutFailed})
        deliver(ignored);
    EXPECT_EQ(requests(), before + 1);
    EXPECT_TRUE(store->cachedConfig());
    deliver(AuthEventType::login);
    EXPECT_TRUE(settledAt(before + 2));
    endpointChanged(QStringLiteral("https://api.two.invalid/api"));
    // The copy is gone as soon as the listener returns, before the new reply is in.
    EXPECT_FALSE(store->cachedConfig());
    EXPECT_TRUE(settledAt(before + 3));
}

TEST(AppConfigStoreLinksTest, OnlyHttpsAddressesWithAHostAndNoUserInformation)
{
    ManualTime time;
    ScriptedConfigStore config(time);
    const QString fallback = QStringLiteral("https://fallback.invalid/plans");
    // With nothing published the fallback is used, but it has to pass the same check, so the http
    // one below gives no link.
    EXPECT_EQ(config.store->externalLink(&AppLinksConfig::plans, fallback), QUrl(fallback));
    EXPECT_FALSE(config.store->externalLink(&AppLinksConfig::plans, QStringLiteral("http://fallback.invalid/")));

    const std::pair<std::optional<QString>, bool> cases[] = {
        {QStringLiteral("https://site.invalid/a?b=c"), true},
        {std::nullopt, false},
        {QStringLiteral("http://site.invalid/"), false},
        {QStringLiteral("https:///nohost"), false},
        {QStringLiteral("https://user:pw@site.invalid/"), false},
        {QStringLiteral("https://user@site.invalid/"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("not a url at all"), false},
        {QString(), false},
    };
    for (const auto &[site, valid] : cases) {
        CachedAppConfig cached = configWithLogs(AppLogsConfig{});
        cached.config.links.site = site;
        config.publish(cached);
        // The fallback is a good address in each case, yet a missing or refused site gives no
        // link: once a configuration is published, the fallback does not stand in for it.
        EXPECT_EQ(config.store->externalLink(&AppLinksConfig::site, fallback).has_value(), valid)
            << site.value_or(QStringLiteral("(none)")).toStdString();
    }
}

} // namespace
} // namespace orlix::test
