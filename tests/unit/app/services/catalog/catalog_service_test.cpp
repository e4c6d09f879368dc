// The catalogue: FAQ paging and its language, overlapping reloads, country
// lists and the documents, over a backend held in memory.
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/app/services/catalog/scripted_catalog_backend.h"

#include "app/network_errors/network_request_handler.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/locale/locale_service.h"
#include "app/stores/catalog_store.h"
#include "support/run_sync.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QSet>

namespace orlix {
namespace {

using test::runSync;
using test::ScriptedCatalogBackend;

QStringList questions(const QList<FaqModel> &entries)
{
    QStringList out;
    for (const FaqModel &entry : entries)
        out << entry.question;
    return out;
}

// Builds the entries as the scripted backend words them, numbered from 1 across pages: "de" and 3
// give "de 1", "de 2", "de 3".
QStringList expectedQuestions(const QString &language, int count)
{
    QStringList out;
    for (int n = 1; n <= count; ++n)
        out << language + QLatin1Char(' ') + QString::number(n);
    return out;
}

class CatalogServiceTest : public ::testing::Test {
protected:
    CatalogServiceTest()
    {
        // With pages of 25, 30 entries make one full page and a second one of 5, enough to test
        // both appending and the end of a list.
        backend->setFaq(QStringLiteral("en"), 30);
        backend->setFaq(QStringLiteral("de"), 30);
        NetworkRequestHandler::Dependencies handler;
        handler.navigation = navigation;
        handler.texts = texts;
        requests = std::make_shared<NetworkRequestHandler>(std::move(handler));
        catalog = std::make_shared<CatalogService>(ScriptedCatalogBackend::useCases(backend), requests);
        // Shares the backend with the catalogue. The fixed English locale keeps the machine's own
        // language out of the results.
        locale =
            std::make_shared<LocaleService>(ScriptedCatalogBackend::useCases(backend), LocaleService::AfterChange{},
                                            [] { return QLocale(QLocale::English); });
    }

    QStringList faq() const { return questions(catalog->faqList().value()); }

