// The sign-in chain against the loopback fixture: what each sign-in reply
// leaves in the store, the bodies that go out, the shared sign-in check and
// the plain preferences.
#include "unit/data/source/remote_harness.h"

#include "data/repositories/auth_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "shared/async/shared_future.h"

#include <QFile>

namespace orlix {
namespace {

using test::api;
using test::failureKind;
using test::jsonReply;
using test::runSync;
using Reply = test::HttpFixture::Reply;

const QString kPost = QStringLiteral("POST");
// The earlier and the new account differ in both token and name, so a test can tell from the
// stored value whose sign-in it is looking at.
const QString kEarlierToken = QStringLiteral("earlier-account-token");
const QString kEarlierName = QStringLiteral("earlier@orlixvpn.invalid");
const QString kName = QStringLiteral("user@orlixvpn.invalid");
const QString kPassword = QStringLiteral("pa55word");

// A body that is not JSON makes the parser throw, which fails the test that asked for it.
Json bodyOf(const test::RecordedRequest &request)
{
    return Json::parse(request.body.toStdString());
}

// Adds the sign-in service and source to the harness. The source writes to the same preferences
// the tests read, so they can check the store without going through the source.
class AuthRemoteDataSourceTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        // Has to come first: the client and the preferences used below are set up by the harness.
        RemoteHarness::SetUp();
        service = std::make_shared<AuthApiService>(client<AuthAppServerApiClient>());
        source = std::make_shared<AuthRemoteDataSource>(service, preferences);
    }

    // A device on which another account signed in before, with the legacy
    // plain password of an old version still around.
    void signInEarlierAccount()
    {
        ASSERT_TRUE(runSync(preferences->saveAccessToken(kEarlierToken)));
        ASSERT_TRUE(runSync(preferences->saveUsername(kEarlierName)));
        // Goes straight into the store under the legacy key. Later checks use its presence to see
        // whether an operation cleared the old password.
        ASSERT_TRUE(store->setString(QString::fromLatin1(PrefKeys::password), QStringLiteral("legacy")));
    }

    // Reads the raw bytes on disk instead of asking the store for a key, so a secret is found
    // whatever key it was saved under. A file that can't be opened reads as empty.
    QByteArray storedFile() const
    {
        QFile file(store->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::shared_ptr<AuthApiService> service;
    std::shared_ptr<AuthRemoteDataSource> source;
};

// ---- Sign-in ---------------------------------------------------------------

struct LoginCase {
    const char *name;
    Reply reply;
    std::optional<bool> approved; // nothing: the sign-in fails with `kind`
    // Cases that set `approved` leave this at its default, and the test does not look at it for
    // them.
    RemoteExceptionKind kind = RemoteExceptionKind::unknown;
};

void PrintTo(const LoginCase &c, std::ostream *out)
{
    *out << c.name;
}

class LoginReplyTest : public AuthRemoteDataSourceTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginReplyTest, OnlyAnApprovedReplyWithATokenIsStored)
{
    const LoginCase &c = GetParam();
    // With another account already stored, "nothing was stored" means its token and name are still
    // there, which is a stricter check than finding the store empty.
    signInEarlierAccount();
    server.on(kPost, api("/auth/login"), c.reply);

    const RemoteResult<bool> result = runSync(source->login(kName, kPassword));

