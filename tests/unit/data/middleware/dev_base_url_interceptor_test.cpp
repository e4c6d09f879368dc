// The developer's base address override on a real chain: where requests go,
// and which overrides are refused because they would carry the bearer token
// off this machine in the clear.
#include "data/client/http/http_client.h"
#include "data/dev/dev_config.h"
#include "data/middleware/dev_base_url_interceptor.h"
#include "data/preference/app_preferences.h"
#include "shared/di/service_locator.h"
#include "support/fake_keychain.h"
#include "support/http/http_fixture.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace orlix {
namespace {

using test::runSync;
using Reply = test::HttpFixture::Reply;

// Runs two servers whose routes differ in path as well as port: the built-in one answers under
// /api, the developer one under /dev/api. The server that counted a request therefore shows which
// base the interceptor chose.
class DevBaseUrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath(QStringLiteral("p.json"))),
                                                       std::make_shared<test::FakeKeychain>());
        // The interceptor is given only the locator and finds the developer configuration through
        // it. That configuration works on the same preferences object that override() writes to.
        locator.registerSingleton(std::make_shared<DevConfig>(preferences, Flavor::production));
        http = std::make_unique<HttpClient>(BaseOptions{builtIn.baseUrl() + QStringLiteral("/api"), {}, {}, {}, {}},
                                            &network, &time);
        http->addInterceptor(std::make_shared<DevBaseUrlInterceptor>(&locator));
        builtIn.on(QStringLiteral("GET"), QStringLiteral("/api/faq"), Reply::json(200, "{}"));
        developer.on(QStringLiteral("GET"), QStringLiteral("/dev/api/faq"), Reply::json(200, "{}"));
    }
    void TearDown() override { test::processEvents(); }

    // Stores address and port together, so leaving out the port also clears one stored by an
    // earlier call. A failed ASSERT here returns from this helper only, not from the test that
    // called it.
    void override(const QString &url, const QString &port = {})
    {
        ASSERT_TRUE(runSync(preferences->saveSpParam(QString::fromLatin1(PrefKeys::devOverrideUrl), url)));
        ASSERT_TRUE(runSync(preferences->saveSpParam(QString::fromLatin1(PrefKeys::devOverridePort), port)));
    }

    // Builds a new request for each call, so each one passes through the interceptor with whatever
    // override is stored by then.
    QCoro::Task<HttpResponse> faq()
    {
        return http->fetch(http->newRequest(QStringLiteral("GET"), QStringLiteral("/faq")));
    }

    QTemporaryDir dir;
    std::shared_ptr<AppPreferences> preferences;
    ServiceLocator locator;
    test::HttpFixture builtIn;
    test::HttpFixture developer;
    test::ManualTime time;
    QNetworkAccessManager network;
    // Declared last and so destroyed first: the client points to network and time, and its
    // interceptor points to locator.
    std::unique_ptr<HttpClient> http;
};

TEST_F(DevBaseUrlTest, StoredOverrideDecidesTheBaseFromTheNextRequestOn)
{
    runSync(faq());
    EXPECT_EQ(builtIn.requests().size(), 1);

    // The client is the one that just reached the built-in server, so the override has to take
    // effect without rebuilding it.
    override(developer.baseUrl() + QStringLiteral("/dev/api"));
    runSync(faq());
    EXPECT_EQ(developer.count(QStringLiteral("GET"), QStringLiteral("/dev/api/faq")), 1);

    // The port override applies to the stored address.
    override(QStringLiteral("http://127.0.0.1:1/dev/api"), QString::number(developer.port()));
    // The stored address names port 1, where the fixture has no server. The count can go from 1 to
    // 2 only if the separate port replaces it.
    runSync(faq());
    EXPECT_EQ(developer.count(QStringLiteral("GET"), QStringLiteral("/dev/api/faq")), 2);

    // An empty override turns it off again.
    override(QString());
    runSync(faq());
    // The built-in count goes from 1 to 2. This call of override() cleared the stored port as
    // well.
    EXPECT_EQ(builtIn.requests().size(), 2);
}

TEST_F(DevBaseUrlTest, WithoutDeveloperConfigurationTheBaseStays)
{
    // Empties the locator after the interceptor was built with it, so the lookup at request time
    // finds no configuration.
    locator.reset();
    runSync(faq());
    EXPECT_EQ(builtIn.requests().size(), 1);
}

TEST_F(DevBaseUrlTest, PlainHttpOffThisMachineIsRefusedBeforeAnythingIsSent)
{
    // Covers plain http to another host, a host name that merely begins like the loopback address,
    // a local host with the wrong scheme, and text that is no address at all.
    for (const char *url : {"http://example.invalid/api", "http://127.0.0.1.example.invalid/api", "ftp://127.0.0.1/api",
                            "not an address"}) {
        SCOPED_TRACE(url);
        override(QString::fromUtf8(url));
        try {
            runSync(faq());
            ADD_FAILURE() << "the request was sent";
        } catch (const HttpRequestError &e) {
            // The refusal reaches the caller as a request error of type unknown that carries its
            // cause, so callers need no separate catch for it.
            EXPECT_EQ(e.type(), HttpErrorType::unknown);
            EXPECT_TRUE(e.cause());
            EXPECT_EQ(e.message(),
                      QStringLiteral("the developer base address must use https, or http to this machine"));
        }
    }
    // Neither server saw a request: a refused override does not fall back to the built-in base
    // either.
    EXPECT_TRUE(builtIn.requests().isEmpty());
    EXPECT_TRUE(developer.requests().isEmpty());
}

TEST(DevBaseUrlInterceptor, AcceptsHttpsAnywhereAndHttpOnlyToThisMachine)
{
    struct Case {
        const char *base;
        bool accepted;
    };
    // The host decides, not how the text looks: digits before an @ are user information, so the
    // real host comes after it. The whole loopback range counts as this machine, while a private
    // network address does not. Even https needs a host.
    const Case cases[] = {
        {"https://api.example.com/api", true},
        {"https://203.0.113.7:8443/api", true},
        {"http://127.0.0.1:8080/api", true},
        {"http://127.0.0.2/api", true},
        {"http://localhost:8080/api", true},
        {"http://[::1]:8080/api", true},
        {"http://api.example.com/api", false},
        {"http://192.168.1.10:8080/api", false},
        {"http://localhost.example.com/api", false},
        {"http://127.0.0.1@example.com/api", false},
        {"ws://127.0.0.1/api", false},
        {"https:///api", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DevBaseUrlInterceptor::isAcceptableBase(QString::fromUtf8(c.base)), c.accepted) << c.base;
}

} // namespace
} // namespace orlix
