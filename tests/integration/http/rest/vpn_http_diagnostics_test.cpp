// The timings of the VPN client's calls, from the chain to HttpAppEvents on
// the event bus.
#include "backend_harness.h"

#include "app/services/client_logs/app_http_diagnostic_sink.h"
#include "shared/events/app_event_bus.h"

#include <QObject>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::api;
using test::BackendHarness;
using test::kGet;
using test::kPost;
using test::RecordedRequest;
using test::runSync;
using Reply = test::HttpFixture::Reply;

// Collects the HttpAppEvents that the VPN client's calls leave on the bus. The sink publishes to
// the bus, the listener copies each HTTP event into a list, and the tests read that list through
// delivered().
class VpnHttpDiagnosticsTest : public BackendHarness {
protected:
    void SetUp() override
    {
        bus = std::make_shared<AppEventBus>();
        // Has to be in place before make builds the client below, or the calls would not reach
        // this sink.
        diagnosticSink = std::make_shared<AppHttpDiagnosticSink>(bus);
        BackendHarness::SetUp();
        bus->listen(&context, [this](const AppEvent &event) {
            // Other kinds of event give null here and are left out.
            if (const HttpAppEvent *http = event.http())
                events << *http;
        });
        vpn = make<VPNAppServerApiClient>();
    }

    // The events delivered so far (the bus delivers in a later turn).
    QList<HttpAppEvent> delivered()
    {
        // Without this turn the events of a call that has just finished would still be missing.
        // The list is never emptied, so a later call returns the earlier events as well.
        test::processEvents();
        return events;
    }

    std::shared_ptr<AppEventBus> bus;
    QObject context;
    QList<HttpAppEvent> events;
    std::shared_ptr<VPNAppServerApiClient> vpn;
};

TEST_F(VpnHttpDiagnosticsTest, StatusCallIsTimedWithItsStatus)
{
    server.on(kGet, api("/system/status"), Reply::json(200, R"({"ok":true})").after(120ms));
    runSync(vpn->requestJson(RestMethod::get, QStringLiteral("/system/status")));

    const QList<HttpAppEvent> seen = delivered();
    ASSERT_EQ(seen.size(), 1);
    // The name holds the method and the full path with /api, although the caller passed only
    // /system/status.
    EXPECT_EQ(seen[0].name, QStringLiteral("GET /api/system/status"));
    EXPECT_EQ(seen[0].status, 200);
    EXPECT_EQ(seen[0].error, std::nullopt);
    // The reply is held back for 120 ms, so a smaller value would mean that the wait was not
    // measured. The upper bound catches a wrong unit: in microseconds the same wait would be at
    // least 120000.
    EXPECT_GE(seen[0].durationMs, 120);
    EXPECT_LT(seen[0].durationMs, 5000);
}

TEST_F(VpnHttpDiagnosticsTest, StartTimingOutIsRecordedWithoutStatus)
{
    server.on(kPost, api("/network/start"), Reply::hanging());
    auto call = vpn->requestJson(RestMethod::post, QStringLiteral("/network/start"));
    afterRequests(1, 90s, 2);
    EXPECT_EQ(failureOf(std::move(call)).kind(), RemoteExceptionKind::timeout);

    const QList<HttpAppEvent> seen = delivered();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].name, QStringLiteral("POST /api/network/start"));
    // No reply came, so there is no status to give, and the error name alone tells what happened.
    EXPECT_EQ(seen[0].status, std::nullopt);
    EXPECT_EQ(seen[0].error, QStringLiteral("receiveTimeout"));
}

TEST_F(VpnHttpDiagnosticsTest, StopFailingIsRecordedWithStatusAndErrorType)
{
    server.on(kPost, api("/network/stop"), Reply::json(500, R"({"_error":{"message":"M"}})"));
    // The exception is caught and dropped on purpose; only the recorded event matters here.
    failureOf(vpn->requestJson(RestMethod::post, QStringLiteral("/network/stop")));

    const QList<HttpAppEvent> seen = delivered();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].name, QStringLiteral("POST /api/network/stop"));
    // Unlike a timeout, a failing reply leaves both a status and an error name.
    EXPECT_EQ(seen[0].status, 500);
    EXPECT_EQ(seen[0].error, QStringLiteral("badResponse"));
}