    std::shared_ptr<ScriptedCatalogBackend> backend = std::make_shared<ScriptedCatalogBackend>();
    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    std::shared_ptr<test::EnglishTexts> texts = std::make_shared<test::EnglishTexts>();
    std::shared_ptr<NetworkRequestHandler> requests;
    std::shared_ptr<CatalogService> catalog;
    std::shared_ptr<LocaleService> locale;
};

TEST_F(CatalogServiceTest, AFirstPageBelowThePageSizeEndsThePaging)
{
    backend->setFaq(QStringLiteral("en"), 12);
    // Both flags are true before anything was asked, so a view shows loading rather than an empty
    // list.
    EXPECT_TRUE(catalog->isLoadingFAQList().value());
    EXPECT_TRUE(catalog->isMoreLoadingFAQList().value());

    runSync(catalog->fetchFAQList());

    EXPECT_EQ(faq(), expectedQuestions(QStringLiteral("en"), 12));
    EXPECT_FALSE(catalog->isMoreLoadingFAQList().value());
    EXPECT_FALSE(catalog->isLoadingFAQList().value());
    // The page to ask for next, not the last one loaded.
    EXPECT_EQ(catalog->page(), 2);
    EXPECT_EQ(backend->faqRequests, QStringList{QStringLiteral("en:1")});
}

TEST_F(CatalogServiceTest, PagesAppendInOrderUntilTheTotalIsBelowThePageSize)
{
    runSync(catalog->fetchFAQList());
    EXPECT_TRUE(catalog->isMoreLoadingFAQList().value()) << "a full first page reports a total of 30";
    runSync(catalog->fetchFAQList());
    // The second page brings entries 26 to 30, placed after the first 25.
    EXPECT_EQ(faq(), expectedQuestions(QStringLiteral("en"), 30));
    EXPECT_EQ(backend->faqRequests, (QStringList{QStringLiteral("en:1"), QStringLiteral("en:2")}));
}

TEST_F(CatalogServiceTest, AFailedPageChangesNothingAndShowsNothing)
{
    runSync(catalog->fetchFAQList());
    backend->failFaq = true;
    runSync(catalog->fetchFAQList());
    EXPECT_EQ(faq(), expectedQuestions(QStringLiteral("en"), 25));
    // The page number moves on only with a reply, so the next fetch asks for page 2 again and
    // leaves no gap.
    EXPECT_EQ(catalog->page(), 2);
    EXPECT_FALSE(catalog->isLoadingFAQList().value());
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
}

TEST_F(CatalogServiceTest, ALanguageChangeClearsTheListWhenItsFirstPageArrives)
{
    runSync(locale->init());
    // The language is already known, so making the store is enough to load the first page; the
    // test itself never calls fetchFAQList().
    CatalogStore store(catalog, locale);
    EXPECT_EQ(questions(store.faqList().value()), expectedQuestions(QStringLiteral("en"), 25));

    // Set before the language change, so that the German request stays open and the state between
    // request and reply can be checked.
    backend->holdFaq = true;
    runSync(locale->changeLocalization(LanguageFlags::German));
    // The language change has ended although its FAQ request is still held, so it does not wait
    // for the list. The check has to stop the test here, because the next line reads the front of
    // the queue.
    ASSERT_EQ(backend->heldFaq.size(), 1u);
    EXPECT_EQ(backend->heldFaq.front().language, QStringLiteral("de"));
    EXPECT_EQ(questions(store.faqList().value()), expectedQuestions(QStringLiteral("en"), 25))
        << "the old list stays until the new one arrives";
    EXPECT_TRUE(store.isLoadingFAQList());

    backend->answerAllFaq();
    EXPECT_EQ(questions(store.faqList().value()), expectedQuestions(QStringLiteral("de"), 25));
    EXPECT_FALSE(store.isLoadingFAQList());
}

// The start-up load, both stores' reactions and a later init all overlap.
// The list ends as the German pages, each entry once: the English reply that
// arrives after the reset is dropped, and the superseded reset never asks.
TEST_F(CatalogServiceTest, OverlappingLoadsNeverMixLanguagesOrRepeatEntries)
{
    backend->storedLanguage = QStringLiteral("de");
    backend->holdFaq = true;

    // The task starts running when it is made, so the English request is already held before the
    // stored German language is read.
    auto startUp = catalog->fetchFAQList(); // init's step: English, no reset
    runSync(locale->init());
    CatalogStore rootStore(catalog, locale);                           // reset to German
    CatalogStore locatorStore(catalog, locale);                        // reset to German again
    // The false asks for the next page rather than a reset, so this load has to continue the
    // German list and not start it again.
    auto later = catalog->fetchFAQList(catalog->faqLanguage(), false); // a later init's step

    // Loads run one at a time: one request is out, the rest wait their turn.
    while (!backend->heldFaq.empty()) {
        EXPECT_EQ(backend->heldFaq.size(), 1u);
        // Each answer lets the next waiting load send its request, so the loop ends only when no
        // load has anything left to ask.
        backend->answerFaq();
    }
    // Awaited only after the loop: while a reply is held, nothing would answer it and the wait
    // could not end.
    runSync(std::move(startUp));
    runSync(std::move(later));

    // The late English page adds nothing, the surviving reset brings 25 German entries and the
    // later load the other 5, which makes 30.
    EXPECT_EQ(backend->faqRequests,
              (QStringList{QStringLiteral("en:1"), QStringLiteral("de:1"), QStringLiteral("de:2")}));
    const QStringList list = faq();
    EXPECT_EQ(list, expectedQuestions(QStringLiteral("de"), 30));
    EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), list.size());
    EXPECT_FALSE(catalog->isLoadingFAQList().value());
    // Paging ends only on a total below the page size, which 30 is not.
    EXPECT_TRUE(catalog->isMoreLoadingFAQList().value());
}

