/*
 * Checks how failed backend calls turn into what the user sees. NetworkRequestHandler takes a
 * request, returns its value or nothing, and on failure runs the caller's callback, opens an error
 * dialog or signs out, depending on the kind of failure. ParserBackendErrors turns error bodies
 * and failure kinds into localised text. A recording navigation collects the dialog requests, and
 * the fixture's counters show how often requests and sign-outs really ran.
 */
#include "app/l10n/app_localizations.h"
#include "app/network_errors/network_request_handler.h"
#include "app/network_errors/parser_backend_errors.h"
#include "recording_navigation.h"
#include "shared/json/json.h"
#include "support/run_sync.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace orlix {
namespace {

using test::processEvents;
using test::runSync;

const AppLocalizations &english()
{
    return *AppLocalizations::forLanguage(u"en");
}

// Without a status the exception itself keeps none, while the ServerError inside it gets 0.
RemoteException failureOf(RemoteExceptionKind kind, std::optional<int> status = std::nullopt,
                          Json messages = Json::object())
{
    return RemoteException(kind, status, ServerError(status.value_or(0), std::move(messages)));
}

// The handler's dependencies call back into the fixture, so a test steers it by setting canImport
// or signOutFails.
class NetworkRequestHandlerTest : public ::testing::Test {
protected:
    NetworkRequestHandlerTest()
    {
        NetworkRequestHandler::Dependencies deps;
        deps.navigation = navigation;
        deps.texts = texts;
        // Read when the handler asks, not copied at construction, so a test can change canImport
        // afterwards.
        deps.canImportEndpoint = [this] { return canImport; };
        deps.forceReauth = [this]() -> QCoro::Task<> { return signOut(); };
        handler = std::make_unique<NetworkRequestHandler>(std::move(deps));
    }

    // The attempt is counted before it can fail. As this is a coroutine, the exception is kept in
    // the task and reaches whoever awaits it, not the code that merely calls signOut().
    QCoro::Task<> signOut()
    {
        ++signOuts;
        if (signOutFails)
            throw std::runtime_error("sign-out failed");
        co_return;
    }

