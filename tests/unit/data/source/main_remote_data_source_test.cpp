// The country and FAQ pages and the stored interface language, against the
// loopback fixture.
#include "unit/data/source/remote_harness.h"

#include "data/source/remote/main/main_api_service.h"
#include "data/source/remote/main/main_remote_data_source.h"

namespace orlix {
namespace {

using test::api;
using test::failureKind;
using test::jsonReply;
using test::runSync;

const QString kGet = QStringLiteral("GET");

class MainRemoteDataSourceTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        // The base class goes first: client() builds on the preferences, API base and token
        // repository made there. The source gets the same preferences object as the client.
        RemoteHarness::SetUp();
        source = std::make_shared<MainRemoteDataSource>(
            std::make_shared<MainApiService>(client<MainAppServerApiClient>()), preferences);
    }

    std::shared_ptr<MainRemoteDataSource> source;
};

TEST_F(MainRemoteDataSourceTest, QueryMapGoesOutUnchangedAndInOrder)
{
    server.on(kGet, api("/nation"), jsonReply(R"({"_items":[]})"));
    Json query = Json::object();
    // The map mixes texts, a number and a null. The text "20000" and the number 2 both go out as
    // plain digits, and the null becomes a bare key without an equals sign.
    query["where"] = R"({"with_vpn":true})";
    query["sort"] = "name";
    query["max_results"] = "20000";
    query["page"] = 2;
    query["flag"] = nullptr;
    query["name"] = "c++ & co";
    ASSERT_TRUE(runSync(source->fetchVpnCountries(query)));
    ASSERT_EQ(server.requests().size(), 1);
    // Compared in encoded form, so order and escaping both count: keys keep the order of
    // insertion, a plus sign becomes %2B and a space %20.
    EXPECT_EQ(server.requests().first().query,
              QStringLiteral("where=%7B%22with_vpn%22%3Atrue%7D&sort=name&max_results=20000&page=2&flag"
                             "&name=c%2B%2B%20%26%20co"));
}

TEST_F(MainRemoteDataSourceTest, CountriesBecomeEntitiesInReplyOrderWithTheNumbersOfMeta)
{
    // The two entries use the name fallback from both sides. Japan has an empty name_en, so EN
    // takes the plain name; Germany has no name_ru, so RU takes it. The ids 4 and 1 descend, so
    // sorting by id would fail the checks by position.
    server.on(kGet, api("/nation"), jsonReply(R"({
        "_items": [
            {"_id": 4, "iso_name": "JP", "iso_name_3": "JPN", "name": "Japan", "name_en": "", "name_ru": "Япония",
             "with_vpn": true},
            {"_id": 1, "iso_name": "DE", "name": "Germany", "name_en": "Germany"}
        ],
        "_meta": {"page": 2}
    })"));
    const auto page = runSync(source->fetchVpnCountries(Json::object()));
    ASSERT_TRUE(page) << page.error().toString().toStdString();
    EXPECT_EQ(page->page, 2);
    EXPECT_EQ(page->maxResults, 0);
    EXPECT_EQ(page->total, 0);
    ASSERT_EQ(page->items.size(), 2);
    const ServerCountryModel &japan = page->items.at(0);
    EXPECT_EQ(japan.id, 4);
    EXPECT_EQ(japan.names, (QMap<QString, QString>{{"EN", "Japan"}, {"RU", "Япония"}}));
    EXPECT_EQ(japan.isoName3, QStringLiteral("JPN"));
    EXPECT_EQ(japan.flagPathIcon, QStringLiteral("JP"));
    EXPECT_TRUE(japan.withVpn);
    EXPECT_EQ(page->items.at(1).names, (QMap<QString, QString>{{"EN", "Germany"}, {"RU", "Germany"}}));
}

// A reply body and the page it should give. The numbers stand in the order maxResults, page,
// total, unlike the keys in the bodies: FullMeta has page 1, max_results 2 and total 9, and is
// listed as 2, 1, 9.
struct PageCase {
    const char *name;
    const char *body;
    qint64 maxResults, page, total;
    qsizetype items;
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages instead of
// the struct's raw bytes.
void PrintTo(const PageCase &c, std::ostream *out)
{
    *out << c.name;
}

class PageNumbersTest : public MainRemoteDataSourceTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageNumbersTest, MissingNumbersAreZero)
{
    const PageCase &c = GetParam();
    server.on(kGet, api("/faq"), jsonReply(c.body));
    const auto page = runSync(source->fetchFAQList(QStringLiteral("en"), Json::object()));
    ASSERT_TRUE(page) << page.error().toString().toStdString();
    EXPECT_EQ(page->maxResults, c.maxResults);
    EXPECT_EQ(page->page, c.page);
    EXPECT_EQ(page->total, c.total);
    // Counts the entries that arrived, whatever _meta says: FullMeta gives 3 items beside
    // max_results 2 and total 9.
    EXPECT_EQ(page->items.size(), c.items);
}

