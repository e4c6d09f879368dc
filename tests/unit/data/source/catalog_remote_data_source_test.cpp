// Content pages against the loopback fixture: the page under "data" and every
// way a reply can fail to be one, each a RemoteException in the result.
#include "unit/data/source/remote_harness.h"

#include "data/repositories/catalog_repository_impl.h"
#include "data/source/remote/catalog/catalog_api_service.h"
#include "data/source/remote/catalog/catalog_remote_data_source.h"
#include "domain/use_cases/catalog/fetch_content_use_case.h"

namespace orlix {
namespace {

using test::api;
using test::failureKind;
using test::jsonReply;
using test::runSync;
using Reply = test::HttpFixture::Reply;

const QString kGet = QStringLiteral("GET");

// Keeps only the source; the service and its client stay alive through the pointer the source was
// given. Both the direct tests and the use case test at the end start from it.
class CatalogRemoteDataSourceTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        // Must run before the client is asked for, since the harness sets up what it is built
        // from.
        RemoteHarness::SetUp();
        source = std::make_shared<CatalogRemoteDataSource>(
            std::make_shared<CatalogApiService>(client<CatalogAppServerApiClient>()));
    }

    std::shared_ptr<CatalogRemoteDataSource> source;
};

TEST_F(CatalogRemoteDataSourceTest, PageIsReadFromData)
{
    // Language 2 comes before language 1 on purpose, so a reader that sorted the translations
    // would be noticed.
    server.on(kGet, api("/blog/terms"), jsonReply(R"({"data": {
        "id": 7, "date": "2024-03-01", "slug": "terms",
        "translations": [
            {"language_id": 2, "title": "Условия", "desc": "d", "text": "Текст", "logo": "https://example.invalid/l.png"},
            {"language_id": 1, "title": "Terms", "text": "Text"}
        ]}})"));
    const RemoteResult<AgreementModel> page = runSync(source->fetchContent(QStringLiteral("terms")));
    ASSERT_TRUE(page) << page.error().toString().toStdString();
    EXPECT_EQ(page->id, 7);
    EXPECT_EQ(page->slug, QStringLiteral("terms"));
    ASSERT_EQ(page->translations.size(), 2);
    // The translations keep the order of the reply. The outer parentheses are needed because the
    // macro would otherwise split the braced list at its commas.
    EXPECT_EQ(page->translations.at(0),
              (AgreementTranslationModel{2, QStringLiteral("Условия"), QStringLiteral("d"), QStringLiteral("Текст"),
                                         QStringLiteral("https://example.invalid/l.png")}));
    // The second translation leaves out both fields, and they read differently: a missing logo is
    // no value, a missing description is an empty text.
    EXPECT_EQ(page->translations.at(1).logo, std::nullopt);
    EXPECT_EQ(page->translations.at(1).desc, QString());
}

TEST_F(CatalogRemoteDataSourceTest, PageIdIsReadFromIdNotUnderscoreId)
{
    server.on(kGet, api("/blog/terms"), jsonReply(R"({"data": {"_id": 7, "slug": "terms"}})"));
    const RemoteResult<AgreementModel> page = runSync(source->fetchContent(QStringLiteral("terms")));
    ASSERT_TRUE(page);
    // "_id" is passed over like an unknown key. The page still succeeds, with its id at the
    // default of 0 and not 7.
    EXPECT_EQ(page->id, 0);
}

// One reply and the kind of failure it must give. The name ends up in the test's name, so it has
// to be unique and made of letters and digits.
struct BadContent {
    const char *name;
    Reply reply;
    RemoteExceptionKind kind;
};

// Prints the case by its name in failure messages; it has to stay in the same namespace as the
// type to be found.
void PrintTo(const BadContent &c, std::ostream *out)
{
    *out << c.name;
}

class UnreadableContentTest : public CatalogRemoteDataSourceTest, public ::testing::WithParamInterface<BadContent> {};

