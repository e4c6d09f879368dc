#include "app/bootstrap/start_up.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/locale/locale_service.h"
#include "app/services/version_check/version_check_service.h"
#include "app/stores/catalog_store.h"
#include "app/stores/locale_store.h"
#include "app/stores/main_store.h"
#include "domain/repositories/auth_repository.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "shared/json/json.h"
#include "support/http/devbackend_process.h"
#include "support/http/http_fetch.h"
#include "support/run_sync.h"
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/app/process_locator_test.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QProcess>

namespace orlix {
namespace {

using namespace std::chrono_literals;

const QString kProgram = QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend");

// Keeps the order of the entries, so comparing the result with an expected list checks order and
// duplicates as well as the texts.
QStringList questions(const QList<FaqModel> &faq)
{
    QStringList texts;
    for (const FaqModel &entry : faq)
        texts << entry.question;
    return texts;
}

// The whole application package over the devbackend: what the rows made at
// registration load by themselves, and what the version check reads of the
// configuration.
class AppOverDevBackendTest : public test::ProcessLocatorTest {
protected:
    void addPlugins(platform::PluginRegistry &registry) override
    {
        registry.add<platform::EngineChannel>(std::make_shared<platform::SimulatedEngineHost>());
    }
    void SetUp() override
    {
        // The base class comes first here and last in TearDown(): the locator and the preferences
        // used below belong to the environment it prepares.
        ProcessLocatorTest::SetUp();
        address_ = test::startDevBackend(backend_, kProgram,
                                         {QStringLiteral("--user"), QStringLiteral("user@orlix.test"),
                                          QStringLiteral("--password"), QStringLiteral("secret-1")});
        // A fatal failure in SetUp() makes gtest skip the test body but still run TearDown(), so
        // TearDown() must also cope with a server that did not start.
        ASSERT_FALSE(address_.isEmpty());
        // Written before any test calls app::startUp(). The stored value ends in /api, while
        // address_ stays bare because the control paths lie outside /api.
        ASSERT_TRUE(KeyValueStore::load(KeyValueStore::defaultFilePath())
                        ->setString(QString::fromLatin1(PrefKeys::devOverrideUrl), address_ + QStringLiteral("/api")));
        // The fixture keeps its own pointer to the recorder, so a test can look at the error
        // dialogs afterwards.
        locator().registerSingleton<NavigationService>(navigation_);
        locator().registerSingleton<TextLookup>(std::make_shared<test::EnglishTexts>());
    }
    void TearDown() override
    {
        // The services and their network clients go while the application
        // object still exists, not among the static objects at exit.
        ServiceLocator::instance().reset();
        // Objects released with deleteLater() are only destroyed when their event is delivered. No
        // event loop runs here any more, so the events are delivered by hand, for every receiver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend_.kill();
        // kill() returns at once; the wait, five seconds at most, lets the process end before the
        // next test starts its own.
        backend_.waitForFinished(5000);
        ProcessLocatorTest::TearDown();
    }

    // How often the devbackend was asked for countries so far.
    qsizetype countryLoads()
    {
        // Sent through the fixture's own network manager. Asking does not change the result, since
        // only lines equal to "GET /api/nation" are counted.
        const test::Fetched reply = test::runSync(
            test::fetch(network_, QNetworkRequest(QUrl(address_ + QStringLiteral("/__control/requests")))));
        // With exceptions switched off, a malformed body gives a discarded value, which is not an
        // object, so the count is 0.
        const Json body = Json::parse(reply.body.toStdString(), nullptr, false);
        qsizetype count = 0;
        // Each comparison adds 0 or 1. is_string() has to come first, because get<std::string>()
        // throws on any other type.
        if (body.is_object() && body.contains("requests"))
            for (const Json &line : body["requests"])
                count += line.is_string() && line.get<std::string>() == "GET /api/nation";
        return count;
    }

