// The sign-in, catalogue and content chains end to end against the devbackend
// program: use case, repository, data source, API service and the backend
// client as the wiring makes it, over real HTTP on 127.0.0.1.
#include "unit/data/source/remote_harness.h"

#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/catalog_repository_impl.h"
#include "data/repositories/locale_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/catalog/catalog_api_service.h"
#include "data/source/remote/catalog/catalog_remote_data_source.h"
#include "data/source/remote/main/main_api_service.h"
#include "data/source/remote/main/main_remote_data_source.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "domain/use_cases/catalog/fetch_content_use_case.h"
#include "domain/use_cases/main/main_use_cases.h"
#include "support/http/devbackend_process.h"

#include <QProcess>
#include <QRegularExpression>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::failureKind;
using test::runSync;

const QString kProgram = QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend");
const QString kUser = QStringLiteral("tester@orlixvpn.invalid");
const QString kPassword = QStringLiteral("test-only password");

// Gives a test a fresh backend and the three repositories, but does not sign in. A test therefore
// starts signed out and can check what a sign-in or a registration stores.
class DevBackendChainsTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        RemoteHarness::SetUp();
        const QString address = orlix::test::startDevBackend(
            backend, kProgram, {QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
        // A fatal failure here keeps the test body from running without a backend, and prints the
        // program's error output as the reason.
        ASSERT_FALSE(address.isEmpty()) << backend.readAllStandardError().toStdString();
        pointAt(address + QStringLiteral("/api"));

        auto authSource = std::make_shared<AuthRemoteDataSource>(
            std::make_shared<AuthApiService>(client<AuthAppServerApiClient>()), preferences);
        auth = std::make_shared<AuthRepositoryImpl>(authSource);
        main = std::make_shared<LocaleRepositoryImpl>(std::make_shared<MainRemoteDataSource>(
            std::make_shared<MainApiService>(client<MainAppServerApiClient>()), preferences));
        catalog = std::make_shared<CatalogRepositoryImpl>(std::make_shared<CatalogRemoteDataSource>(
            std::make_shared<CatalogApiService>(client<CatalogAppServerApiClient>())));
    }

    void TearDown() override
    {
        // The program holds nothing worth a clean exit, so it is killed; the wait lets it end
        // before the QProcess is destroyed.
        backend.kill();
        backend.waitForFinished(5000);
        RemoteHarness::TearDown();
    }

    // Hands the result back unchecked, because some tests expect a refusal and look at its error.
    RemoteResult<bool> login(const QString &name, const QString &password)
    {
        return runSync(RequestLoginUseCase(auth).execute(name, password), 10s);
    }

    QProcess backend;
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<MainRepository> main;
    std::shared_ptr<CatalogRepository> catalog;
};

TEST_F(DevBackendChainsTest, SignInKeepsTheTokenTheBackendHandedOut)
{
    // This answer is a plain bool and not a RemoteResult, so it is used without a dereference,
    // unlike the logout below.
    EXPECT_FALSE(runSync(FetchIsAuthUseCase(auth).execute()));
    const RemoteResult<bool> result = login(kUser, kPassword);
    // GoogleTest evaluates the streamed text only on failure, so error() is not read from a result
    // that holds a value.
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    EXPECT_TRUE(*result);
    // The anchors bind the whole text: exactly 64 lower-case hex digits. With $ in place of \z, a
    // trailing line break would pass as well.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\A[0-9a-f]{64}\z)")).match(storedToken()).hasMatch());
    EXPECT_TRUE(runSync(FetchIsAuthUseCase(auth).execute()));
    EXPECT_EQ(FetchUsernameUseCase(auth).execute(), kUser);

    EXPECT_TRUE(*runSync(RequestLogoutUseCase(auth).execute()));
    // Logging out must also change the local answer, not just succeed on the backend.
    EXPECT_FALSE(runSync(FetchIsAuthUseCase(auth).execute()));
}

