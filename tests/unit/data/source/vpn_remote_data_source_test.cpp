// The VPN calls byte for byte on the loopback fixture: method, path, query,
// headers and body as the backend receives them, and which failures reach
// the error tracker.
#include "unit/data/source/remote_harness.h"

#include "data/source/remote/vpn/vpn_api_service.h"
#include "data/source/remote/vpn/vpn_remote_data_source.h"
#include "shared/log/log.h"

#include <functional>

namespace orlix {
namespace {

using test::api;
using test::jsonReply;
using test::runSync;

// Each test drives the real data source and API service over the harness's loopback server, and
// reports counts what the logger passes to its error hook.
class VpnCallsTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        RemoteHarness::SetUp();
        Log::setOnError([this](const ErrorObject &, const auto &, const auto &, bool) { ++reports; });
        source =
            std::make_shared<VPNRemoteDataSource>(std::make_shared<VPNApiService>(client<VPNAppServerApiClient>()));
    }

    std::shared_ptr<VPNRemoteDataSource> source;
    int reports = 0;
};

TEST_F(VpnCallsTest, EachCallGoesOutAsDocumented)
{
    struct Case {
        const char *name;
        QString method;
        const char *path;
        // Takes the source as an argument, so the table needs no captures, and reduces the reply
        // to whether it succeeded.
        std::function<bool(VPNRemoteDataSource &)> call;
        QString query;
        QByteArray body; // empty: no body at all
    };
    // The three start rows pin which arguments reach the body. With automatic choice on, country 4
    // and server 9 are both left out; with it off, server 0 means no server and only country 4 is
    // sent, while server 9 goes along with the country. Bodies are compared as raw bytes, so key
    // order and spacing count too.
    const Case cases[] = {
        {"health check",
         QStringLiteral("GET"),
         "/system/status",
         [](VPNRemoteDataSource &s) {
             Json query = Json::object();
             query["platform"] = "linux";
             query["version"] = "1.0.0";
             return bool(runSync(s.fetchHealthcheck(query)));
         },
         QStringLiteral("platform=linux&version=1.0.0"),
         {}},
        {"session stop",
         QStringLiteral("POST"),
         "/network/stop",
         [](VPNRemoteDataSource &s) { return bool(runSync(s.setVpnDisconnect())); },
         {},
         {}},
        {"session start, automatic",
         QStringLiteral("POST"),
         "/network/start",
         [](VPNRemoteDataSource &s) { return bool(runSync(s.setVpnConfig(true, 4, 9))); },
         {},
         R"({"auto":true})"},
        {"session start, country",
         QStringLiteral("POST"),
         "/network/start",
         [](VPNRemoteDataSource &s) { return bool(runSync(s.setVpnConfig(false, 4, 0))); },
         {},
         R"({"country_id":4})"},
        {"session start, server",
         QStringLiteral("POST"),
         "/network/start",
         [](VPNRemoteDataSource &s) { return bool(runSync(s.setVpnConfig(false, 4, 9))); },
         {},
         R"({"country_id":4,"vpn_server_id":9})"},
        {"speed test",
         QStringLiteral("POST"),
         "/network/test_speed",
         [](VPNRemoteDataSource &s) { return bool(runSync(s.fetchServerSpeedtest(12))); },
         {},
         R"({"vpn_server_id":12})"},
        {"favourite added",
         QStringLiteral("POST"),
         "/favorites/servers",
         [](VPNRemoteDataSource &s) { return bool(runSync(s.setFavouritesServer(12, true))); },
         {},
         R"({"server_id":12})"},
        {"favourite removed",
         QStringLiteral("DELETE"),
         "/favorites/servers/12",
         [](VPNRemoteDataSource &s) { return bool(runSync(s.setFavouritesServer(12, false))); },
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps its log across rows, so a row is judged by how much the log grew, not
        // by its length.
        const qsizetype before = server.requests().size();
        // The route must be in place before the call; an empty object is enough of a reply for the
        // calls in this table to succeed.
        server.on(c.method, api(c.path), jsonReply("{}"));
        EXPECT_TRUE(c.call(*source));
        // One request per call, with no retry or extra lookup. A mismatch must stop the test here:
        // last() would give an earlier row's request, or have nothing to give in the first row.
        ASSERT_EQ(server.requests().size(), before + 1);
        const test::RecordedRequest sent = server.requests().last();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.path, api(c.path));
        EXPECT_EQ(sent.query, c.query);
        EXPECT_EQ(sent.body, c.body);
        if (c.body.isEmpty()) {
            // No body: no content type claims one, and the length says so.
            EXPECT_FALSE(sent.hasHeader("Content-Type")) << sent.header("Content-Type").toStdString();
            EXPECT_TRUE(!sent.hasHeader("Content-Length") || sent.header("Content-Length") == "0");
        } else {
            EXPECT_EQ(sent.header("Content-Type"), "application/json");
        }
        server.verify();
    }
    EXPECT_EQ(reports, 0);
}

TEST_F(VpnCallsTest, AFailedSpeedTestIsNotReportedOtherCallsAre)
{
    // Both routes fail with the same status and body, so only the call itself can explain a
    // different count.
    server.on(QStringLiteral("POST"), api("/network/test_speed"), jsonReply(R"({"_error":{"message":"M"}})", 500));
    server.on(QStringLiteral("POST"), api("/network/stop"), jsonReply(R"({"_error":{"message":"M"}})", 500));
    // The speed test goes first: the count is still 0 after it, so the 1 below can only come from
    // the stop call.
    EXPECT_FALSE(runSync(source->fetchServerSpeedtest(12)));
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(runSync(source->setVpnDisconnect()));
    EXPECT_EQ(reports, 1);
}

} // namespace
} // namespace orlix
