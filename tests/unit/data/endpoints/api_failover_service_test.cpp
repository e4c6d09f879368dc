/*
 * Runs the failover service against local HTTP servers that play production, cloud and a manifest
 * mirror, and checks which API base it settles on. A base counts as alive when its ping returns
 * the expected service id. A search pings candidates, may refresh the manifest from the mirror,
 * and makes the winner the current base, which is announced if it changed and stored under certain
 * tunnel conditions. Request counts on the servers show how many rounds took place. The tests set
 * the clock, connectivity and tunnel state themselves, and the candidates depend on the manifest's
 * expiry by that clock.
 */
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "shared/log/log.h"
#include "support/endpoint_stack.h"
#include "support/http/http_fixture.h"
#include "support/manifest_signing.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using orlix::ApiFailoverService;
using orlix::ApiFailoverSettings;
using orlix::EndpointSettings;
using orlix::test::Ed25519TestKey;
using orlix::test::EndpointStack;
using orlix::test::HttpFixture;
using orlix::test::runSync;
using Reply = HttpFixture::Reply;

const QString kPing = QStringLiteral("/api/ping");
// The id has to equal serviceId in settingsFor. A 200 reply with another id, or with none, does
// not count as an answer.
const QByteArray kGenuine = R"({"service":"orlix-test"})";

// Trusting the public half of the key is what lets manifests signed with that same key be accepted
// later.
EndpointSettings settingsFor(const Ed25519TestKey &key, QStringList mirrors = {})
{
    EndpointSettings settings;
    settings.trustedKeys = {{QStringLiteral("main"), key.publicKeyBase64()}};
    settings.builtInMirrors = std::move(mirrors);
    settings.serviceId = QStringLiteral("orlix-test");
    return settings;
}

QString apiOf(const HttpFixture &server)
{
    return server.baseUrl() + QStringLiteral("/api");
}

class ApiFailoverServiceTest : public ::testing::Test {
protected:
    // One test installs a log hook that refers to a list local to it; resetting the log keeps the
    // hook from being called during later tests.
    void TearDown() override { orlix::Log::resetForTesting(); }

    // Installs a manifest with these API origins through a recovery code.
    void importManifest(EndpointStack &target, const QStringList &api, int days = 30, qint64 version = 1)
    {
        // The expiry is counted from the target's own clock, so advancing that clock beyond the
        // given days makes the manifest expire. ASSERT_TRUE returns from this helper alone: a
        // refused import is recorded as a failure, but the calling test runs on.
        const QString envelope =
            orlix::test::envelopeFor(orlix::test::manifestJson(version, target.time.nowUtc().addDays(days), api,
                                                               {orlix::test::kClosedLoopbackMirror}),
                                     key);
        ASSERT_TRUE(runSync(target.repository->importCode(orlix::test::recoveryCodeFor(envelope))));
    }
    int pings(const HttpFixture &server) const { return server.count(QStringLiteral("GET"), kPing); }

    // Declaration order matters here: the initialiser of stack reads the key and the servers'
    // addresses, so stack comes last. It is also destroyed first, while the servers still exist.
    Ed25519TestKey key = Ed25519TestKey::generate();
    HttpFixture production;
    HttpFixture cloud;
    HttpFixture mirror;
    EndpointStack stack{settingsFor(key, {mirror.baseUrl() + QStringLiteral("/endpoints.json")}),
                        ApiFailoverSettings{apiOf(production), apiOf(cloud)}};
};

TEST_F(ApiFailoverServiceTest, CandidatesAreManifestOriginsThenBuiltInBasesEachOnce)
{
    EndpointStack named(settingsFor(key), ApiFailoverSettings{QStringLiteral("https://prod.example/api"),
                                                              QStringLiteral("https://a.example/api")});
    EXPECT_EQ(named.failover->candidates(),
              (QStringList{QStringLiteral("https://prod.example/api"), QStringLiteral("https://a.example/api")}));

    importManifest(named, {QStringLiteral("https://b.example:8443/"), QStringLiteral("https://A.example"),
                           QStringLiteral("https://a.example:443"), QStringLiteral("https://prod.example/")});
    EXPECT_EQ(named.failover->candidates(),
              (QStringList{QStringLiteral("https://b.example:8443/api"), QStringLiteral("https://a.example/api"),
                           QStringLiteral("https://prod.example/api")}));

    // The manifest was valid for 30 days, so 31 days later the built-in bases are left, back in
    // their own order.
    named.time.advance(std::chrono::hours(24 * 31));
    EXPECT_EQ(named.failover->candidates(),
              (QStringList{QStringLiteral("https://prod.example/api"), QStringLiteral("https://a.example/api")}))
        << "an expired manifest gives no candidates";
}

