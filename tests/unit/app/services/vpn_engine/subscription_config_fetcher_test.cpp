#include "app/services/vpn_engine/subscription_address_mask.h"
#include "app/services/vpn_engine/subscription_config_fetcher.h"
#include "engine_test_support.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/state_error.h"
#include "shared/exceptions/timeout_exception.h"
#include "support/http/tls_fixture.h"

#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::BusRecorder;
using test::ManualTime;
using test::Pending;
using test::SubscriptionServer;

const QString kSecret = QStringLiteral("tok3nS3cr3t");

template <typename E>
bool holds(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

class SubscriptionConfigFetcherTest : public ::testing::Test {
protected:
    ManualTime time;
    AppEventBus bus;
    BusRecorder recorder{bus};
    SubscriptionServer server;
    SubscriptionConfigFetcher fetcher{bus, time, time};

    Pending<QString> fetch(const QString &url)
    {
        Pending<QString> pending(fetcher.fetch(url));
        EXPECT_TRUE(test::waitUntil([&] { return pending.done(); }));
        return pending;
    }
};

TEST_F(SubscriptionConfigFetcherTest, AnsweredDownloadsGiveTheBodyOrAStateErrorAndAreTimed)
{
    server.answer(QStringLiteral("ok"), R"({"outbounds":[]})");
    server.answer(QStringLiteral("latin1"), "caf\xe9", QHttpServerResponder::StatusCode::Ok,
                  "text/plain; charset=ISO-8859-1");
    server.answer(QStringLiteral("gone"), "{}", QHttpServerResponder::StatusCode::NotFound);
    server.answer(QStringLiteral("broken"), "", QHttpServerResponder::StatusCode::InternalServerError);
    const struct {
        const char *path;
        std::optional<QString> body;
        QString error;
        int status;
        std::optional<QString> eventError;
    } cases[] = {
        {"ok", QStringLiteral(R"({"outbounds":[]})"), {}, 200, std::nullopt},
        {"latin1", QStringLiteral("caf\u00e9"), {}, 200, std::nullopt},
        {"gone", std::nullopt, QStringLiteral("Не удалось загрузить конфиг подписки: HTTP 404"), 404,
         QStringLiteral("http_error")},
        {"broken", std::nullopt, QStringLiteral("Не удалось загрузить конфиг подписки: HTTP 500"), 500,
         QStringLiteral("http_error")},
    };
    for (const auto &c : cases) {
        const int before = recorder.httpEvents().size();
        auto pending = fetch(server.url(QString::fromLatin1(c.path)) + QStringLiteral("?token=") + kSecret);
        ASSERT_TRUE(pending.done()) << c.path;
        if (c.body) {
            EXPECT_EQ(pending.value(), *c.body) << c.path;
        } else {
            EXPECT_EQ(pending.errorText(), c.error) << c.path;
            EXPECT_THROW(pending.value(), StateError) << c.path;
        }
        const auto events = recorder.httpEvents();
        ASSERT_EQ(events.size(), before + 1) << c.path;
        EXPECT_EQ(events.last().name, QStringLiteral("GET [vpn_config]"));
        EXPECT_EQ(events.last().status, c.status) << c.path;
        EXPECT_EQ(events.last().error, c.eventError) << c.path;
    }
}

TEST_F(SubscriptionConfigFetcherTest, FailuresNameTheirClassAndNeverShowTheCredential)
{
    const QString refused = QStringLiteral("http://127.0.0.1:%1/sub?token=%2").arg(test::closedPort()).arg(kSecret);
    test::TlsFixture untrusted; // a certificate no authority vouches for
    untrusted.on(QStringLiteral("GET"), QStringLiteral("/sub"), test::HttpFixture::Reply::json(200, "{}"));
    const struct {
        const char *name;
        QString url;
        bool (*isExpectedType)(std::exception_ptr);
        QString textStart;
        bool timed;
        std::optional<QString> eventError;
    } cases[] = {
        {"not an address", QStringLiteral("http://bad host/sub?token=") + kSecret, &holds<FormatError>,
         QStringLiteral("Некорректный subUrl: http://***"), false, std::nullopt},
        {"refused", refused, &holds<NetworkIoError>,
         QStringLiteral("The subscription download failed: ConnectionRefusedError"), true, QStringLiteral("network")},
        {"untrusted certificate", untrusted.baseUrl() + QStringLiteral("/sub?token=") + kSecret, &holds<TlsError>,
         QStringLiteral("The subscription download failed: SslHandshakeFailedError"), true, QStringLiteral("other")},
        {"not http", QStringLiteral("ftp://files.example/sub?token=") + kSecret, &holds<ArgumentError>,
         QStringLiteral("Unsupported subscription address: ftp://files.example/***"), true, QStringLiteral("other")},
        // Never requested: the user information would go out as credentials.
        {"user information", QStringLiteral("https://user:pw@127.0.0.1:1/sub?token=") + kSecret, &holds<ArgumentError>,
         QStringLiteral("Unsupported subscription address: https://127.0.0.1:1/***"), true, QStringLiteral("other")},
        {"an empty user before the host", QStringLiteral("https://@127.0.0.1:1/sub?token=") + kSecret,
         &holds<ArgumentError>, QStringLiteral("Unsupported subscription address: https://127.0.0.1:1/***"), true,
         QStringLiteral("other")},
    };
    for (const auto &c : cases) {
        const int before = recorder.httpEvents().size();
        auto pending = fetch(c.url);
        ASSERT_TRUE(pending.failed()) << c.name;
        EXPECT_TRUE(c.isExpectedType(pending.error())) << c.name;
        EXPECT_TRUE(pending.errorText().startsWith(c.textStart)) << c.name << ": " << pending.errorText().toStdString();
        EXPECT_FALSE(pending.errorText().contains(kSecret)) << c.name;
        const auto events = recorder.httpEvents();
        ASSERT_EQ(events.size(), before + (c.timed ? 1 : 0)) << c.name;
        if (c.timed) {
            EXPECT_FALSE(events.last().status) << c.name;
            EXPECT_EQ(events.last().error, c.eventError) << c.name;
        }
    }
}

TEST_F(SubscriptionConfigFetcherTest, NoAnswerWithinTwentySecondsIsATimeOut)
{
    Pending<QString> pending(fetcher.fetch(server.url(QStringLiteral("hang"))));
    ASSERT_TRUE(test::waitUntil([&] { return server.hits() == 1; }));
    time.advance(19'999ms);
    test::processEvents();
    EXPECT_FALSE(pending.done());
    time.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return pending.done(); }));
    EXPECT_THROW(pending.value(), TimeoutException);
    const auto events = recorder.httpEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first(),
              (HttpAppEvent{QStringLiteral("GET [vpn_config]"), 20'000, std::nullopt, QStringLiteral("timeout")}));
}

TEST_F(SubscriptionConfigFetcherTest, RedirectsAreFollowedFiveTimesAndNeverDownToHttp)
{
    test::HttpFixture plain;
    test::TlsFixture secure;
    const QSslConfiguration systemDefault = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(secure.trustingConfiguration());
    auto redirect = [](const QString &to) {
        return test::HttpFixture::Reply::text(302, {}).withHeader("Location", to.toUtf8());
    };
    plain.on(QStringLiteral("GET"), QStringLiteral("/final"), test::HttpFixture::Reply::json(200, R"({"ok":1})"));
    for (int hop = 1; hop <= 6; ++hop) {
        const QString next = hop == 1 ? QStringLiteral("/final") : QStringLiteral("/hop%1").arg(hop - 1);
        plain.on(QStringLiteral("GET"), QStringLiteral("/hop%1").arg(hop), redirect(next + "?token=" + kSecret));
    }
    secure.on(QStringLiteral("GET"), QStringLiteral("/down"), redirect(plain.baseUrl() + QStringLiteral("/final")));
    secure.on(QStringLiteral("GET"), QStringLiteral("/final"), test::HttpFixture::Reply::json(200, R"({"tls":1})"));
    secure.on(QStringLiteral("GET"), QStringLiteral("/across"), redirect(secure.baseUrl() + QStringLiteral("/final")));
    const struct {
        const char *name;
        QString url;
        std::optional<QString> body;
        QString errorStart;
    } cases[] = {
        {"one redirect", plain.baseUrl() + QStringLiteral("/hop1"), QStringLiteral(R"({"ok":1})"), {}},
        {"five redirects", plain.baseUrl() + QStringLiteral("/hop5"), QStringLiteral(R"({"ok":1})"), {}},
        {"six redirects", plain.baseUrl() + QStringLiteral("/hop6"), std::nullopt,
         QStringLiteral("The subscription download failed: TooManyRedirectsError")},
        {"https to https", secure.baseUrl() + QStringLiteral("/across"), QStringLiteral(R"({"tls":1})"), {}},
        {"https down to http", secure.baseUrl() + QStringLiteral("/down"), std::nullopt,
         QStringLiteral("The subscription download failed: InsecureRedirectError")},
    };
    for (const auto &c : cases) {
        auto pending = fetch(c.url + QStringLiteral("?token=") + kSecret);
        ASSERT_TRUE(pending.done()) << c.name;
        if (c.body) {
            EXPECT_EQ(pending.value(), *c.body) << c.name << ": " << pending.errorText().toStdString();
        } else {
            EXPECT_TRUE(pending.errorText().startsWith(c.errorStart))
                << c.name << ": " << pending.errorText().toStdString();
            EXPECT_FALSE(pending.errorText().contains(kSecret)) << c.name;
            EXPECT_FALSE(pending.errorText().contains(QStringLiteral("127.0.0.1"))) << c.name;
        }
    }
    QSslConfiguration::setDefaultConfiguration(systemDefault);
    EXPECT_EQ(plain.count(QStringLiteral("GET"), QStringLiteral("/final")), 2); // never reached from https
}

TEST_F(SubscriptionConfigFetcherTest, ABodyPastTheCapIsRefusedWhileItArrives)
{
    const QByteArray tooLarge(SubscriptionConfigFetcher::kMaxBodyBytes + 1, ' ');
    server.answer(QStringLiteral("large"), tooLarge);
    server.answer(QStringLiteral("atTheCap"), QByteArray(SubscriptionConfigFetcher::kMaxBodyBytes, ' '));
    const struct {
        const char *path;
        bool refused;
    } cases[] = {{"atTheCap", false}, {"large", true}, {"endless", true}};
    for (const auto &c : cases) {
        auto pending = fetch(server.url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(pending.done()) << c.path;
        EXPECT_EQ(pending.failed(), c.refused) << c.path;
        if (c.refused) {
            EXPECT_TRUE(holds<FormatError>(pending.error())) << c.path;
            EXPECT_EQ(pending.errorText(), QStringLiteral("The subscription configuration is larger than 4 MiB"));
        }
    }
}

TEST(SubscriptionAddressMask, ShowsOnlySchemeHostAndPort)
{
    const struct {
        const char *address;
        const char *shown;
    } cases[] = {
        {"https://sub.example.com/api/v1/client/subscribe?token=abc", "https://sub.example.com/***"},
        {"https://user:pass@sub.example.com:8443", "https://sub.example.com:8443/***"},
        {"https://sub.example.com/", "https://sub.example.com"},
        {"http://[::1]:9000/s/abc", "http://[::1]:9000/***"},
        {"https://bad host/abc", "https://***"},
        {"abc-secret-token", "***"},
        {"", "***"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(maskSubscriptionAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.shown)) << c.address;
}

} // namespace
} // namespace orlix