TEST_F(DevBackendChainsTest, WrongPasswordIsRefusedAndStoresNothing)
{
    const RemoteResult<bool> result = login(kUser, QStringLiteral("not the password"));
    EXPECT_EQ(failureKind(result), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(result.error().httpErrorCode(), 401);
    // The details are optional, so this fatal check has to come before the message is read through
    // them.
    ASSERT_TRUE(result.error().serverError());
    // The message is a key and not a sentence for the user, so it is compared exactly.
    EXPECT_EQ(result.error().serverError()->message(), QStringLiteral("error.wrong_auth"));
    // A refused sign-in must leave neither a token nor a user name behind; otherwise a later start
    // could take the account for a known one.
    EXPECT_EQ(storedToken(), QString());
    EXPECT_EQ(FetchUsernameUseCase(auth).execute(), std::nullopt);
}

TEST_F(DevBackendChainsTest, RegisteredAccountCanSignInAndCannotRegisterTwice)
{
    const QString name = QStringLiteral("new@orlixvpn.invalid");
    const QString password = QStringLiteral("another secret");
    RequestRegistrationUseCase registration(auth);
    const RemoteResult<bool> registered = runSync(registration.execute(name, password, QStringLiteral("FRIEND1")), 10s);
    ASSERT_TRUE(registered) << registered.error().toString().toStdString();
    EXPECT_EQ(FetchUsernameUseCase(auth).execute(), name);
    // Registering keeps the user name but gives no token, so the account still has to sign in, as
    // the end of this test does.
    EXPECT_EQ(storedToken(), QString());

    const RemoteResult<bool> again = runSync(registration.execute(name, password, QString()), 10s);
    EXPECT_EQ(failureKind(again), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(again.error().httpErrorCode(), 422);
    ASSERT_TRUE(again.error().serverError());
    // The text joins the general error and the issue with a comma, so a change in how issues are
    // put together shows up here.
    EXPECT_EQ(again.error().serverError()->message(), QStringLiteral("error.validation, is not unique"));

    // Signs in after the refused second registration, which shows that the refusal left the first
    // account and its password usable.
    const RemoteResult<bool> signedIn = login(name, password);
    ASSERT_TRUE(signedIn);
    EXPECT_TRUE(*signedIn);
}

TEST_F(DevBackendChainsTest, PasswordResetIsAccepted)
{
    // Runs without a sign-in, as someone who forgot the password would.
    const RemoteResult<bool> result = runSync(ForgotPasswordUseCase(auth).execute(kUser), 10s);
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    EXPECT_TRUE(*result);
}

TEST_F(DevBackendChainsTest, CountriesWithServersComeSortedByName)
{
    // The catalogue's own query: "where" as JSON text, the page size as text.
    Json query = Json::object();
    query["where"] = R"({"with_vpn":true})";
    query["sort"] = "name";
    query["max_results"] = "20000";
    const auto page = runSync(FetchVpnCountriesUseCase(main).execute(query), 10s);
    ASSERT_TRUE(page) << page.error().toString().toStdString();
    EXPECT_EQ(page->page, 1);
    EXPECT_EQ(page->maxResults, 20000);
    // An equal count shows that the one page holds every match, so the list of names below is
    // complete.
    EXPECT_EQ(page->total, page->items.size());
    QStringList names;
    for (const ServerCountryModel &country : page->items) {
        EXPECT_TRUE(country.withVpn) << country.toString().toStdString();
        EXPECT_EQ(country.flagPathIcon, country.isoName);
        // The language keys are upper case; value() gives empty text for a missing key, which the
        // comparison of names would catch.
        names << country.names.value(QStringLiteral("EN"));
    }
    // The exact list checks the filter and the order together.
    EXPECT_EQ(names, (QStringList{"Estonia", "France", "Germany", "Japan", "Netherlands", "United States"}));

    // The same query without "where" also returns countries that have no servers, so its total
    // must be larger. This shows that the filter above really left some out.
    Json all = Json::object();
    all["sort"] = "name";
    all["max_results"] = "20000";
    const auto everything = runSync(FetchVpnCountriesUseCase(main).execute(all), 10s);
    ASSERT_TRUE(everything);
    EXPECT_GT(everything->total, page->total);
}

TEST_F(DevBackendChainsTest, FaqComesPageByPage)
{
    Json query = Json::object();
    query["page"] = 2;
    query["max_results"] = 2;
    const auto page = runSync(FetchFaqListUseCase(main).execute(QStringLiteral("en"), query), 10s);
    ASSERT_TRUE(page) << page.error().toString().toStdString();
    EXPECT_EQ(page->page, 2);
    EXPECT_EQ(page->maxResults, 2);
    EXPECT_EQ(page->total, 3);
    // With 3 entries in pages of 2, the second page holds 3 - 2 = 1.
    ASSERT_EQ(page->items.size(), 1);
    // The request names "en", yet the item's own question is compared with its RU entry; the
    // translations come along beside it in a map.
    EXPECT_EQ(page->items.first().questionTranslations.value(QStringLiteral("RU")), page->items.first().question);
}

TEST_F(DevBackendChainsTest, LegalPagesGiveTheirFirstText)
{
    FetchContentUseCase content(catalog);
    const RemoteResult<QString> terms = runSync(content.execute(QStringLiteral("terms")), 10s);
    ASSERT_TRUE(terms) << terms.error().toString().toStdString();
    // The use case returns bare text, so the page structure is already unpacked at this point.
    EXPECT_EQ(*terms, QStringLiteral("These are the terms of use of the demo backend."));
    const RemoteResult<QString> privacy = runSync(content.execute(QStringLiteral("private-policy")), 10s);
    ASSERT_TRUE(privacy);
    EXPECT_FALSE(privacy->isEmpty());

    // An unknown page has to arrive as an error with 404 and not as empty text, so a caller can
    // tell it from a page without content.
    const RemoteResult<QString> missing = runSync(content.execute(QStringLiteral("no-such-page")), 10s);
    EXPECT_EQ(failureKind(missing), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(missing.error().httpErrorCode(), 404);
}

} // namespace
} // namespace orlix
