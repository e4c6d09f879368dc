/*
 * Checks how a request that gets no answer moves from one API base to the next, using local HTTP
 * servers and a virtual clock. The fixture's production base is a closed port, cloud is the
 * fallback base and mirror serves the endpoint catalogue. A test changes the replies of these
 * servers, sends requests through the client of an EndpointStack, then compares request counts and
 * the failover's current base. Tests that need another first base or a fresh state build a second
 * stack beside the fixture's.
 */
#include "data/client/rest/rest_api_client.h"
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "shared/exceptions/remote_exception.h"
#include "support/http/http_fixture.h"
#include "support/http/tls_fixture.h"
#include "support/run_sync.h"
#include "unit/data/endpoints/support/endpoint_stack.h"
#include "unit/data/endpoints/support/manifest_signing.h"
#include "unit/data/endpoints/support/started.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {

using namespace std::chrono_literals;
using orlix::Json;
using orlix::RemoteException;
using orlix::RemoteExceptionKind;
using orlix::RestMethod;
using orlix::test::EndpointStack;
using orlix::test::HttpFixture;
using orlix::test::runSync;
using Reply = HttpFixture::Reply;

const QString kPing = QStringLiteral("/api/ping");
const QString kAccount = QStringLiteral("/api/account/own");
// The service value equals the serviceId in settings(); a ping reply with another value does not
// count as this backend.
const QByteArray kGenuine = R"({"service":"orlix-test"})";
const QByteArray kAccountBody = R"({"id":7,"email":"user@orlixvpn.invalid"})";

// An address on this machine where nothing listens.
QString closedBase()
{
    // The probe takes a port the system picks and gives it back, so a connection there is refused
    // instead of hanging.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}

// The client adds /account/own to this base, which makes /api/account/own, the path the servers
// are set up with.
QString apiOf(const HttpFixture &server)
{
    return server.baseUrl() + QStringLiteral("/api");
}

// Only a RemoteException is turned into a kind; another exception leaves the function and fails
// the test. When nothing is thrown, the failure is recorded and unknown is returned just so that
// there is a value.
RemoteExceptionKind failureKind(QCoro::Task<Json> task)
{
    try {
        runSync(std::move(task));
    } catch (const RemoteException &error) {
        return error.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    return RemoteExceptionKind::unknown;
}

// The production base stops answering: the failover finds the next base that
// answers "/ping" as this backend, repeats the failed read there once, and
// sends later requests there straight away.
class FailoverSwitchTest : public ::testing::Test {
protected:
    FailoverSwitchTest()
    {
        cloud.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine));
        cloud.on(QStringLiteral("GET"), kAccount, Reply::json(200, kAccountBody));
        // With a 404 here a catalogue refresh brings no manifest, unless a test replaces the
        // reply.
        mirror.on(QStringLiteral("GET"), QStringLiteral("/endpoints.json"), Reply::text(404, {}));
    }

    // Static and fed by arguments, since it runs while the members are still being initialized.
    static orlix::EndpointSettings settings(const orlix::test::Ed25519TestKey &key, const HttpFixture &mirror)
    {
        orlix::EndpointSettings settings;
        settings.trustedKeys = {{QStringLiteral("main"), key.publicKeyBase64()}};
        settings.builtInMirrors = {mirror.baseUrl() + QStringLiteral("/endpoints.json")};
        settings.serviceId = QStringLiteral("orlix-test");
        return settings;
    }
    QCoro::Task<Json> getAccount() { return client->requestJson(RestMethod::get, QStringLiteral("/account/own")); }
    int hits(const HttpFixture &server, const QString &path) const { return server.count(QStringLiteral("GET"), path); }

    // The order of these members matters: the initializer of stack reads key, mirror, production
    // and cloud, and client is made from stack. Moving stack up would read members that do not
    // exist yet.
    orlix::test::Ed25519TestKey key = orlix::test::Ed25519TestKey::generate();
    HttpFixture cloud;
    HttpFixture mirror;
    const QString production = closedBase();
    EndpointStack stack{settings(key, mirror), orlix::ApiFailoverSettings{production, apiOf(cloud)}};
    std::unique_ptr<orlix::RestApiClient> client = stack.backendClient();
};