// Fractions are cut toward zero, so 2.9 reads as page 2 and -0.5 as total 0. A missing _items is
// an empty list, and a null _meta counts as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Replies, PageNumbersTest,
    ::testing::Values(PageCase{"NoMeta", R"({"_items":[{"_id":1}]})", 0, 0, 0, 1},
                      PageCase{"NullMeta", R"({"_items":[],"_meta":null})", 0, 0, 0, 0},
                      PageCase{"FullMeta", R"({"_items":[{},{},{}],"_meta":{"page":1,"max_results":2,"total":9}})", 2,
                               1, 9, 3},
                      PageCase{"NoItems", R"({"_meta":{"page":3,"max_results":10,"total":21}})", 10, 3, 21, 0},
                      PageCase{"FractionalMeta", R"({"_meta":{"page":2.9,"total":-0.5}})", 0, 2, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadPage {
    const char *name;
    const char *body;
};

void PrintTo(const BadPage &c, std::ostream *out)
{
    *out << c.name;
}

class UnreadablePageTest : public MainRemoteDataSourceTest, public ::testing::WithParamInterface<BadPage> {};

TEST_P(UnreadablePageTest, FailsAsInvalidResponse)
{
    server.on(kGet, api("/faq"), jsonReply(GetParam().body));
    const auto page = runSync(source->fetchFAQList(QStringLiteral("en"), Json::object()));
    EXPECT_EQ(failureKind(page), RemoteExceptionKind::invalidResponse);
}

// Absent fields are filled in, but a present field of another type fails the whole page, even text
// that looks like a number, such as "1". The body must be an object, so a bare list of readable
// entries fails too.
INSTANTIATE_TEST_SUITE_P(Replies, UnreadablePageTest,
                         ::testing::Values(BadPage{"ItemsNotAList", R"({"_items":{}})"},
                                           BadPage{"ItemNotAnObject", R"({"_items":[1]})"},
                                           BadPage{"TextInANumberField", R"({"_items":[{"priority":"1"}]})"},
                                           BadPage{"NumberInATextField", R"({"_items":[{"question":1}]})"},
                                           BadPage{"MetaCountNotANumber", R"({"_meta":{"page":"2"}})"},
                                           BadPage{"ListBody", R"([{"_id":1}])"}, BadPage{"TextBody", R"("faq")"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainRemoteDataSourceTest, FaqEntriesFallBackToThePlainTexts)
{
    // The fallback works per text and per language: question_ru is empty and answer_en is absent,
    // and both take the plain text.
    server.on(kGet, api("/faq"), jsonReply(R"({"_items": [
        {"_id": 1, "priority": 3, "question": "Q", "question_en": "Q en", "question_ru": "",
         "answer": "A", "answer_ru": "A ru"},
        {"_id": 2}
    ]})"));
    const auto page = runSync(source->fetchFAQList(QStringLiteral("en"), Json::object()));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->items.size(), 2);
    const FaqModel &entry = page->items.at(0);
    EXPECT_EQ(entry.priority, 3);
    EXPECT_EQ(entry.questionTranslations, (QMap<QString, QString>{{"EN", "Q en"}, {"RU", "Q"}}));
    EXPECT_EQ(entry.answerTranslations, (QMap<QString, QString>{{"EN", "A"}, {"RU", "A ru"}}));
    EXPECT_EQ(entry.question, QStringLiteral("Q"));
    // Both language keys exist even without texts, so a lookup finds an empty string and not a
    // missing key.
    const QMap<QString, QString> empty{{"EN", ""}, {"RU", ""}};
    EXPECT_EQ(page->items.at(1).questionTranslations, empty);
    EXPECT_EQ(page->items.at(1).answerTranslations, empty);
}

TEST_F(MainRemoteDataSourceTest, FaqLanguageHeaderIsTheStoredLanguage)
{
    // The call names a language, but the client's language interceptor sets
    // the header from the stored interface language on every request.
    ASSERT_TRUE(runSync(preferences->saveLocalization(QStringLiteral("ru"))));
    server.on(kGet, api("/faq"), jsonReply(R"({"_items":[]})"));
    Json query = Json::object();
    query["page"] = 1;
    query["max_results"] = 10;
    ASSERT_TRUE(runSync(source->fetchFAQList(QStringLiteral("en"), query)));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Accept-Language"), QByteArray("ru"));
    EXPECT_EQ(server.requests().first().query, QStringLiteral("page=1&max_results=10"));
}

TEST_F(MainRemoteDataSourceTest, ServerErrorsArriveAsTheFailure)
{
    // The status is 400 and the body carries an _error object, which together give a serverDefined
    // failure that keeps the code.
    server.on(kGet, api("/nation"),
              jsonReply(R"({"_status":"ERR","_error":{"code":400,"message":"error.bad_where"}})", 400));
    const auto page = runSync(source->fetchVpnCountries(Json::object()));
    EXPECT_EQ(failureKind(page), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(page.error().httpErrorCode(), 400);
}

TEST_F(MainRemoteDataSourceTest, QueryThatIsNotAMapFailsWithoutACall)
{
    // An array has no keys to build a query from. No route is registered, because the call must
    // fail before it reaches the server.
    const auto page = runSync(source->fetchVpnCountries(Json::array({"page"})));
    EXPECT_FALSE(page);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MainRemoteDataSourceTest, LanguageCodeIsEmptyUntilStored)
{
    // Each test has a new temporary folder, so nothing is stored yet; the answer is an empty
    // string, not an error.
    EXPECT_EQ(runSync(source->fetchLocalization()), QString());
    runSync(source->updateLocalization(QStringLiteral("ru")));
    EXPECT_EQ(runSync(source->fetchLocalization()), QStringLiteral("ru"));
    EXPECT_EQ(preferences->localization(), QStringLiteral("ru"));
}

} // namespace
} // namespace orlix