    // Both a failure and a refusal turn into false. For example, NotApproved holds false and
    // WrongPassword holds nothing, and in both cases the earlier account must stay.
    const bool storesSignIn = c.approved.value_or(false);
    // Asks whether a value is present, not whether it is true: NotApproved comes this way too and
    // expects a successful result that holds false.
    if (c.approved) {
        ASSERT_TRUE(result) << result.error().toString().toStdString();
        EXPECT_EQ(*result, *c.approved);
    } else {
        EXPECT_EQ(failureKind(result), c.kind);
    }
    EXPECT_EQ(storedToken(), storesSignIn ? QStringLiteral("fresh-token") : kEarlierToken);
    EXPECT_EQ(preferences->username(), storesSignIn ? kName : kEarlierName);
    // The legacy password goes exactly when a new sign-in is stored; a failed or refused one
    // leaves it in place.
    EXPECT_EQ(store->contains(QString::fromLatin1(PrefKeys::password)), !storesSignIn);
    // Some replies carry a refresh value, and it must not reach the file even when the sign-in
    // itself is stored.
    EXPECT_FALSE(storedFile().contains("refresh-secret"));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LoginReplyTest,
    ::testing::Values(
        LoginCase{"Approved", jsonReply(R"({"token":"fresh-token","approved":true,"refresh":"refresh-secret"})"), true},
        LoginCase{"ApprovedLeftOut", jsonReply(R"({"token":"fresh-token","refresh":"refresh-secret"})"), true},
        LoginCase{"ApprovedNull", jsonReply(R"({"token":"fresh-token","approved":null})"), true},
        LoginCase{"NotApproved", jsonReply(R"({"token":"fresh-token","approved":false})"), false},
        LoginCase{"NullBody", jsonReply("null"), std::nullopt, RemoteExceptionKind::invalidResponse},
        LoginCase{"EmptyBody", jsonReply(""), std::nullopt, RemoteExceptionKind::invalidResponse},
        LoginCase{"NoContent", Reply::text(204, {}), std::nullopt, RemoteExceptionKind::invalidResponse},
        LoginCase{"ListBody", jsonReply(R"([{"token":"fresh-token"}])"), std::nullopt,
                  RemoteExceptionKind::invalidResponse},
        LoginCase{"TextBody", Reply::text(200, "fresh-token"), std::nullopt, RemoteExceptionKind::invalidResponse},
        LoginCase{"ApprovedWithoutToken", jsonReply(R"({"approved":true})"), std::nullopt,
                  RemoteExceptionKind::invalidResponse},
        LoginCase{"EmptyToken", jsonReply(R"({"token":""})"), std::nullopt, RemoteExceptionKind::invalidResponse},
        LoginCase{"TokenNotAText", jsonReply(R"({"token":12345})"), std::nullopt, RemoteExceptionKind::invalidResponse},
        LoginCase{"TokenEndingAHeaderLine", jsonReply(R"({"token":"fresh\r\nX-Injected: 1"})"), std::nullopt,
                  RemoteExceptionKind::invalidResponse},
        LoginCase{"TokenWithALineFeed", jsonReply(R"({"token":"fresh\n"})"), std::nullopt,
                  RemoteExceptionKind::invalidResponse},
        LoginCase{"TokenWithAControlCharacter", jsonReply(R"({"token":"fresh\u0001"})"), std::nullopt,
                  RemoteExceptionKind::invalidResponse},
        LoginCase{"ApprovedNotAFlag", jsonReply(R"({"token":"fresh-token","approved":"yes"})"), std::nullopt,
                  RemoteExceptionKind::invalidResponse},
        LoginCase{"WrongPassword",
                  jsonReply(R"({"_status":"ERR","_error":{"code":401,"message":"error.wrong_auth"}})", 401),
                  std::nullopt, RemoteExceptionKind::serverDefined}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AuthRemoteDataSourceTest, SignInSendsTheCredentialsInOrder)
{
    server.on(kPost, api("/auth/login"), jsonReply(R"({"token":"fresh-token"})"));
    ASSERT_TRUE(runSync(source->login(kName, kPassword)));
    // Exactly one request: the sign-in is neither repeated nor followed by another call.
    ASSERT_EQ(server.requests().size(), 1);
    // Comparing the dumped text also checks the order of the keys. "username" before "password" is
    // not alphabetical, so this holds only while Json keeps keys in the order they were written.
    EXPECT_EQ(bodyOf(server.requests().first()).dump(),
              R"({"username":"user@orlixvpn.invalid","password":"pa55word"})");
}

// The backend issued the token; only the keychain to keep its key is missing:
// the sign-in holds for this run, and nothing of it is stored.
TEST_F(AuthRemoteDataSourceTest, SignInWithoutAKeychainHoldsForThisRunOnly)
{
    // Set after SetUp has finished, so the harness is built with a working keychain and only the
    // writes from here on fail.
    keychain->failWrites = true;
    server.on(kPost, api("/auth/login"), jsonReply(R"({"token":"fresh-token"})"));
    const RemoteResult<bool> result = runSync(source->login(kName, kPassword));
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_TRUE(preferences->signInKeptForThisRunOnly());
    // Asked of the same preferences object that took the sign-in, which still has the token for
    // this run.
    EXPECT_EQ(runSync(preferences->_readAuthString()), QStringLiteral("fresh-token"));
}

// ---- Registration and password reset ---------------------------------------

TEST_F(AuthRemoteDataSourceTest, RegistrationSendsTheInvitationOnlyWhenThereIsOne)
{
    // One registered reply answers both registrations below.
    server.on(kPost, api("/account"), jsonReply(R"({"_status":"OK","_id":9})", 201));
    // An empty invitation leaves the key out of the body altogether; it is not sent as an empty
    // text.
    ASSERT_TRUE(runSync(source->registration(kName, kPassword, QString())));
    ASSERT_TRUE(runSync(source->registration(kName, kPassword, QStringLiteral("FRIEND1"))));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(bodyOf(server.requests().at(0)).dump(), R"({"username":"user@orlixvpn.invalid","password":"pa55word"})");
    EXPECT_EQ(bodyOf(server.requests().at(1)).dump(),
              R"({"username":"user@orlixvpn.invalid","password":"pa55word","invite_link":"FRIEND1"})");
}

TEST_F(AuthRemoteDataSourceTest, RegistrationKeepsTheNameButNoToken)
{
    signInEarlierAccount();
    // The reply is not read at all: a plain text is as good as JSON.
    server.on(kPost, api("/account"), Reply::text(201, "created"));
    const RemoteResult<bool> result = runSync(source->registration(kName, kPassword, QString()));
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(preferences->username(), kName);
    // Registering is not signing in: the name changes to the new one while the token of the
    // earlier account stays untouched.
    EXPECT_EQ(storedToken(), kEarlierToken);
    // A successful registration clears the legacy password just as a stored sign-in does.
    EXPECT_FALSE(store->contains(QString::fromLatin1(PrefKeys::password)));
}

TEST_F(AuthRemoteDataSourceTest, RefusedRegistrationStoresNothing)
{
    signInEarlierAccount();
    server.on(
        kPost, api("/account"),
        jsonReply(
            R"({"_status":"ERR","_issues":{"username":"is not unique"},"_error":{"code":422,"message":"error.validation"}})",
            422));
    const RemoteResult<bool> result = runSync(source->registration(kName, kPassword, QString()));
    EXPECT_EQ(failureKind(result), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(result.error().httpErrorCode(), 422);
    // The name is saved only after the server has accepted the registration, so a refusal leaves
    // the earlier one.
    EXPECT_EQ(preferences->username(), kEarlierName);
    EXPECT_TRUE(store->contains(QString::fromLatin1(PrefKeys::password)));
}

TEST_F(AuthRemoteDataSourceTest, PasswordResetSendsTheNameAndStoresNothing)
{
    server.on(kPost, api("/auth/reset_password"), jsonReply(R"({"_status":"OK"})"));
    const RemoteResult<bool> result = runSync(source->forgetPassword(kName));
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(bodyOf(server.requests().first()).dump(), R"({"username":"user@orlixvpn.invalid"})");
    // No account was signed in before, so a name saved by the reset would show up here.
    EXPECT_EQ(preferences->username(), std::nullopt);
}

// ---- The shared sign-in check ----------------------------------------------

// Counts the token reads and holds each one until the test lets it finish.
class GatedAuthSource final : public AuthRemoteDataSource {
public:
    using AuthRemoteDataSource::AuthRemoteDataSource;

    // Goes up for failed reads too, since it is raised before the failure is thrown.
    int reads = 0;
    // Can be given a value once. A test that needs another round assigns a new promise.
    SharedPromise<QString> gate;
    bool failRead = false;

protected:
    // Stands in for the token read that fetchIsAuth makes, so the sharing logic under test is
    // still that of the base class.
    QCoro::Task<QString> readAccessToken() override
    {
        ++reads;
        // Taken before the coroutine suspends, so a read that is already waiting stays tied to its
        // own gate even if the test replaces the member.
        const SharedFuture<QString> pending = gate.future();
        // Thrown inside the coroutine, so it reaches whoever awaits the task and not the code that
        // merely called this method.
        if (failRead)
            throw KeychainUnavailableError(QStringLiteral("locked"));
        co_return co_await pending;
    }
};

TEST_F(AuthRemoteDataSourceTest, OverlappingChecksShareOneReadAndTheNextReadsAgain)
{
    GatedAuthSource gated(service, preferences);
    // Both checks start before the gate has a value, so the second finds the first still waiting
    // and has to join it.
    QCoro::Task<bool> first = gated.fetchIsAuth();
    QCoro::Task<bool> second = gated.fetchIsAuth();
    EXPECT_EQ(gated.reads, 1);
    // One value lets both checks finish, as both wait on the same read.
    gated.gate.setValue(QStringLiteral("token"));
    EXPECT_TRUE(runSync(std::move(first)));
    EXPECT_TRUE(runSync(std::move(second)));

    // The old promise already has its value, so a new one is needed to give the next read a
    // different answer. The empty token makes that check false, which a remembered result from the
    // first round would not.
    gated.gate = SharedPromise<QString>();
    gated.gate.setValue(QString());
    EXPECT_FALSE(runSync(gated.fetchIsAuth()));
    EXPECT_EQ(gated.reads, 2);
}

TEST_F(AuthRemoteDataSourceTest, AnUnreadableTokenCountsAsSignedOutAndIsReadAgainNextTime)
{
    GatedAuthSource gated(service, preferences);
    gated.failRead = true;
    // The keychain error does not come out of the check; it is turned into false.
    EXPECT_FALSE(runSync(gated.fetchIsAuth()));
    gated.failRead = false;
    gated.gate.setValue(QStringLiteral("token"));
    EXPECT_TRUE(runSync(gated.fetchIsAuth()));
    // One read that failed and one that succeeded: the failed answer was not kept for the second
    // check.
    EXPECT_EQ(gated.reads, 2);
}

TEST_F(AuthRemoteDataSourceTest, SignInCheckFollowsTheStoredToken)
{
    EXPECT_FALSE(runSync(source->fetchIsAuth()));
    ASSERT_TRUE(runSync(preferences->saveAccessToken(QStringLiteral("token"))));
    // The earlier false is not remembered; the token saved in between is seen by the next check.
    EXPECT_TRUE(runSync(source->fetchIsAuth()));
}

// ---- Local members -----------------------------------------------------------

TEST_F(AuthRemoteDataSourceTest, UserNameIsOnlyGivenWhenNotEmpty)
{
    EXPECT_EQ(source->fetchUsername(), std::nullopt);
    // An empty name is really stored here, so the next line covers a case other than the missing
    // key: both must read as no name.
    ASSERT_TRUE(runSync(preferences->saveUsername(QString())));
    EXPECT_EQ(source->fetchUsername(), std::nullopt);
    ASSERT_TRUE(runSync(preferences->saveUsername(kName)));
    EXPECT_EQ(source->fetchUsername(), kName);
}

TEST_F(AuthRemoteDataSourceTest, TextPreferencesReadEmptyUntilStored)
{
    const QString key = QStringLiteral("vpn_last_connect_ip");
    // A key that was never stored gives an empty text rather than a failure.
    EXPECT_EQ(runSync(source->fetchSpParam(key)), QString());
    EXPECT_TRUE(runSync(source->saveSpParam(key, QStringLiteral("203.0.113.7"))));
    EXPECT_EQ(runSync(source->fetchSpParam(key)), QStringLiteral("203.0.113.7"));
}

TEST_F(AuthRemoteDataSourceTest, SignOutWipesTheTokenAndKeepsTheName)
{
    signInEarlierAccount();
    // Built over the same source, so the logout acts on the very preferences the test filled and
    // reads.
    AuthRepositoryImpl repository(source);
    const RemoteResult<bool> result = runSync(repository.requestLogout());
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(storedToken(), QString());
    EXPECT_EQ(preferences->username(), kEarlierName);
    // Signing out is purely local: no request goes to the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace orlix