TEST_F(FailoverSwitchTest, ARefusedConnectionMovesReadsToTheNextWorkingBase)
{
    stack.failover->updateVpnState(false);
    ASSERT_EQ(client->http().interceptors().size(), 2u) << "failover and developer base";

    EXPECT_EQ(runSync(getAccount()), Json::parse(kAccountBody.toStdString()));
    EXPECT_EQ(hits(cloud, kPing), 1);
    EXPECT_EQ(hits(cloud, kAccount), 1) << "the failed read is repeated there once";
    EXPECT_EQ(stack.failover->current(), apiOf(cloud));

    EXPECT_EQ(runSync(getAccount()), Json::parse(kAccountBody.toStdString()));
    EXPECT_EQ(hits(cloud, kPing), 1) << "later requests go there without a search";
    EXPECT_EQ(hits(cloud, kAccount), 2);

    // Found with the tunnel down: remembered for the next launch.
    EXPECT_EQ(stack.local->lastApiEndpoint(), apiOf(cloud));
    // A new service over the same local store plays the next launch: its current base is the
    // stored one before a request is sent through it.
    const auto nextLaunch =
        std::make_shared<orlix::ApiFailoverService>(stack.repository, stack.local, stack.remote, stack.connectivity,
                                                    orlix::ApiFailoverSettings{production, apiOf(cloud)});
    EXPECT_EQ(nextLaunch->current(), apiOf(cloud));
}

TEST_F(FailoverSwitchTest, TheBaseIsRememberedOnlyWhileTheTunnelIsDown)
{
    stack.failover->updateVpnState(true);
    EXPECT_NO_THROW(runSync(getAccount()));
    EXPECT_EQ(stack.failover->current(), apiOf(cloud)) << "it still serves this run";
    EXPECT_EQ(stack.local->lastApiEndpoint(), QString());

    // The tunnel going down during a search makes its result not worth keeping either.
    EndpointStack second(settings(key, mirror), orlix::ApiFailoverSettings{production, apiOf(cloud)});
    // The search starts with the tunnel up and the ping handler reports it down before replying,
    // so the state changes midway.
    second.failover->updateVpnState(true);
    orlix::ApiFailoverService *service = second.failover.get();
    cloud.on(QStringLiteral("GET"), kPing, [service](const orlix::test::RecordedRequest &) {
        service->updateVpnState(false);
        return Reply::json(200, kGenuine);
    });
    auto secondClient = second.backendClient();
    EXPECT_NO_THROW(runSync(secondClient->requestJson(RestMethod::get, QStringLiteral("/account/own"))));
    EXPECT_EQ(second.local->lastApiEndpoint(), QString());
}

TEST_F(FailoverSwitchTest, AHangingBaseIsGivenUpAtTheCappedTimeOut)
{
    HttpFixture hanging;
    hanging.on(QStringLiteral("GET"), kAccount, Reply::hanging());
    EndpointStack slow(settings(key, mirror), orlix::ApiFailoverSettings{apiOf(hanging), apiOf(cloud)});
    auto slowClient = slow.backendClient();

    // Counted before the request starts, so that the wait below sees a cancellation made since
    // then and not an earlier one.
    const int cancelledBefore = slow.time.cancelledCount();
    const auto result = orlix::test::start(slowClient->requestJson(RestMethod::get, QStringLiteral("/account/own")));
    ASSERT_TRUE(hanging.waitForRequests(1));
    ASSERT_TRUE(slow.time.waitForCancelled(cancelledBefore + 1)) << "the request never signalled that it was out";
    // One millisecond short of the cap: 29,999 + 1 = 30,000 ms, so the next advance is the one
    // that ends the request.
    slow.time.advance(29'999ms);
    orlix::test::processEvents();
    EXPECT_FALSE(result->has_value()) << "the client's own 90 s are capped at 30 s, not shortened further";
    EXPECT_EQ(hits(cloud, kPing), 0);

    slow.time.advance(1ms);
    // The search and the repeated read use real sockets, so they need real time after the virtual
    // time-out.
    ASSERT_TRUE(EndpointStack::waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(**result, Json::parse(kAccountBody.toStdString()));
    EXPECT_EQ(slow.failover->current(), apiOf(cloud));
}

TEST_F(FailoverSwitchTest, ARepeatThatFailsTooIsNotRepeatedAgain)
{
    // The ping still succeeds, so cloud is chosen as the new base and only the repeated read
    // fails.
    cloud.on(QStringLiteral("GET"), kAccount, Reply::dropped());
    EXPECT_EQ(failureKind(getAccount()), RemoteExceptionKind::network);
    EXPECT_EQ(hits(cloud, kPing), 1) << "one search, one repeat";
    EXPECT_EQ(hits(mirror, QStringLiteral("/endpoints.json")), 0);
}

TEST_F(FailoverSwitchTest, AWriteIsNotRepeatedButTheNextRequestUsesTheNewBase)
{
    cloud.on(QStringLiteral("POST"), QStringLiteral("/api/support"), Reply::json(200, "{}"));
    orlix::RestRequest post;
    post.body = Json{{"subject", "help"}};
    // After a network failure a client cannot in general tell whether a write was carried out, so
    // repeating it could do it twice; the caller gets the failure instead.
    EXPECT_EQ(failureKind(client->requestJson(RestMethod::post, QStringLiteral("/support"), post)),
              RemoteExceptionKind::network);
    EXPECT_EQ(cloud.count(QStringLiteral("POST"), QStringLiteral("/api/support")), 0);
    EXPECT_EQ(hits(cloud, kPing), 1) << "the search still ran";

    EXPECT_NO_THROW(runSync(client->requestJson(RestMethod::post, QStringLiteral("/support"), post)));
    EXPECT_EQ(cloud.count(QStringLiteral("POST"), QStringLiteral("/api/support")), 1);
}

TEST_F(FailoverSwitchTest, ARequestThatGotAnyAnswerIsNeverSwitched)
{
    // A 502 with an error body proves that the base can be reached, so the failure belongs to the
    // request and gives no cause for a search.
    HttpFixture failing;
    failing.on(QStringLiteral("GET"), kAccount, Reply::json(502, R"({"_error":{"message":"upstream"}})"));
    EndpointStack answered(settings(key, mirror), orlix::ApiFailoverSettings{apiOf(failing), apiOf(cloud)});
    auto answeredClient = answered.backendClient();
    try {
        runSync(answeredClient->requestJson(RestMethod::get, QStringLiteral("/account/own")));
        ADD_FAILURE() << "a 502 must fail the request";
    } catch (const RemoteException &error) {
        EXPECT_EQ(error.httpErrorCode(), 502);
    }
    EXPECT_EQ(hits(cloud, kPing), 0);
    EXPECT_EQ(answered.failover->current(), apiOf(failing));
}

TEST_F(FailoverSwitchTest, TwoReadsFailingTogetherShareOneSearch)
{
    // The delay keeps the first search open long enough for the second read to fail and join it.
    // Both tasks are created before either is waited for, since a QCoro task starts running when
    // it is created.
    cloud.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine).after(50ms));
    auto first = getAccount();
    auto second = getAccount();
    EXPECT_EQ(runSync(std::move(first)), Json::parse(kAccountBody.toStdString()));
    EXPECT_EQ(runSync(std::move(second)), Json::parse(kAccountBody.toStdString()));
    EXPECT_EQ(hits(cloud, kPing), 1);
    EXPECT_EQ(hits(cloud, kAccount), 2);
}