TEST_F(ApiFailoverServiceTest, CurrentIsTheStoredBaseOnlyWhileItIsACandidate)
{
    // With nothing stored, or with a stored base that is no candidate, the first built-in base is
    // used.
    EXPECT_EQ(stack.failover->current(), apiOf(production));
    ASSERT_TRUE(runSync(stack.local->saveLastApiEndpoint(apiOf(cloud))));
    EXPECT_EQ(stack.failover->current(), apiOf(cloud));
    ASSERT_TRUE(runSync(stack.local->saveLastApiEndpoint(QStringLiteral("https://elsewhere.example/api"))));
    EXPECT_EQ(stack.failover->current(), apiOf(production));

    // The import makes the backup a candidate, so its stored address is accepted. The manifest
    // lasts one day; after 25 hours the same stored value matches no candidate and production is
    // current again.
    importManifest(stack, {QStringLiteral("https://backup.example")}, 1);
    ASSERT_TRUE(runSync(stack.local->saveLastApiEndpoint(QStringLiteral("https://backup.example/api"))));
    EXPECT_EQ(stack.failover->current(), QStringLiteral("https://backup.example/api"));
    stack.time.advance(std::chrono::hours(25));
    EXPECT_EQ(stack.failover->current(), apiOf(production)) << "its manifest expired";
}

TEST_F(ApiFailoverServiceTest, TakesPartWithTwoCandidatesOrTrustedKeys)
{
    // The fixture has two bases. With a single base, trusted keys decide: they allow a manifest to
    // be accepted, and that can bring in further candidates.
    EXPECT_TRUE(stack.failover->enabled());
    EndpointStack single({}, ApiFailoverSettings{apiOf(production), {}});
    EXPECT_FALSE(single.failover->enabled());
    EndpointStack singleWithKeys(settingsFor(key), ApiFailoverSettings{apiOf(production), {}});
    EXPECT_TRUE(singleWithKeys.failover->enabled());
}

TEST_F(ApiFailoverServiceTest, TheFirstBaseToAnswerWinsNotTheFirstInOrder)
{
    // Production comes first in the candidate order but answers 300 ms late, so a service that
    // waited for the candidates in turn would pick it over cloud.
    production.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine).after(300ms));
    cloud.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine));
    QStringList announced;
    QObject context;
    stack.failover->listenChanges(&context, [&announced](const QString &base) { announced << base; });

    EXPECT_TRUE(runSync(stack.failover->verifyAfterImport()));
    EXPECT_EQ(stack.failover->current(), apiOf(cloud));
    EXPECT_TRUE(announced.isEmpty()) << "changes arrive in a later turn of the event loop";
    orlix::test::processEvents();
    EXPECT_EQ(announced, QStringList{apiOf(cloud)});

    // Selecting the base in force again announces nothing.
    production.on(QStringLiteral("GET"), kPing, Reply::json(200, "{}"));
    // Production now answers at once with 200 but without the service id, so cloud wins again and
    // the list keeps its single entry.
    EXPECT_TRUE(runSync(stack.failover->verifyAfterImport()));
    orlix::test::processEvents();
    EXPECT_EQ(announced, QStringList{apiOf(cloud)});
}

TEST_F(ApiFailoverServiceTest, WhenNoOtherBaseAnswersTheCatalogueIsRefreshedAndAllAreTriedAgain)
{
    // Round one leaves out the failed production base and pings cloud, which answers 503. The
    // refresh then gets a 404 from the mirror, and round two still pings both: cloud reaches two
    // pings, production one. The failed base may therefore be returned itself if it has come back.
    production.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine));
    cloud.on(QStringLiteral("GET"), kPing, Reply::json(503, "{}"));
    mirror.on(QStringLiteral("GET"), QStringLiteral("/endpoints.json"), Reply::text(404, {}));

    EXPECT_EQ(runSync(stack.failover->recover(apiOf(production))), apiOf(production));
    EXPECT_EQ(pings(cloud), 2);
    EXPECT_EQ(pings(production), 1) << "the failed base only in the second round";
    EXPECT_EQ(mirror.count(QStringLiteral("GET"), QStringLiteral("/endpoints.json")), 1);

    // The failed base as the only candidate: the first round has nothing to ping.
    EndpointStack single(settingsFor(key, {mirror.baseUrl() + QStringLiteral("/endpoints.json")}),
                         ApiFailoverSettings{apiOf(production), {}});
    EXPECT_EQ(runSync(single.failover->recover(apiOf(production))), apiOf(production));
    // The counters carry over from the first half: one more ping in the second round makes two,
    // and one more mirror request makes two.
    EXPECT_EQ(pings(production), 2);
    EXPECT_EQ(mirror.count(QStringLiteral("GET"), QStringLiteral("/endpoints.json")), 2);

    // A server that answers with a foreign service id is not accepted, and with no other candidate
    // the search ends without a result.
    production.on(QStringLiteral("GET"), kPing, Reply::json(200, R"({"service":"someone-else"})"));
    EXPECT_EQ(runSync(single.failover->recover(apiOf(production))), std::nullopt);
}

