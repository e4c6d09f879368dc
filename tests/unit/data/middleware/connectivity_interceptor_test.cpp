// Refusing requests while the device reports no network, through a REST
// client against the loopback fixture.
#include "data/client/rest/rest_api_client.h"
#include "data/middleware/connectivity_interceptor.h"
#include "platform/api/connectivity.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "support/http/http_fixture.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QNetworkAccessManager>
#include <QPromise>

#include <stdexcept>

namespace orlix {
namespace {

using platform::ConnectivityResult;
using test::runSync;
using Reply = test::HttpFixture::Reply;

// Answers the results it is given, or fails the check when it has none.
class FakeConnectivity final : public platform::Connectivity {
public:
    // Answers with a future that is already finished in both cases, so the interceptor gets a
    // result or an exception without waiting on real network state.
    QFuture<QList<ConnectivityResult>> checkConnectivity() override
    {
        ++checks;
        if (results)
            return QtFuture::makeReadyFuture(*results);
        // The promise has to be started before the exception is stored and finished afterwards.
        // Without finish() the future would stay pending, and the request waiting on it would
        // never go on.
        QPromise<QList<ConnectivityResult>> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(std::runtime_error("network service not reachable")));
        promise.finish();
        return promise.future();
    }

    // No value means that the check itself fails. An empty list is something else: a check that
    // succeeded and found no link.
    std::optional<QList<ConnectivityResult>> results;
    int checks = 0;
};

// Puts the interceptor alone in front of a real client and server. A test sets the fake's results,
// sends one request through failureOfFaq(), then looks at the server, the log buffer and the
// collected reports.
class ConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Log and LogBuffer are process-wide, so leftovers of an earlier test are dropped before
        // the counts below can mean anything.
        Log::resetForTesting();
        Log::setEnabled(true);
        LogBuffer::instance().clear();
        // The handler captures this fixture, which is why TearDown() resets Log before the fixture
        // goes away. A report without a reason is kept as an empty string, so it still counts.
        Log::setOnError([this](const ErrorObject &, const auto &, const std::optional<QString> &reason, bool) {
            reports << reason.value_or(QString());
        });
        RestApiClientSettings settings;
        settings.baseUrl = server.baseUrl() + QStringLiteral("/api");
        // The interceptor shares the fake with the fixture, so a test can change the results
        // between requests without building a new client.
        settings.interceptors = {std::make_shared<ConnectivityInterceptor>(connectivity)};
        settings.useAppConfiguration = false;
        settings.network = &network;
        settings.scheduler = &time;
        client = std::make_unique<RestApiClient>(std::move(settings));
        server.on(QStringLiteral("GET"), QStringLiteral("/api/faq"), Reply::json(200, R"({"ok":true})"));
    }
    void TearDown() override
    {
        Log::resetForTesting();
        LogBuffer::instance().clear();
        test::processEvents();
    }

    // Gives the kind of the failure, or no value when the request succeeded. Only RemoteException
    // is caught, so an exception of another type still fails the test.
    std::optional<RemoteExceptionKind> failureOfFaq()
    {
        try {
            runSync(client->requestJson(RestMethod::get, QStringLiteral("/faq")));
        } catch (const RemoteException &e) {
            return e.kind();
        }
        return std::nullopt;
    }

    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    test::HttpFixture server;
    test::ManualTime time;
    QNetworkAccessManager network;
    // Declared after network and time, so it is destroyed before the objects it holds pointers to.
    std::unique_ptr<RestApiClient> client;
    QStringList reports;
};

TEST_F(ConnectivityTest, NoLinkButNoneRefusesTheRequestWithoutSendingIt)
{
    using R = ConnectivityResult;
    // Offline means that no entry differs from none: a single none, a repeated none, and a list
    // with no entries.
    const QList<QList<R>> offline = {{R::none}, {R::none, R::none}, {}};
    for (const auto &results : offline) {
        connectivity->results = results;
        EXPECT_EQ(failureOfFaq(), RemoteExceptionKind::noInternet) << results.size() << " results";
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    const QList<LogEntry> warnings = LogBuffer::instance().snapshot(QStringLiteral("Connectivity"));
    // Each refused request leaves one warning, three here. The check has to stop the test on a
    // mismatch because warnings[0] is read next.
    ASSERT_EQ(warnings.size(), offline.size());
    EXPECT_EQ(warnings[0].level, LogLevel::warning);
    EXPECT_EQ(warnings[0].message, QStringLiteral("No network for GET /api/faq"));
}

TEST_F(ConnectivityTest, AnyOtherLinkLetsTheRequestThrough)
{
    using R = ConnectivityResult;
    // One entry other than none is enough, as in the pair of none and ethernet, whatever the kind
    // of link.
    const QList<QList<R>> online = {{R::wifi}, {R::none, R::ethernet}, {R::vpn}, {R::mobile}, {R::other}};
    for (const auto &results : online) {
        connectivity->results = results;
        EXPECT_EQ(failureOfFaq(), std::nullopt);
    }
    EXPECT_EQ(server.requests().size(), online.size());
}

TEST_F(ConnectivityTest, FailingCheckLetsTheRequestThroughAndIsReported)
{
    // Without results the fake returns the failed future, so this is an unanswered check and not
    // an offline answer.
    connectivity->results.reset();
    EXPECT_EQ(failureOfFaq(), std::nullopt);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(reports,
              QStringList{QStringLiteral("[ConnectivityInterceptor] Connectivity check failed, allowing request")});
}

} // namespace
} // namespace orlix