TEST_F(FailoverSwitchTest, WithoutANetworkTheRequestFailsAsNoInternetWithoutASearch)
{
    stack.connectivity->results = {orlix::platform::ConnectivityResult::none};
    EXPECT_EQ(failureKind(getAccount()), RemoteExceptionKind::noInternet);
    EXPECT_TRUE(cloud.requests().isEmpty());
    EXPECT_TRUE(mirror.requests().isEmpty());
}

TEST_F(FailoverSwitchTest, WithNoReplacementTheRequestKeepsItsOwnFailure)
{
    cloud.on(QStringLiteral("GET"), kPing, Reply::json(200, R"({"service":"a-lookalike"})"));
    EXPECT_EQ(failureKind(getAccount()), RemoteExceptionKind::network);
    EXPECT_EQ(hits(mirror, QStringLiteral("/endpoints.json")), 1) << "the catalogue was refreshed in between";
    // One ping before the refresh and one after it; both get the lookalike's reply, so no base is
    // adopted.
    EXPECT_EQ(hits(cloud, kPing), 2);
    EXPECT_EQ(stack.failover->current(), production);
}

TEST_F(FailoverSwitchTest, AnOriginFromARefreshedManifestTakesOverWhenNoBuiltInBaseAnswers)
{
    orlix::test::TlsFixture backup;
    orlix::test::TrustedTls trust(backup);
    backup.on(QStringLiteral("GET"), kPing, Reply::json(200, kGenuine));
    backup.on(QStringLiteral("GET"), kAccount, Reply::json(200, kAccountBody));
    // Production is closed and cloud drops the ping, so backup can be found only through a
    // refreshed catalogue.
    cloud.on(QStringLiteral("GET"), kPing, Reply::dropped());
    // The date is seven days ahead on the stack's virtual clock, not on the machine's.
    const Json manifest = orlix::test::manifestJson(2, stack.time.nowUtc().addDays(7), {backup.baseUrl()},
                                                    {orlix::test::kClosedLoopbackMirror});
    mirror.on(QStringLiteral("GET"), QStringLiteral("/endpoints.json"),
              Reply::json(200, orlix::test::envelopeFor(manifest, key).toUtf8()));

    EXPECT_EQ(runSync(getAccount()), Json::parse(kAccountBody.toStdString()));
    EXPECT_EQ(stack.repository->currentManifest()->version, 2);
    EXPECT_EQ(stack.failover->current(), backup.baseUrl() + QStringLiteral("/api"));
    EXPECT_EQ(backup.count(QStringLiteral("GET"), kAccount), 1);
}

} // namespace