TEST_F(ApiFailoverServiceTest, WithoutANetworkNothingIsSearched)
{
    // The servers have no replies set because none may be contacted; the zero total at the end
    // covers pings and the manifest refresh alike.
    stack.connectivity->results = {orlix::platform::ConnectivityResult::none};
    EXPECT_EQ(runSync(stack.failover->recover(apiOf(production))), std::nullopt);
    EXPECT_FALSE(runSync(stack.failover->verifyAfterImport()));
    stack.connectivity->results = {};
    EXPECT_FALSE(runSync(stack.failover->hasNetwork())) << "no link at all is no network";
    EXPECT_EQ(production.requests().size() + cloud.requests().size() + mirror.requests().size(), 0);
}

TEST_F(ApiFailoverServiceTest, AFailingConnectivityCheckIsReportedAndCountsAsNetwork)
{
    QStringList reasons;
    orlix::Log::setOnError([&reasons](const orlix::ErrorObject &, const std::optional<orlix::StackTrace> &,
                                      const std::optional<QString> &reason,
                                      bool) { reasons << reason.value_or(QString()); });
    // A check that fails says nothing about the link, so it must not block a search; the problem
    // goes to the log instead.
    stack.connectivity->failing = true;
    EXPECT_TRUE(runSync(stack.failover->hasNetwork()));
    EXPECT_EQ(reasons, QStringList{QStringLiteral("[ApiFailoverService] Connectivity check failed")});
}

TEST_F(ApiFailoverServiceTest, ConcurrentFailuresShareOneSearchAndLaterOnesReuseItsResult)
{
    cloud.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine).after(50ms));
    // The delay keeps the search open for a while, and both recoveries are created before either
    // is waited for. Production needs no reply yet, since as the failed base it is left out of the
    // first round.
    auto first = stack.failover->recover(apiOf(production));
    auto second = stack.failover->recover(apiOf(production));
    EXPECT_EQ(runSync(std::move(first)), apiOf(cloud));
    EXPECT_EQ(runSync(std::move(second)), apiOf(cloud));
    EXPECT_EQ(pings(cloud), 1);

    // Another request failing on the old base is sent to the new one at once.
    EXPECT_EQ(runSync(stack.failover->recover(apiOf(production))), apiOf(cloud));
    EXPECT_EQ(pings(cloud), 1);
    // A failure of the new base itself starts a new search.
    production.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine));
    // Here the failed base equals the current one, so there is no newer result to reuse. Cloud is
    // left out of the first round and production, now answering, wins.
    EXPECT_EQ(runSync(stack.failover->recover(apiOf(cloud))), apiOf(production));
}

TEST_F(ApiFailoverServiceTest, TheBaseIsRememberedOnlyWhenFoundWithTheTunnelDown)
{
    struct Case {
        const char *name;
        std::vector<bool> reportedBefore;
        std::vector<bool> reportedDuringSearch;
        bool remembered;
    };
    // The base is stored if the last report before the search was down and no report during it was
    // up. The row {true, false} ends with the tunnel down and is still not remembered, so
    // comparing the states at the start and end of the search would not be enough. Having no
    // report at all is not taken as down.
    const Case cases[] = {
        {"tunnel state never reported", {}, {}, false},
        {"tunnel down", {false}, {}, true},
        {"tunnel up", {true}, {}, false},
        {"tunnel came up during the search", {false}, {true}, false},
        {"tunnel went up and down again during the search", {false}, {true, false}, false},
        {"tunnel down, reported again during the search", {false}, {false}, true},
        {"up, then down before the search", {false, true, false}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new stack per row, because tunnel reports and the stored base would otherwise carry
        // over to the next one.
        EndpointStack fresh(settingsFor(key), ApiFailoverSettings{apiOf(production), apiOf(cloud)});
        for (bool on : c.reportedBefore)
            fresh.failover->updateVpnState(on);
        ApiFailoverService *service = fresh.failover.get();
        const std::vector<bool> during = c.reportedDuringSearch;
        // The reports are made while the ping is being answered, which places them after the
        // search began and before its result is known. The service pointer is valid for this row;
        // the next row installs its own handler before it searches.
        cloud.on(QStringLiteral("GET"), kPing, [service, during](const orlix::test::RecordedRequest &) {
            for (bool on : during)
                service->updateVpnState(on);
            return Reply::json(200, kGenuine);
        });
        // Production is the failed base, so the first round pings cloud alone and the handler
        // above is sure to run.
        EXPECT_EQ(runSync(fresh.failover->recover(apiOf(production))), apiOf(cloud));
        EXPECT_EQ(fresh.failover->current(), apiOf(cloud)) << "used for this run in every case";
        EXPECT_EQ(fresh.local->lastApiEndpoint(), c.remembered ? apiOf(cloud) : QString());
    }
}

} // namespace