TEST_P(UnreadableContentTest, IsAFailureNeverAThrow)
{
    server.on(kGet, api("/blog/terms"), GetParam().reply);
    const RemoteResult<AgreementModel> page = runSync(source->fetchContent(QStringLiteral("terms")));
    // Parsing errors have to be caught on the way and put into the result. An exception that
    // escaped the call would fail the test before this line.
    EXPECT_EQ(failureKind(page), GetParam().kind);
}

// The first cases break the outer shape, the later ones a single field inside it. One bad field
// fails the whole page: the text "7" is not converted to an id, and a numeric logo is not dropped
// as if it were missing. The 404 has the server's own error object and so is serverDefined, not
// invalidResponse.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnreadableContentTest,
    ::testing::Values(
        BadContent{"NoData", jsonReply(R"({"id": 7})"), RemoteExceptionKind::invalidResponse},
        BadContent{"DataNull", jsonReply(R"({"data": null})"), RemoteExceptionKind::invalidResponse},
        BadContent{"DataAList", jsonReply(R"({"data": []})"), RemoteExceptionKind::invalidResponse},
        BadContent{"NullBody", jsonReply("null"), RemoteExceptionKind::invalidResponse},
        BadContent{"ListBody", jsonReply("[]"), RemoteExceptionKind::invalidResponse},
        BadContent{"TextBody", Reply::text(200, "terms"), RemoteExceptionKind::invalidResponse},
        BadContent{"IdAsText", jsonReply(R"({"data": {"id": "7"}})"), RemoteExceptionKind::invalidResponse},
        BadContent{"TranslationNotAnObject", jsonReply(R"({"data": {"translations": ["text"]}})"),
                   RemoteExceptionKind::invalidResponse},
        BadContent{"LogoNotAText", jsonReply(R"({"data": {"translations": [{"logo": 1}]}})"),
                   RemoteExceptionKind::invalidResponse},
        BadContent{"NotFound", jsonReply(R"({"_status":"ERR","_error":{"code":404,"message":"error.not_found"}})", 404),
                   RemoteExceptionKind::serverDefined}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogRemoteDataSourceTest, SlugCannotLeaveItsPathSegment)
{
    // In "../account?x" the slash becomes %2F and the question mark %3F, while the dots stay as
    // they are. The slug therefore remains one segment under /blog/ and starts no query. An empty
    // object under "data" is enough for a page to be read.
    server.on(kGet, api("/blog/..%2Faccount%3Fx"), jsonReply(R"({"data": {}})"));
    ASSERT_TRUE(runSync(source->fetchContent(QStringLiteral("../account?x"))));
    // Compares the path in its encoded form; once decoded, it would no longer show whether the
    // slash had been escaped.
    EXPECT_EQ(server.requests().first().path, api("/blog/..%2Faccount%3Fx"));
}

TEST_F(CatalogRemoteDataSourceTest, UseCaseGivesTheFirstTranslationsText)
{
    server.on(kGet, api("/blog/private-policy"), jsonReply(R"({"data": {"slug": "private-policy", "translations": [
        {"language_id": 2, "text": "Политика"}, {"language_id": 1, "text": "Policy"}]}})"));
    // The app language is English while the first translation has language 2, so the result shows
    // whether the choice goes by language or by position.
    ASSERT_TRUE(runSync(preferences->saveLocalization(QStringLiteral("en"))));
    // Runs the whole chain from use case through repository to source, with only the server
    // replaced by the fixture.
    FetchContentUseCase useCase(std::make_shared<CatalogRepositoryImpl>(source));
    const RemoteResult<QString> text = runSync(useCase.execute(QStringLiteral("private-policy")));
    ASSERT_TRUE(text);
    // Position decides: the first entry's text is returned although an entry with the text
    // "Policy" follows it.
    EXPECT_EQ(*text, QStringLiteral("Политика"));
}

} // namespace
} // namespace orlix