TEST_F(CatalogServiceTest, InitLoadsDocumentsFaqAndBothCountryLists)
{
    runSync(catalog->init());
    EXPECT_EQ(catalog->policyContent().value(), QStringLiteral("text of private-policy"));
    EXPECT_EQ(catalog->agreementContent().value(), QStringLiteral("text of terms"));
    EXPECT_EQ(faq(), expectedQuestions(QStringLiteral("en"), 25));
    // Both lists load side by side, in no set order.
    QStringList queries = backend->countryQueries;
    queries.sort();
    // Sorting puts the query for all countries first, since "sort" comes before "where". The
    // filter is JSON text inside a JSON string, hence its escaped quotes.
    EXPECT_EQ(queries,
              (QStringList{QStringLiteral(R"({"sort":"name","max_results":"20000"})"),
                           QStringLiteral(R"({"where":"{\"with_vpn\":true}","sort":"name","max_results":"20000"})")}));
    EXPECT_EQ(catalog->vpnCountries().value().size(), 2);
    EXPECT_EQ(catalog->allCountries().value().size(), 2);

    // A second init replaces the countries and appends the next page.
    runSync(catalog->init());
    EXPECT_EQ(catalog->vpnCountries().value().size(), 2);
    EXPECT_EQ(catalog->allCountries().value().size(), 2);
    // The FAQ step of init does not reset: the first run gave 25 entries and this one adds the
    // last 5.
    EXPECT_EQ(faq(), expectedQuestions(QStringLiteral("en"), 30));

    // Failed country loads keep what is there.
    backend->failCountries = true;
    runSync(catalog->fetchAllCountries());
    EXPECT_EQ(catalog->allCountries().value().size(), 2);
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
}

// A load asked for while one runs joins it; a load that brought both country
// lists is not repeated unless asked for outright.
TEST_F(CatalogServiceTest, LoadsAskedWhileOneRunsJoinItAndAnEndedLoadIsRepeatedOnlyWhenAsked)
{
    // Holding the FAQ reply keeps the first init unfinished while the next two calls arrive.
    backend->holdFaq = true;
    auto first = catalog->init();
    auto joined = catalog->init();
    auto joinedUnlessLoaded = catalog->initUnlessLoaded();
    ASSERT_TRUE(test::waitUntil([&] { return !backend->heldFaq.empty(); }));
    // Released before the answer, so the loads in the table below are not held as well.
    backend->holdFaq = false;
    backend->answerAllFaq();
    runSync(std::move(first));
    runSync(std::move(joined));
    runSync(std::move(joinedUnlessLoaded));
    // One load for all three callers: two documents, one FAQ page and two country lists.
    EXPECT_EQ(backend->contentRequests.size(), 2);
    EXPECT_EQ(backend->faqRequests, QStringList{QStringLiteral("en:1")});
    EXPECT_EQ(backend->countryQueries.size(), 2);

    // The rows build on each other and their order matters. The counts are running totals: a load
    // adds two queries even when they fail, so the total starts at 2, goes to 4 and then 6 with
    // the failed load, reaches 8 when that load is made good, and stays there.
    const struct {
        const char *name;
        bool countriesFail;
        bool unlessLoaded;
        qsizetype countryQueriesAfter;
    } steps[] = {
        {"loaded: not again", false, true, 2},
        {"asked outright: again", false, false, 4},
        {"a load whose countries failed", true, false, 6},
        {"...does not count as loaded", false, true, 8},
        {"loaded again: not again", false, true, 8},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        backend->failCountries = step.countriesFail;
        runSync(step.unlessLoaded ? catalog->initUnlessLoaded() : catalog->init());
        EXPECT_EQ(backend->countryQueries.size(), step.countryQueriesAfter);
    }
    EXPECT_EQ(catalog->vpnCountries().value().size(), 2);
}

TEST_F(CatalogServiceTest, AfterALanguageResetInitAppendsThatLanguagesNextPage)
{
    // The upper-case code reaches the backend as "de", so the case of a language code does not
    // matter here.
    runSync(catalog->refreshFAQList(QStringLiteral("DE")));
    // Continues with page 2 in German instead of falling back to English or starting over.
    runSync(catalog->init());
    EXPECT_EQ(faq(), expectedQuestions(QStringLiteral("de"), 30));
    EXPECT_EQ(backend->faqRequests, (QStringList{QStringLiteral("de:1"), QStringLiteral("de:2")}));
}

TEST_F(CatalogServiceTest, OfflineBeforeTheFirstFrameShowsNoDialog)
{
    backend->failContent = true;
    // Makes EnglishTexts return no table, as before the first window, so there is no text to build
    // a dialog from.
    texts->viewUp = false;
    EXPECT_ANY_THROW(runSync(catalog->init())) << "without a view the failure cannot be presented";
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
    EXPECT_TRUE(catalog->policyContent().value().isEmpty());
    EXPECT_TRUE(catalog->agreementContent().value().isEmpty());

    // Once the window is up the failure shows its dialog, once.
    texts->viewUp = true;
    runSync(catalog->init());
    runSync(catalog->init());
    // Both runs fail, but the first dialog is never closed, and RecordingNavigation records no
    // second one while a dialog is up.
    EXPECT_EQ(navigation->errorDialogs.size(), 1);
    EXPECT_TRUE(catalog->policyContent().value().isEmpty());
}

TEST_F(CatalogServiceTest, TheStoreMirrorsTheServiceAndDescribesItself)
{
    CatalogStore store(catalog, locale); // the language is not known yet: no reload
    EXPECT_TRUE(backend->faqRequests.isEmpty());
    runSync(catalog->init());
    EXPECT_EQ(store.policyContent(), QStringLiteral("text of private-policy"));
    EXPECT_EQ(store.agreementContent(), QStringLiteral("text of terms"));
    EXPECT_EQ(store.vpnCountries().value(), catalog->vpnCountries().value());
    EXPECT_EQ(store.allCountries().value(), catalog->allCountries().value());
    EXPECT_TRUE(store.isMoreLoadingFAQList());
    // Pins the exact layout, with a comma and a line break between fields; lists appear as their
    // size, here the 25 entries of the first page.
    EXPECT_TRUE(store.toString().contains(QStringLiteral("faqList: 25 entries,\nvpnCountries: 2 entries")));
}

} // namespace
} // namespace orlix
