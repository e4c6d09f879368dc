// The bearer token, the language header and the token refresh through the
// real chain of the backend clients, against the loopback fixture.
#include "backend_harness.h"

#include <QLocale>

#include <algorithm>

#include <vector>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::api;
using test::BackendHarness;
using test::kGet;
using test::kPost;
using test::RecordedRequest;
using test::runSync;
using Reply = test::HttpFixture::Reply;

const QString kRefresh = api("/auth/refresh");

// Gives each test a user client and routes whose answer depends only on the bearer token. A test
// stores a token, sets the replies, runs its calls to the end and then checks three things: what
// reached the caller, what the server recorded and which token is stored now.
class TokenRefreshTest : public BackendHarness {
protected:
    void SetUp() override
    {
        BackendHarness::SetUp();
        client = make<UserAppServerApiClient>();
    }

    // The backend of a route: 200 for the tokens it accepts, 401 for any other.
    void acceptOnly(const char *path, QStringList tokens)
    {
        // The handler runs long after this call has returned, so it holds its own copy of the
        // list; a reference would dangle. An empty list accepts nothing, and every request then
        // gets the 401.
        server.on(kGet, api(path), [tokens](const RecordedRequest &request) {
            for (const QString &token : tokens) {
                // The whole header value must match, so a request without a token is refused like
                // one with the wrong token.
                if (request.header("Authorization") == "Bearer " + token.toUtf8())
                    return Reply::json(200, R"({"ok":true})");
            }
            return Reply::json(401, R"({"_error":{"code":401,"message":"token expired"}})");
        });
    }

    QCoro::Task<Json> get(const char *path, RestRequest args = {})
    {
        // No coroutine of its own: it hands on the client's task. QCoro tasks start as soon as
        // they are created, so the call is already under way when get returns, even if nobody
        // awaits it yet.
        return client->requestJson(RestMethod::get, QString::fromUtf8(path), std::move(args));
    }

    // Matches on the path alone, whatever the method, and keeps the order of the server's list. A
    // call repeated after a refresh therefore gives two entries, such as "Bearer old" and then
    // "Bearer new".
    QList<QByteArray> authorizationsTo(const QString &path) const
    {
        QList<QByteArray> seen;
        for (const RecordedRequest &request : server.requests()) {
            if (request.path == path)
                seen << request.header("Authorization");
        }
        return seen;
    }

    std::shared_ptr<UserAppServerApiClient> client;
};

// Awaits the calls one after another, yet they overlap, since each was started when it was
// created. The vector is taken by value so that the tasks live in the coroutine's own frame while
// it is suspended. Results keep the order of the calls; the first call that throws ends the wait.
QCoro::Task<QList<Json>> all(std::vector<QCoro::Task<Json>> calls)
{
    QList<Json> results;
    for (auto &call : calls)
        results << co_await std::move(call);
    co_return results;
}