    // Call it before app::startUp(), so that the first configuration request already gets the
    // scripted answer. The ASSERT inside returns from this helper only; the calling test goes on,
    // marked as failed.
    void scriptConfig(const Json &script)
    {
        QNetworkRequest request(QUrl(address_ + QStringLiteral("/__control/app_config")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const test::Fetched reply = test::runSync(test::fetch(network_, request, "POST", jsonText(script).toUtf8()));
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }

    std::shared_ptr<test::RecordingNavigation> navigation_ = std::make_shared<test::RecordingNavigation>();
    QProcess backend_;
    QString address_;
    QNetworkAccessManager network_;
};

TEST_F(AppOverDevBackendTest, TheCatalogueLoadsAtRegistrationAndTheFaqFollowsTheInterfaceLanguage)
{
    test::runSync(app::startUp());
    auto catalog = locator().get<CatalogService>();
    auto locale = locator().get<LocaleService>();
    auto store = locator().get<CatalogStore>();
    EXPECT_EQ(catalog, locator().get<CatalogService>());
    EXPECT_EQ(store, locator().get<CatalogStore>());

    // Countries paged to their total: six with servers, seven in all.
    ASSERT_TRUE(test::waitUntil(
        [&] { return catalog->vpnCountries().value().size() == 6 && catalog->allCountries().value().size() == 7; },
        10s));
    ASSERT_TRUE(test::waitUntil([&] { return !locale->isLoadingLocale().value(); }, 10s));
    ASSERT_TRUE(test::waitUntil([&] { return store->faqList().value().size() == 3; }, 10s));
    EXPECT_FALSE(catalog->policyContent().value().isEmpty());
    EXPECT_FALSE(catalog->agreementContent().value().isEmpty());

    // A change of language clears and reloads the list in that language; a
    // catalogue reload asked at the same time (a splash retry) adds nothing.
    test::runSync(locale->changeLocalization(LanguageFlags::German));
    auto again = catalog->init();
    test::runSync(std::move(again));
    // The old English list cannot satisfy this, nor can the cleared one. isEmpty() is tested first
    // because first() must not be called on an empty list.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return !store->faqList().value().isEmpty() && store->faqList().value().first().question.startsWith("Was");
        },
        10s))
        << questions(store->faqList().value()).join("|").toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !catalog->isLoadingFAQList().value(); }, 10s));
    // The whole list is compared: had the second reload appended its entries, there would be six
    // instead of three. The third question is expected in English even under German.
    EXPECT_EQ(questions(store->faqList().value()),
              (QStringList{"Was ist ein VPN?", "Wie verbinde ich mich?", "Which servers are free?"}));
    EXPECT_EQ(locator().get<LocaleStore>()->selectLocalization(), "de");
    // No dialog: nothing failed.
    EXPECT_TRUE(navigation_->errorDialogs.isEmpty());
}

// The main shell's first stay takes the catalogue the start-up loaded; a later
// stay (a new sign-in) loads it again.
TEST_F(AppOverDevBackendTest, TheMainStoreReloadsTheCatalogueOnlyForALaterStay)
{
    test::runSync(app::startUp());
    auto catalog = locator().get<CatalogService>();
    ASSERT_TRUE(test::waitUntil(
        [&] { return catalog->vpnCountries().value().size() == 6 && catalog->allCountries().value().size() == 7; },
        10s));
    // Signing in through the use case leaves MainStore out of it, so the init() calls below are
    // the first and second stay.
    const RemoteResult<bool> signedIn =
        test::runSync(RequestLoginUseCase(locator().get<AuthRepository>()).execute("user@orlix.test", "secret-1"), 10s);
    // The first operand asks whether the call succeeded, the second whether its answer was true.
    ASSERT_TRUE(signedIn && *signedIn);
    auto main = locator().get<MainStore>();
    EXPECT_EQ(countryLoads(), 2) << "both lists, once, at start-up";
    // The first stay adds no request, so the count remains 2; the second loads both lists again, 2
    // + 2 = 4.
    test::runSync(main->init(), 20s);
    EXPECT_EQ(countryLoads(), 2);
    test::runSync(main->init(), 20s);
    EXPECT_EQ(countryLoads(), 4);
}

TEST_F(AppOverDevBackendTest, TheVersionCheckReadsTheUpdateOfTheRemoteConfiguration)
{
    // Nested pairs that begin with a string become JSON objects, so this is {"standing":
    // {"status": 200, "body": {...}}}. The inner status is the HTTP code of the reply; "required"
    // inside the update is what the check must turn into forceUpdate.
    scriptConfig(Json{{"standing",
                       {{"status", 200},
                        {"body",
                         {{"update",
                           {{"status", "required"},
                            {"latest_version", "9.0.0"},
                            {"latest_build", 90},
                            {"store_url", "https://store.orlix.test/app"}}},
                          {"config_ttl_sec", 3600}}}}}});
    test::runSync(app::startUp());
    auto check = locator().get<VersionCheckService>();
    EXPECT_EQ(check, locator().get<VersionCheckService>());
    const VersionCheckData data = test::runSync(check->check());
    EXPECT_EQ(data.result, VersionCheckResult::forceUpdate);
    EXPECT_EQ(data.latestVersion, "9.0.0");
}

} // namespace
} // namespace orlix
