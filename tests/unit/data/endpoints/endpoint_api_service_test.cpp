/*
 * Runs the remote data source against a local HTTP server and a hand-driven clock, covering the
 * manifest download and the ping. The server plays each reply, the stack supplies the data source,
 * and the helpers turn its asynchronous calls into plain results. A failed download yields no text
 * and a failed ping yields false. The timeout tests must wait until the request has reached the
 * server and the connect timer is cancelled before they move the clock, or they could trip the
 * connect timer instead.
 */
#include "data/endpoints/endpoint_remote_data_source.h"
#include "support/endpoint_stack.h"
#include "support/http/http_fixture.h"
#include "support/run_sync.h"
#include "support/started.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {

using namespace std::chrono_literals;
using orlix::test::EndpointStack;
using orlix::test::HttpFixture;
using Reply = HttpFixture::Reply;

// The ping cases depend on this id: a reply passes only when its service member is this exact
// text.
orlix::EndpointSettings settings()
{
    orlix::EndpointSettings settings;
    settings.serviceId = QStringLiteral("orlix-test");
    return settings;
}

class EndpointApiServiceTest : public ::testing::Test {
protected:
    std::optional<QString> download(const QString &path = QStringLiteral("/endpoints.json"))
    {
        return orlix::test::runSync(stack.remote->download(QUrl(server.baseUrl() + path)));
    }
    // The data source appends /ping itself: a base ending in /api leads to a request for
    // /api/ping.
    bool ping(std::optional<orlix::CancelToken> token = std::nullopt)
    {
        return orlix::test::runSync(
            stack.remote->ping(server.baseUrl() + QStringLiteral("/api"), token.value_or(orlix::CancelToken())));
    }

    EndpointStack stack{settings(), {}};
    HttpFixture server;
};