    // Runs one call through the handler that answers `result`.
    std::optional<int> run(RemoteResult<int> result, NetworkRequestHandler::OnError onError = {},
                           bool noInternetForTimeout = false)
    {
        std::function<QCoro::Task<RemoteResult<int>>()> request = [this, result]() -> QCoro::Task<RemoteResult<int>> {
            // Counted when the handler calls the request, so an unchanged count proves that the
            // request was refused before it started.
            ++calls;
            return answer(result);
        };
        return runSync(handler->handle<int>(std::move(request), std::move(onError), noInternetForTimeout));
    }
    // Takes the result by value, so the coroutine's frame owns it and does not depend on the
    // lambda that started it.
    static QCoro::Task<RemoteResult<int>> answer(RemoteResult<int> result) { co_return result; }

    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    std::shared_ptr<test::EnglishTexts> texts = std::make_shared<test::EnglishTexts>();
    std::unique_ptr<NetworkRequestHandler> handler;
    bool canImport = false;
    bool signOutFails = false;
    int signOuts = 0;
    int calls = 0;
};

TEST_F(NetworkRequestHandlerTest, ValueComesBackUnchanged)
{
    EXPECT_EQ(run(RemoteResult<int>(42)), 42);
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
}

// A callback replaces the dialog for a server error or a cancellation, but not for a lost
// connection: the noInternet row has one and it does not run. A timeout has its own text unless
// noInternetForTimeout is set, in which case it reads like a lost connection. A cancellation
// without a callback is silent.
TEST_F(NetworkRequestHandlerTest, EachKindIsPresentedByItsRule)
{
    struct Case {
        RemoteExceptionKind kind;
        bool noInternetForTimeout;
        bool withCallback;
        QString title; // empty: no dialog
        QString message;
        bool blocking;
        bool callbackRuns;
    };
    const AppLocalizations &t = english();
    const QList<Case> cases{
        {RemoteExceptionKind::noInternet, false, true, t.errorNoInternetTitle(), t.errorNoInternetMessage(), true,
         false},
        {RemoteExceptionKind::network, false, false, t.errorNoInternetTitle(), t.errorNoInternetMessage(), true, false},
        {RemoteExceptionKind::timeout, false, false, t.errorTimeoutExceptionTitle(), t.errorTimeoutExceptionMessage(),
         true, false},
        {RemoteExceptionKind::timeout, true, true, t.errorNoInternetTitle(), t.errorNoInternetMessage(), true, false},
        {RemoteExceptionKind::badCertificate, false, false, t.errorNoBackendConnectionTitle(),
         t.errorNoBackendConnectionMessage(), true, false},
        {RemoteExceptionKind::serverDefined, false, false, t.errorNoBackendConnectionTitle(),
         t.errorNetworkConnectionMessage(), false, false},
        {RemoteExceptionKind::serverUndefined, false, false, t.errorNoBackendConnectionTitle(),
         t.errorNetworkConnectionMessage(), false, false},
        {RemoteExceptionKind::serverDefined, false, true, {}, {}, false, true},
        {RemoteExceptionKind::cancellation, false, false, {}, {}, false, false},
        {RemoteExceptionKind::cancellation, false, true, {}, {}, false, true},
        {RemoteExceptionKind::unknown, false, false, t.errorUnknownExceptionTitle(), t.errorUnknownExceptionMessage(),
         false, false},
        {RemoteExceptionKind::invalidResponse, false, false, t.errorUnknownExceptionTitle(),
         t.errorUnknownExceptionMessage(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(remoteExceptionKindName(c.kind).toStdString() + (c.withCallback ? " with callback" : ""));
        // Closing the previous row's dialog also lifts the block it set; otherwise the handler
        // would refuse the next row's request. The list is cleared separately, because it records
        // past requests.
        navigation->closeErrorDialog();
        navigation->errorDialogs.clear();
        int callbacks = 0;
        NetworkRequestHandler::OnError onError;
        if (c.withCallback)
            onError = [&callbacks](const RemoteException &) { ++callbacks; };
        EXPECT_EQ(run(std::unexpected(failureOf(c.kind)), onError, c.noInternetForTimeout), std::nullopt);
        // Lets the presentation reach the recording navigation before the checks read it.
        processEvents();
        EXPECT_EQ(callbacks, c.callbackRuns ? 1 : 0);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(navigation->errorDialogs.isEmpty());
        } else {
            ASSERT_EQ(navigation->errorDialogs.size(), 1);
            EXPECT_EQ(navigation->errorDialogs.first().title, c.title);
            EXPECT_EQ(navigation->errorDialogs.first().message, c.message);
        }
        // Checked in the rows without a dialog too, where it has to be false.
        EXPECT_EQ(handler->blockingErrorShown(), c.blocking);
    }
}

// The second run() returns nothing and calls stays at 1, so the request was not even started.
// After the dialog closes the same run() gives its value and calls becomes 2.
TEST_F(NetworkRequestHandlerTest, WhileABlockingDialogIsUpNoCallIsMade)
{
    run(std::unexpected(failureOf(RemoteExceptionKind::noInternet)));
    ASSERT_TRUE(handler->blockingErrorShown());
    EXPECT_EQ(run(RemoteResult<int>(1)), std::nullopt);
    EXPECT_EQ(calls, 1);

    navigation->closeErrorDialog();
    EXPECT_FALSE(handler->blockingErrorShown());
    EXPECT_EQ(run(RemoteResult<int>(1)), 1);
    EXPECT_EQ(calls, 2);
}

// The block is tied to the handler's own dialog. If it were set although the dialog was declined,
// no closing of that dialog would ever lift it.
TEST_F(NetworkRequestHandlerTest, ABlockingFailureWhoseDialogIsDeclinedSetsNothing)
{
    navigation->errorDialogUp = true; // another error dialog is up
    run(std::unexpected(failureOf(RemoteExceptionKind::timeout)));
    EXPECT_FALSE(handler->blockingErrorShown());
}

// The failure surfaces as an exception instead of being swallowed, and the block stays off, so
// later requests are not refused for a dialog nobody can see.
TEST_F(NetworkRequestHandlerTest, WithoutAViewTheFailureCannotBePresented)
{
    texts->viewUp = false;
    EXPECT_ANY_THROW(run(std::unexpected(failureOf(RemoteExceptionKind::network))));
    EXPECT_FALSE(handler->blockingErrorShown());
}

TEST_F(NetworkRequestHandlerTest, RecoveryIsOfferedOnBlockingDialogsOnly)
{
    canImport = true;
    run(std::unexpected(failureOf(RemoteExceptionKind::network)));
    processEvents();
    ASSERT_EQ(navigation->errorDialogs.size(), 1);
    // Copied out of the list, so its callbacks can still be called whatever happens to the
    // recorded entries.
    ErrorDialogRequest offered = navigation->errorDialogs.first();
    ASSERT_TRUE(offered.offersRecovery());
    // The answer follows the episode and is not fixed when the request is made: true while the
    // failure stands, false once the user has dismissed the recovery.
    EXPECT_TRUE(offered.shouldRepeat());
    offered.onDismissRecovery();
    EXPECT_FALSE(offered.shouldRepeat());
    // The dismissal itself leaves by one pop().
    EXPECT_EQ(navigation->pops, 1);

    navigation->closeErrorDialog();
    navigation->errorDialogs.clear();
    run(std::unexpected(failureOf(RemoteExceptionKind::badCertificate)));
    processEvents();
    ErrorDialogRequest restored = navigation->errorDialogs.first();
    // Restoring lifts the block straight away, before the dialog has been closed, and also stops
    // the dialog from repeating.
    restored.onRestored();
    EXPECT_FALSE(handler->blockingErrorShown());
    EXPECT_FALSE(restored.shouldRepeat());

    navigation->closeErrorDialog();
    navigation->errorDialogs.clear();
    // An unknown failure does not block, so it offers no recovery although canImport is still
    // true.
    run(std::unexpected(failureOf(RemoteExceptionKind::unknown)));
    processEvents();
    EXPECT_FALSE(navigation->errorDialogs.first().offersRecovery());
}

TEST_F(NetworkRequestHandlerTest, RefreshFailuresSignOutOnceAtATimeAndTryAgainAfterAFailure)
{
    QCoro::Task<> pendingSignOut;
    bool release = false;
    NetworkRequestHandler::Dependencies deps;
    deps.navigation = navigation;
    deps.texts = texts;
    deps.forceReauth = [&]() -> QCoro::Task<> {
        ++signOuts;
        // The flag comes in as a parameter, not as a capture: the lambda is a temporary that dies
        // after this statement, while the coroutine's frame keeps its parameters, here a reference
        // to release.
        return [](bool &go) -> QCoro::Task<> {
            while (!go)
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }(release);
    };
    NetworkRequestHandler slow(std::move(deps));
    auto request = []() -> QCoro::Task<RemoteResult<int>> {
        co_return std::unexpected(RemoteException::refreshTokenFailed());
    };
    std::function<QCoro::Task<RemoteResult<int>>()> first = request;
    std::function<QCoro::Task<RemoteResult<int>>()> second = request;
    // Both calls start before the sign-out is released, so the second failure meets one that is
    // still running. Each call ends without a value, and signOuts stays at 1.
    auto one = slow.handle<int>(first);
    auto two = slow.handle<int>(second);
    EXPECT_TRUE(slow.forceReauthRunning());
    release = true;
    EXPECT_EQ(runSync(std::move(one)), std::nullopt);
    EXPECT_EQ(runSync(std::move(two)), std::nullopt);
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(slow.forceReauthRunning());

    // This part uses the fixture's own handler, whose sign-out throws. The error reaches the
    // caller, and the running flag has to be cleared all the same, or later refresh failures would
    // find a sign-out that seems to be running. The shared counter goes from 1 to 2.
    signOutFails = true;
    EXPECT_THROW(run(std::unexpected(RemoteException::refreshTokenFailed())), std::runtime_error);
    EXPECT_FALSE(handler->forceReauthRunning());
    EXPECT_EQ(signOuts, 2);
}

// The key may stand alone or inside a sentence, as in "Login refused: error.user_locked, see
// support". It has to match whole, so "error.wrong_auth.more" falls back. An override wins over
// the built-in text and can also add a key of its own. The key is also found under "error" and in
// the "name" of a nested message object.
TEST(ParserBackendErrorsTest, KnownKeysOverridesAndFallback)
{
    const AppLocalizations &t = english();
    const QString fallback = QStringLiteral("fallback");
    struct Case {
        Json messages;
        ParserBackendErrors::Overrides overrides;
        QString expected;
    };
    const QList<Case> cases{
        {Json{{"message", "error.wrong_auth"}}, {}, t.wrongAuth()},
        {Json{{"message", "Login refused: error.user_locked, see support"}}, {}, t.userLocked()},
        {Json{{"message", "error.wrong_auth.more"}}, {}, fallback},
        {Json{{"message", "error.wrong_auth"}}, {{"error.wrong_auth", "mine"}}, QStringLiteral("mine")},
        {Json{{"message", "error.custom"}}, {{"error.custom", "custom"}}, QStringLiteral("custom")},
        {Json{{"error", "error.bad_password"}}, {}, t.badPassword()},
        {Json{{"message", "error.password"}}, {}, t.badPassword()},
        {Json{{"message", "error.invalid_invite_link"}}, {}, t.errorRefCode()},
        {Json{{"message", "error.username_not_unique"}}, {}, t.usernameNotUnique()},
        {Json{{"message", "error.old_password_incorrect"}}, {}, t.errorOldpassword()},
        {Json{{"message", Json{{"field", "username"}, {"name", "error.user_locked"}}}}, {}, t.userLocked()},
        {Json{{"message", "no key here"}}, {}, fallback},
        {Json::object(), {}, fallback},
    };
    for (const Case &c : cases) {
        // Names the failing row by its JSON, since the rows have no names of their own.
        SCOPED_TRACE(c.messages.dump());
        EXPECT_EQ(ParserBackendErrors::parserErrorForLocale(c.messages, t, fallback, c.overrides), c.expected);
    }
}

TEST(ParserBackendErrorsTest, RemoteErrorsByKind)
{
    const AppLocalizations &t = english();
    const QString fallback = QStringLiteral("fallback");
    // The status is 400 in every call, so the differences below come from the kind and the
    // messages alone.
    auto parse = [&](RemoteExceptionKind kind, Json messages = Json::object()) {
        return ParserBackendErrors::parserRemoteError(failureOf(kind, 400, std::move(messages)), t, fallback);
    };
    EXPECT_EQ(parse(RemoteExceptionKind::noInternet), t.errorNoInternetMessage());
    EXPECT_EQ(parse(RemoteExceptionKind::network), t.errorNoInternetMessage());
    EXPECT_EQ(parse(RemoteExceptionKind::serverDefined, Json{{"message", "error.wrong_auth"}}), t.wrongAuth());
    EXPECT_EQ(parse(RemoteExceptionKind::badCertificate), t.errorNoBackendConnectionMessage());
    EXPECT_EQ(parse(RemoteExceptionKind::timeout), t.errorTimeoutExceptionMessage());
    // No value at all, which differs from the fallback text: a cancelled call has nothing to tell
    // the user.
    EXPECT_EQ(parse(RemoteExceptionKind::cancellation), std::nullopt);
    EXPECT_EQ(parse(RemoteExceptionKind::serverUndefined), fallback);
    EXPECT_EQ(parse(RemoteExceptionKind::invalidResponse), fallback);
}

} // namespace
} // namespace orlix