TEST_F(VpnHttpDiagnosticsTest, OtherCallsAreNotTimed)
{
    // Near misses of the timed calls: a path that merely begins alike, one with a further segment,
    // and two timed paths with the wrong method. Timing needs method and path to match exactly.
    for (const char *path : {"/network_node", "/system/status/extra", "/network/start"})
        server.on(kGet, api(path), Reply::json(200, "{}"));
    server.on(kPost, api("/system/status"), Reply::json(200, "{}"));
    runSync(vpn->requestJson(RestMethod::get, QStringLiteral("/network_node")));
    runSync(vpn->requestJson(RestMethod::get, QStringLiteral("/system/status/extra")));
    runSync(vpn->requestJson(RestMethod::get, QStringLiteral("/network/start")));
    runSync(vpn->requestJson(RestMethod::post, QStringLiteral("/system/status")));
    EXPECT_TRUE(delivered().isEmpty());

    // Only the VPN client times its calls.
    server.on(kGet, api("/system/status"), Reply::json(200, "{}"));
    // The temporary client lives until the end of the whole statement, and so until runSync has
    // returned.
    runSync(make<MainAppServerApiClient>()->requestJson(RestMethod::get, QStringLiteral("/system/status")));
    EXPECT_TRUE(delivered().isEmpty());
}

TEST_F(VpnHttpDiagnosticsTest, UnauthorisedCallRepeatedAfterRefreshIsRecordedTwice)
{
    storeToken(QStringLiteral("old"));
    server.on(kGet, api("/system/status"), [](const RecordedRequest &request) {
        return request.header("Authorization") == "Bearer new" ? Reply::json(200, "{}")
                                                               : Reply::json(401, R"({"_error":{"message":"x"}})");
    });
    server.on(kPost, api("/auth/refresh"), Reply::json(200, R"({"token":"new"})"));
    runSync(vpn->requestJson(RestMethod::get, QStringLiteral("/system/status")));

    const QList<HttpAppEvent> seen = delivered();
    // One event for each attempt at the status call. The exchange between them is a request too,
    // but is not timed.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].status, 401);
    EXPECT_EQ(seen[0].error, QStringLiteral("badResponse"));
    EXPECT_EQ(seen[1].status, 200);
    EXPECT_EQ(seen[1].error, std::nullopt);
    for (const HttpAppEvent &event : seen)
        EXPECT_EQ(event.name, QStringLiteral("GET /api/system/status"));
}

TEST_F(VpnHttpDiagnosticsTest, CallRefusedBeforeLeavingIsNotRecorded)
{
    // Signed out while carrying a token: the token step refuses it.
    RestRequest args;
    args.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer stale"));
    EXPECT_EQ(failureOf(vpn->requestJson(RestMethod::get, QStringLiteral("/system/status"), args)).kind(),
              RemoteExceptionKind::cancellation);
    EXPECT_TRUE(delivered().isEmpty());
}

// A sink that fails must not fail the call.
class ThrowingSink final : public HttpDiagnosticSink {
public:
    void record(qint64, std::optional<QString>, QString, std::optional<int>) override
    {
        // Counted before the throw, so the test can tell that the sink was reached.
        ++calls;
        throw std::runtime_error("sink broken");
    }
    int calls = 0;
};

// Uses the harness without a bus or listener, so that the test can put in a sink of its own before
// it makes the client.
class FailingDiagnosticSink : public BackendHarness {};

TEST_F(FailingDiagnosticSink, DoesNotFailTheCall)
{
    auto sink = std::make_shared<ThrowingSink>();
    diagnosticSink = sink;
    server.on(kGet, api("/system/status"), Reply::json(200, R"({"ok":true})"));
    auto vpn = make<VPNAppServerApiClient>();
    EXPECT_EQ(runSync(vpn->requestJson(RestMethod::get, QStringLiteral("/system/status"))),
              Json::parse(R"({"ok":true})"));
    // Without this check the test would also pass if the call were not timed at all and the sink
    // never threw.
    EXPECT_EQ(sink->calls, 1);
}

} // namespace
} // namespace orlix