TEST_F(EndpointApiServiceTest, DownloadGivesTheFileTextAndAsksForAFreshCopy)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/endpoints.json"),
              Reply::text(200, "{\"key_id\":\"main\"}").withHeader("Content-Type", "application/json"));
    EXPECT_EQ(download(), QStringLiteral("{\"key_id\":\"main\"}"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Cache-Control"), "no-cache");
}

TEST_F(EndpointApiServiceTest, DownloadAcceptsExactly64KiB)
{
    // The limit is 64 * 1024 = 65,536 bytes, inclusive; a body one byte longer gives nothing at
    // all, not a shortened text.
    server.on(QStringLiteral("GET"), QStringLiteral("/exact"), Reply::text(200, QByteArray(65'536, 'a')));
    server.on(QStringLiteral("GET"), QStringLiteral("/over"), Reply::text(200, QByteArray(65'537, 'a')));
    const auto exact = download(QStringLiteral("/exact"));
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->size(), 65'536);
    EXPECT_EQ(download(QStringLiteral("/over")), std::nullopt);
}

TEST_F(EndpointApiServiceTest, DownloadFailuresGiveNothing)
{
    // The redirect target is a working route, so following it would return {} and raise the
    // request count checked below; an empty result shows that the 302 itself ends the download.
    server.on(QStringLiteral("GET"), QStringLiteral("/moved"),
              Reply::text(302, {}).withHeader("Location", server.baseUrl().toLatin1() + "/endpoints.json"));
    server.on(QStringLiteral("GET"), QStringLiteral("/endpoints.json"), Reply::text(200, "{}"));
    server.on(QStringLiteral("GET"), QStringLiteral("/missing"), Reply::text(404, "{}"));
    server.on(QStringLiteral("GET"), QStringLiteral("/broken"), Reply::text(500, "{}"));
    // 0xE9 followed by a quote is not valid UTF-8, so the body is refused rather than decoded with
    // replacement characters.
    server.on(QStringLiteral("GET"), QStringLiteral("/latin1"), Reply::text(200, "{\"a\":\"\xe9\"}"));
    server.on(QStringLiteral("GET"), QStringLiteral("/dropped"), Reply::dropped());
    for (const char *path : {"/moved", "/missing", "/broken", "/latin1", "/dropped"})
        EXPECT_EQ(download(QString::fromLatin1(path)), std::nullopt) << path;
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/endpoints.json")), 0) << "a redirect was followed";

    // Listening on a port and closing it again gives an address where, in practice, nothing
    // answers, so the connection itself fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1/endpoints.json").arg(closed.serverPort());
    closed.close();
    EXPECT_EQ(orlix::test::runSync(stack.remote->download(QUrl(address))), std::nullopt);
}

TEST_F(EndpointApiServiceTest, DownloadGivesUpAfterFiveSeconds)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/slow"), Reply::hanging());
    // Read before the download starts, because the wait below counts the connect timer's
    // cancellation from here.
    const int cancelledBefore = stack.time.cancelledCount();
    const auto result = orlix::test::start(stack.remote->download(QUrl(server.baseUrl() + QStringLiteral("/slow"))));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(stack.time.waitForCancelled(cancelledBefore + 1)); // the connect timer: the request is out
    stack.time.advance(4'999ms);
    orlix::test::processEvents();
    // The outer optional tells whether the task has finished, the inner one what it gave; at 4,999
    // ms it must still be running.
    EXPECT_FALSE(result->has_value());
    stack.time.advance(1ms);
    ASSERT_TRUE(EndpointStack::waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(**result, std::nullopt);
}

TEST_F(EndpointApiServiceTest, PingPassesOnlyForAGenuineAnswer)
{
    struct Case {
        const char *name;
        Reply reply;
        bool passes;
    };
    const QByteArray genuine = R"({"service":"orlix-test","version":"1"})";
    const Case cases[] = {
        {"genuine", Reply::json(200, genuine), true},
        {"other service", Reply::json(200, R"({"service":"orlix"})"), false},
        {"service not a text", Reply::json(200, R"({"service":["orlix-test"]})"), false},
        {"no service", Reply::json(200, "{}"), false},
        {"JSON list", Reply::json(200, R"([{"service":"orlix-test"}])"), false},
        {"not JSON", Reply::json(200, "orlix-test"), false},
        {"JSON sent as plain text", Reply::text(200, genuine), false},
        {"201", Reply::json(201, genuine), false},
        {"500", Reply::json(500, genuine), false},
        {"redirect", Reply::json(302, genuine).withHeader("Location", "https://elsewhere.invalid/api/ping"), false},
        {"dropped", Reply::dropped(), false},
    };
    for (const Case &c : cases) {
        // Each round puts a new reply on the same route, and the latest one has to win: the first
        // case passes and the ones after it must not.
        server.on(QStringLiteral("GET"), QStringLiteral("/api/ping"), c.reply);
        EXPECT_EQ(ping(), c.passes) << c.name;
    }
}

TEST_F(EndpointApiServiceTest, PingFailsAfterFiveSecondsOrWhenCancelled)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/api/ping"), Reply::hanging());
    const QString base = server.baseUrl() + QStringLiteral("/api");

    const int cancelledBefore = stack.time.cancelledCount();
    const auto timedOut = orlix::test::start(stack.remote->ping(base, orlix::CancelToken()));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(stack.time.waitForCancelled(cancelledBefore + 1)); // the connect timer: the request is out
    stack.time.advance(4'999ms);
    orlix::test::processEvents();
    EXPECT_FALSE(timedOut->has_value());
    stack.time.advance(1ms);
    ASSERT_TRUE(EndpointStack::waitUntil([&] { return timedOut->has_value(); }));
    EXPECT_FALSE(**timedOut);

    orlix::CancelToken token;
    const auto cancelled = orlix::test::start(stack.remote->ping(base, token));
    // The request count goes on from the first ping, hence 2. The clock is not moved again, so it
    // is the token that ends this ping.
    ASSERT_TRUE(server.waitForRequests(2));
    token.cancel();
    ASSERT_TRUE(EndpointStack::waitUntil([&] { return cancelled->has_value(); }));
    EXPECT_FALSE(**cancelled);
}

} // namespace