// Seven requests are expected: three GETs with "old", one exchange, and three repeats with "new".
// An exchange for each 401 would show up as a count above 1.
TEST_F(TokenRefreshTest, ConcurrentUnauthorisedCallsShareOneExchangeAndEachIsRepeated)
{
    storeToken(QStringLiteral("old"));
    for (const char *path : {"/account", "/account/sessions", "/plans"})
        acceptOnly(path, {QStringLiteral("new")});
    // Held back, so that every 401 arrives while the exchange is running.
    server.on(kPost, kRefresh, Reply::json(200, R"({"token":"new"})").after(50ms));

    std::vector<QCoro::Task<Json>> calls;
    // Each call starts on being pushed, so all three carry "old" before any of them can learn of a
    // new token.
    calls.push_back(get("/account"));
    calls.push_back(get("/account/sessions"));
    calls.push_back(get("/plans"));
    const QList<Json> results = runSync(all(std::move(calls)));

    for (const Json &result : results)
        EXPECT_EQ(result, Json::parse(R"({"ok":true})"));
    EXPECT_EQ(server.count(kPost, kRefresh), 1);
    // The loop below would pass without checking anything if no request had been recorded.
    ASSERT_FALSE(server.requests().isEmpty());
    for (const RecordedRequest &request : server.requests()) {
        if (request.path == kRefresh) {
            // With exceptions switched off, a body that is not JSON parses to a discarded value
            // and fails the comparison instead of throwing out of the test.
            EXPECT_EQ(Json::parse(request.body.toStdString(), nullptr, false), Json::parse(R"({"token":"old"})"));
        }
    }
    for (const char *path : {"/account", "/account/sessions", "/plans"}) {
        SCOPED_TRACE(path);
        // Comparing the whole list fixes the order and the number of attempts as well: one
        // refused, one repeated, no third.
        EXPECT_EQ(authorizationsTo(api(path)), QList<QByteArray>({"Bearer old", "Bearer new"}));
    }
    EXPECT_EQ(storedToken(), QStringLiteral("new"));
    EXPECT_EQ(refreshTokens->lastRefreshedFrom(), QStringLiteral("old"));
    EXPECT_EQ(refreshTokens->lastRefreshedTo(), QStringLiteral("new"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(TokenRefreshTest, RefusedExchangeFailsLaterCallsAtOnceUntilANewSignIn)
{
    storeToken(QStringLiteral("old"));
    acceptOnly("/account", {QStringLiteral("fresh")});
    server.on(kPost, kRefresh, Reply::json(401, R"({"_error":{"message":"invalid token"}})"));

    EXPECT_EQ(failureOf(get("/account")).kind(), RemoteExceptionKind::refreshTokenFailed);
    // The GET and the refused exchange. There is no repeat, because no new token came back.
    EXPECT_EQ(server.requests().size(), 2);

    // The refused token is still stored: nothing goes to the backend.
    const RemoteException again = failureOf(get("/account"));
    EXPECT_EQ(again.kind(), RemoteExceptionKind::refreshTokenFailed);
    // No HTTP code, since this failure was raised without a reply; the request count below stays
    // at 2 for the same reason.
    EXPECT_FALSE(again.httpErrorCode());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(storedToken(), QStringLiteral("old"));

    // The refusal holds for "old" only. With another token stored the call goes out again and
    // needs no exchange, so the exchange count stays at 1.
    storeToken(QStringLiteral("fresh"));
    EXPECT_EQ(runSync(get("/account")), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(authorizationsTo(api("/account")).constLast(), "Bearer fresh");
    EXPECT_EQ(server.count(kPost, kRefresh), 1);
    // A refused refresh is the user's session ending, not a fault to report.
    EXPECT_TRUE(reports.empty());
}

TEST_F(TokenRefreshTest, UnauthorisedPublicCallsReachTheCallerWithoutExchange)
{
    storeToken(QStringLiteral("old"));
    const Reply refused = Reply::json(401, R"({"_error":{"message":"wrong password"}})");
    // The exchange would succeed if one were started, so a wrongly triggered refresh would show
    // both in the request count and in the stored token.
    server.on(kPost, kRefresh, Reply::json(200, R"({"token":"new"})"));
    auto auth = make<AuthAppServerApiClient>();
    // The base class pointer lets both kinds of client share one table.
    struct Case {
        std::shared_ptr<RestApiClient> client;
        const char *path;
    };
    // A POST to /account is handed its 401 as it is, while the other tests see a GET to the same
    // path go through the exchange. The method decides here as well as the path.
    const Case cases[] = {{auth, "/auth/login"},
                          {client, "/account"},
                          {auth, "/auth/reset_password"},
                          {auth, "/auth/resend_verification"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        server.on(kPost, api(c.path), refused);
        RestRequest args;
        args.body = Json{{"email", "user@orlix.test"}, {"password", "hunter22"}};
        const RemoteException thrown =
            failureOf(c.client->requestJson(RestMethod::post, QString::fromUtf8(c.path), args));
        EXPECT_EQ(thrown.kind(), RemoteExceptionKind::serverDefined);
        EXPECT_EQ(thrown.httpErrorCode(), 401);
        EXPECT_EQ(thrown.serverError()->message(), QStringLiteral("wrong password"));
    }
    EXPECT_EQ(server.count(kPost, kRefresh), 0);
    EXPECT_EQ(storedToken(), QStringLiteral("old"));
}

TEST_F(TokenRefreshTest, UnauthorisedRepeatReachesTheCallerWithoutASecondExchange)
{
    storeToken(QStringLiteral("old"));
    // No token is accepted, so the repeat with "new" meets a 401 too. That one has to go to the
    // caller: answering it with another exchange could go on for as long as the server refuses.
    acceptOnly("/account", {});
    server.on(kPost, kRefresh, Reply::json(200, R"({"token":"new"})"));

    const RemoteException thrown = failureOf(get("/account"));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(thrown.httpErrorCode(), 401);
    EXPECT_EQ(server.count(kPost, kRefresh), 1);
    EXPECT_EQ(authorizationsTo(api("/account")), QList<QByteArray>({"Bearer old", "Bearer new"}));
}

TEST_F(TokenRefreshTest, ExchangeWithoutAUsableTokenIsInvalidResponse)
{
    // No token, one of another type, or one that could end a header line.
    const char *const answers[] = {
        R"({})",
        R"({"token":null})",
        R"({"token":""})",
        R"({"token":42})",
        R"({"token":"new\r\nX-Injected: 1"})",
        R"({"token":"new\n"})",
        R"({"token":"new\u0000"})",
        R"({"token":"a\tb"})",
        R"({"token":"new\u007f"})",
        R"({"token":"new\u0085"})",
    };
    for (const char *answer : answers) {
        SCOPED_TRACE(answer);
        // Puts "old" back so that every answer is met from the same starting point, on one client
        // and one server.
        storeToken(QStringLiteral("old"));
        acceptOnly("/account", {QStringLiteral("new")});
        server.on(kPost, kRefresh, Reply::json(200, answer));
        EXPECT_EQ(failureOf(get("/account")).kind(), RemoteExceptionKind::invalidResponse);
        EXPECT_EQ(storedToken(), QStringLiteral("old"));
    }
    // Covers the requests of all rounds. Had the token with the line break gone into a header, the
    // text after the break would have arrived as a header of its own.
    for (const RecordedRequest &request : server.requests())
        EXPECT_FALSE(request.hasHeader("X-Injected"));
}

TEST_F(TokenRefreshTest, SignInDuringTheExchangeCancelsTheWaitingCallAndKeepsTheNewToken)
{
    storeToken(QStringLiteral("old"));
    // Both tokens would be accepted, so a wrongly repeated call would succeed and be noticed,
    // whichever token it carried.
    acceptOnly("/account", {QStringLiteral("new"), QStringLiteral("signed-in")});
    server.on(kPost, kRefresh, Reply::json(200, R"({"token":"new"})").after(100ms));

    auto call = get("/account");
    // The second request is the exchange, whose reply is held back for 100 ms. Waiting for it
    // makes sure that the sign-in falls between the start of the exchange and its answer.
    ASSERT_TRUE(server.waitForRequests(2));
    storeToken(QStringLiteral("signed-in"));

    EXPECT_EQ(failureOf(std::move(call)).kind(), RemoteExceptionKind::cancellation);
    EXPECT_EQ(storedToken(), QStringLiteral("signed-in"));
    // One GET only: the call was made for the earlier sign-in and must not be repeated under the
    // new one.
    EXPECT_EQ(server.count(kGet, api("/account")), 1);
}

TEST_F(TokenRefreshTest, ExchangeTimeoutReachesTheWaitingCall)
{
    storeToken(QStringLiteral("old"));
    acceptOnly("/account", {QStringLiteral("new")});
    server.on(kPost, kRefresh, Reply::hanging());

    auto call = get("/account");
    // Two requests are the GET, answered at once with a 401, and the exchange, which never gets an
    // answer. The 90 s thus concern the exchange and not the GET.
    afterRequests(2, 90s);
    EXPECT_EQ(failureOf(std::move(call)).kind(), RemoteExceptionKind::timeout);
    EXPECT_EQ(storedToken(), QStringLiteral("old"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(TokenRefreshTest, FailedExchangeLetsTheNextCallTryAgain)
{
    storeToken(QStringLiteral("old"));
    acceptOnly("/account", {QStringLiteral("new")});
    // A 503 says nothing about the token, so unlike a refusal with 401 it must not block later
    // calls. The second call meets its own 401, exchanges "old" for "new" and is repeated.
    server.onSequence(kPost, kRefresh, {Reply::json(503, ""), Reply::json(200, R"({"token":"new"})")});

    const RemoteException thrown = failureOf(get("/account"));
    // This reply has no _error object, hence serverUndefined; the replies that carry one are
    // reported as serverDefined.
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::serverUndefined);
    EXPECT_EQ(thrown.httpErrorCode(), 503);
    EXPECT_EQ(runSync(get("/account")), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(server.count(kPost, kRefresh), 2);
    EXPECT_EQ(storedToken(), QStringLiteral("new"));
}

TEST_F(TokenRefreshTest, CallCarryingATokenAfterSignOutIsCancelled)
{
    RestRequest args;
    // No token is stored in this test, so the header stands for a call prepared before the
    // sign-out. It must fail before anything is sent.
    args.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer stale"));
    EXPECT_EQ(failureOf(get("/account", args)).kind(), RemoteExceptionKind::cancellation);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(TokenRefreshTest, HeadersFollowTheStoredTokenAndLanguage)
{
    server.on(kGet, api("/faq"), Reply::json(200, "{}"));
    auto main = make<MainAppServerApiClient>();
    // The return type is deduced as a value, so the caller gets a copy that stays valid when later
    // requests are recorded.
    const auto send = [&] {
        runSync(main->requestJson(RestMethod::get, QStringLiteral("/faq")));
        return server.requests().constLast();
    };
    // The system's language code; a C locale names none, and its texts are English.
    const QLocale system = QLocale::system();
    // Gives the bare language code without a country, such as "de" on a de_DE system.
    const QByteArray systemLanguage =
        system.language() == QLocale::C ? QByteArray("en") : QLocale::languageToCode(system.language()).toUtf8();

    RecordedRequest sent = send();
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_FALSE(systemLanguage.isEmpty());
    EXPECT_EQ(sent.header("Accept-Language"), systemLanguage);

    storeToken(QStringLiteral("tok-1"));
    ASSERT_TRUE(runSync(preferences->saveLocalization(QStringLiteral("de"))));
    sent = send();
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(sent.header("Accept-Language"), "de");

    // Signing out drops the token but keeps the chosen language.
    signOut();
    sent = send();
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(sent.header("Accept-Language"), "de");
}

TEST_F(TokenRefreshTest, UnreachableKeychainSendsRequestsAsSignedOutAndIsReportedOncePerOutage)
{
    storeToken(QStringLiteral("tok"));
    // The token is stored while the keychain still works, and the preferences restart only after
    // it fails. The token therefore has to be read from the failing keychain.
    keychain->failing = true;
    restartPreferences();
    client = make<UserAppServerApiClient>();
    auto auth = make<AuthAppServerApiClient>();
    server.on(kPost, api("/auth/login"), Reply::json(200, R"({"token":"tok"})"));
    acceptOnly("/account", {QStringLiteral("tok")});
    server.on(kPost, kRefresh, Reply::json(200, R"({"token":"new"})"));
    const auto keychainReports = [this] {
        return std::count_if(reports.begin(), reports.end(), [](const test::CapturedReport &report) {
            return report.error.text.contains(QStringLiteral("Keychain unavailable"));
        });
    };

    // Public calls work; protected ones go without a token and meet the 401.
    RestRequest credentials;
    credentials.body = Json{{"username", "user@orlix.test"}, {"password", "hunter22"}};
    runSync(auth->requestJson(RestMethod::post, QStringLiteral("/auth/login"), credentials));
    // Without a token there is nothing to exchange, so each 401 goes straight to the caller: three
    // calls make three GETs, no repeats and no exchange. Together with the sign-in they still give
    // a single keychain report.
    for (int call = 0; call < 3; ++call) {
        const RemoteException thrown = failureOf(get("/account"));
        EXPECT_EQ(thrown.kind(), RemoteExceptionKind::serverDefined);
        EXPECT_EQ(thrown.httpErrorCode(), 401);
    }
    EXPECT_EQ(server.count(kGet, api("/account")), 3);
    for (const RecordedRequest &request : server.requests())
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.path.toStdString();
    EXPECT_EQ(server.count(kPost, kRefresh), 0);
    EXPECT_EQ(keychainReports(), 1);

    // Back: the kept token goes out again.
    keychain->failing = false;
    // Neither the preferences nor the client are made anew here, so the failed read must not have
    // been kept as a lasting signed-out state.
    EXPECT_EQ(runSync(get("/account")), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(authorizationsTo(api("/account")).constLast(), "Bearer tok");
    EXPECT_EQ(keychainReports(), 1);
}

TEST_F(TokenRefreshTest, ClientsWithoutRefreshHandOverTheUnauthorisedReply)
{
    storeToken(QStringLiteral("old"));
    server.on(kGet, api("/app-config"), Reply::json(401, R"({"_error":{"message":"token expired"}})"));
    auto appConfig = make<AppConfigServerApiClient>();
    const RemoteException thrown = failureOf(appConfig->requestJson(RestMethod::get, QStringLiteral("/app-config")));
    EXPECT_EQ(thrown.httpErrorCode(), 401);
    // The client sends the stored token like the others; only the reaction to the 401 differs.
    EXPECT_EQ(server.requests().constLast().header("Authorization"), "Bearer old");
    EXPECT_EQ(server.count(kPost, kRefresh), 0);
}

} // namespace
} // namespace orlix
