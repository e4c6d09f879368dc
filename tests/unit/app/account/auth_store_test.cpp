// Sign-in, registration and recovery state over the devbackend.
#include "app/auth/auth_store.h"
#include "app/navigation/notice_dialog_models.h"
#include "support/fakes/base_auth_repository.h"
#include "support/run_sync.h"
#include "unit/app/account/account_harness.h"

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

// Drives AuthStore's forms end to end. A typical test builds a store over the fixture's services,
// fills in the fields, runs one of the store's coroutines to completion with runSync, and reads
// the outcome from the store's getters, the router location, the open dialogs, the snack bars and
// the event bus. SetUp prepares only the services. The store is made later, inside the test, so
// that a test can first save a login name or replace `service` with one over a different
// repository; doing either after makeStore would come too late for that store.
class AuthStoreTest : public test::AccountHarness {
protected:
    void SetUp() override
    {
        // googletest calls only the most derived SetUp, so the base has to be called here, and
        // before the two make functions that belong to it.
        AccountHarness::SetUp();
        main = makeMainService();
        service = makeAuthService([this] { ++logins; });
    }

    // Hands over whatever `service` points to at this moment. The clock is the harness's
    // ManualTime, so a countdown moves only when a test calls time.advance.
    std::unique_ptr<AuthStore> makeStore()
    {
        return std::make_unique<AuthStore>(AuthStore::Dependencies{service, main, navigation, texts, &time, {}, {}});
    }

    std::shared_ptr<MainService> main;
    std::shared_ptr<AuthService> service;
    // Runs of the service's login callback: 1 after an accepted sign-in, still 0 after a refused
    // one.
    int logins = 0;
};

TEST_F(AuthStoreTest, SignInGoesHomeWithTheHomeBlockAndTracesTheEvents)
{
    // Starts on another block with index 2, so that Home and 0 below can only come from the
    // sign-in and not from the initial values.
    main->setNavigationBlock(SidebarItems::Settings, 2);
    auto store = makeStore();
    store->setEmailText(test::kAccountUser);
    store->setPasswordText(test::kAccountPassword);

    runSync(store->validateLoginRequest(), 10s);

    EXPECT_EQ(location(), QStringLiteral("/home"));
    const QVariantMap extra = topExtra().toMap();
    // A plain sign-in carries no address to the home page. checkIsApproved, tested further down,
    // is the path that fills this key.
    EXPECT_EQ(extra.value(QStringLiteral("emailAfterRegistration")).toString(), QString());
    EXPECT_EQ(extra.value(QStringLiteral("isNotBackground")), QVariant(true));
    EXPECT_EQ(main->navigationOpenBlock().value(), SidebarItems::Home);
    EXPECT_EQ(main->indexCurrentNavigationBlock().value(), 0);
    // authEvents runs the event loop first, so queued events are delivered, and the comparison
    // covers their order as well as their number.
    EXPECT_EQ(authEvents(), (QList<AuthEventType>{AuthEventType::loginStarted, AuthEventType::login}));
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(store->methodIsLoading());
    EXPECT_FALSE(store->isLoadingStatusButton());
    EXPECT_EQ(store->passwordText(), test::kAccountPassword) << "the form keeps its input";
}

// A start whose stored sign-in the locked keyring would not open lands on the
// sign-in screen with the notice a sign-in without a keyring gets; an
// ordinary start there gets none.
TEST_F(AuthStoreTest, ASignInTheLockedKeyringKeptClosedIsToldOnTheSignInScreen)
{
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        // The snack bar list grows over both rounds, so each round looks only at what was added
        // after this count.
        const qsizetype before = snackBarTexts().size();
        AuthStore::Dependencies dependencies{service, main, navigation, texts, &time, {}, {}};
        dependencies.storedSignInLocked = [locked] { return locked; };
        // Building the store is what raises the notice: nothing is called on it afterwards. The
        // predicate therefore has to be in place before the dependencies are moved in.
        AuthStore store(std::move(dependencies));
        const QStringList shown = snackBarTexts().mid(before);
        if (locked)
            EXPECT_EQ(shown, QStringList{texts->table()->keychainUnavailableNotice()});
        else
            EXPECT_TRUE(shown.isEmpty());
    }
}

TEST_F(AuthStoreTest, ARefusedSignInShowsTheBackendTextAndStays)
{
    auto store = makeStore();
    store->setEmailText(test::kAccountUser);
    store->setPasswordText(QStringLiteral("not the password"));

    runSync(store->validateLoginRequest(), 10s);

    // Still the location from before the attempt, since nothing else in this test navigates.
    EXPECT_EQ(location(), QStringLiteral("/splash"));
    EXPECT_EQ(snackBarTexts().size(), 1);
    EXPECT_EQ(authEvents(), (QList<AuthEventType>{AuthEventType::loginStarted, AuthEventType::loginFailed}));
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(store->methodIsLoading());
    EXPECT_EQ(store->emailText(), test::kAccountUser);
}

TEST_F(AuthStoreTest, AnInvalidFormSendsNothing)
{
    // An empty error text means that the field is accepted.
    struct FormCase {
        const char *name;
        QString email;
        QString password;
        QString emailError;
        QString passwordError;
    };
    // Seven and 31 characters are the nearest lengths outside the accepted 8 to 30. The bad e-mail
    // row uses eight characters, so its password passes and the e-mail alone is marked.
    const QList<FormCase> cases{
        {"both empty", {}, {}, QStringLiteral("Field is empty"), QStringLiteral("Field is empty")},
        {"bad e-mail", QStringLiteral("user@"), QString(8, u'p'), QStringLiteral("Check your email"), {}},
        {"short password", test::kAccountUser, QString(7, u'p'), {}, QStringLiteral("Check your password")},
        {"long password", test::kAccountUser, QString(31, u'p'), {}, QStringLiteral("Check your password")},
    };
    // One store serves all rows, so old errors must also go away: the first row leaves "Field is
    // empty" on the password, and the second expects no password error.
    auto store = makeStore();
    for (const FormCase &c : cases) {
        store->setEmailText(c.email);
        store->setPasswordText(c.password);
        runSync(store->validateLoginRequest(), 10s);
        EXPECT_EQ(store->errorMessageEmail(), c.emailError) << c.name;
        EXPECT_EQ(store->errorMessagePassword(), c.passwordError) << c.name;
    }
    // Checked once after the loop, which covers the attempts of every row.
    EXPECT_FALSE(seenRequests().contains(QStringLiteral("POST /api/auth/login")));
    EXPECT_TRUE(authEvents().isEmpty());
}

// Opening a page clears the password fields and their errors and nothing
// else: the e-mail's error stays with the e-mail it was found on. With a saved
// login name only the recovery page clears the passwords.
TEST_F(AuthStoreTest, OpeningAPageClearsOnlyThePasswordsAndTheirErrors)
{
    const struct {
        const char *name;
        void (AuthStore::*open)();
        // Counts only when a login name is saved; without one, all three pages clear the
        // passwords.
        bool clearsWhenPrefilled;
    } pages[] = {
        {"registration", &AuthStore::openRegistrationScreen, false},
        {"password reset", &AuthStore::openForgotPasswordScreen, true},
        {"sign-in", &AuthStore::openAuthScreen, false},
    };
    // The round without a saved name has to come first, because signIn leaves the name behind for
    // every store made later.
    for (const bool prefilled : {false, true}) {
        if (prefilled)
            signIn();
        for (const auto &page : pages) {
            SCOPED_TRACE(std::string(page.name) + (prefilled ? ", prefilled" : ""));
            // A new store per page, made after signIn, so that it picks up the saved name and no
            // earlier page has already emptied its fields.
            auto store = makeStore();
            ASSERT_EQ(store->isEmailPrefilled(), prefilled);
            store->setEmailText(QStringLiteral("user@"));
            // Seven characters against eight: the first is also too short, but the mismatch is
            // reported first, so both fields carry the same text.
            store->setPasswordText(QString(7, u'p'));
            store->setRepeatePassword(QString(8, u'q'));
            runSync(store->validateRegistrationRequest(), 10s);
            ASSERT_EQ(store->errorMessageEmail(), QStringLiteral("Check your email"));
            ASSERT_EQ(store->errorMessagePassword(), QStringLiteral("Passwords don't match"));
            ASSERT_EQ(store->errorMessageRepeatePassword(), QStringLiteral("Passwords don't match"));
            (store.get()->*page.open)();
            EXPECT_EQ(store->errorMessageEmail(), QStringLiteral("Check your email"));
            EXPECT_EQ(store->emailText(), QStringLiteral("user@"));
            // With a saved name, the sign-in page gives !true || false, so the seven p's and the
            // mismatch text must survive. The password reset page gives !true || true, so both
            // must be gone.
            const bool cleared = !prefilled || page.clearsWhenPrefilled;
            EXPECT_EQ(store->passwordText(), cleared ? QString() : QString(7, u'p'));
            EXPECT_EQ(store->repeatePassword(), cleared ? QString() : QString(8, u'q'));
            const QString passwordError = cleared ? QString() : QStringLiteral("Passwords don't match");
            EXPECT_EQ(store->errorMessagePassword(), passwordError);
            EXPECT_EQ(store->errorMessageRepeatePassword(), passwordError);
        }
    }
}

TEST_F(AuthStoreTest, RegistrationMismatchMarksBothFieldsInOneChange)
{
    auto store = makeStore();
    store->setEmailText(QStringLiteral("new@orlixvpn.invalid"));
    store->setPasswordText(QStringLiteral("abc"));
    store->setRepeatePassword(QStringLiteral("abd"));
    // A C++ listener sees the whole action, never one field marked and the
    // other not yet.
    QStringList seenByListener;
    // The slot runs on the password error's signal but records the other field's error. If the
    // store set and announced the two one after the other, an empty string would be recorded here
    // and fail the loop below.
    QObject::connect(store.get(), &AuthStore::errorMessagePasswordChanged, store.get(),
                     [&] { seenByListener << store->errorMessageRepeatePassword(); });

    runSync(store->validateRegistrationRequest(), 10s);

    const QString mismatch = QStringLiteral("Passwords don't match");
    EXPECT_EQ(store->errorMessagePassword(), mismatch);
    EXPECT_EQ(store->errorMessageRepeatePassword(), mismatch);
    for (const QString &seen : seenByListener)
        EXPECT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seenRequests().contains(QStringLiteral("POST /api/account")));

    // Editing either field clears both errors.
    store->setRepeatePassword(QStringLiteral("abc"));
    // The pair now matches, but "abc" is still shorter than eight characters. Empty errors
    // therefore show that an edit clears the marks without validating again.
    EXPECT_TRUE(store->errorMessagePassword().isEmpty());
    EXPECT_TRUE(store->errorMessageRepeatePassword().isEmpty());
}

TEST_F(AuthStoreTest, RegistrationShowsTheCheckEmailNoticeWhoseButtonOpensSignIn)
{
    // Closed by a click beside it, the notice leaves the person on the form;
    // only its button opens the sign-in.
    // The button first: the registration keeps the address as the saved login
    // name, which prefills the next store.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "the button" : "a click beside");
        // Puts each round on the form, since the button round ends on /auth and the other one has
        // to prove that the location did not move.
        router->go(QStringLiteral("/registration"));
        auto store = makeStore();
        // A fresh address each time: the backend refuses one already registered.
        store->setEmailText(byButton ? QStringLiteral("new.button@orlixvpn.invalid")
                                     : QStringLiteral("new.beside@orlixvpn.invalid"));
        store->setPasswordText(QString(8, u'n'));
        store->setRepeatePassword(QString(8, u'n'));

        runSync(store->validateRegistrationRequest(), 10s);
        // The dialog opens through queued work, so it can't be looked up before the event loop has
        // run.
        settle();

        ASSERT_EQ(topDialogKind(), QStringLiteral("NoticeDialogModel"));
        EXPECT_EQ(topDialogModel()->property("title").toString(), QStringLiteral("Check your email!"));
        // The model is known here only as a QObject, so its button is pressed by method name. Both
        // rounds close the dialog, which leaves the press as their only difference.
        if (byButton)
            QMetaObject::invokeMethod(topDialogModel(), "press");
        closeTopDialog();
        if (!byButton) {
            EXPECT_EQ(location(), QStringLiteral("/registration"));
            continue;
        }
        EXPECT_EQ(location(), QStringLiteral("/auth"));
        EXPECT_TRUE(store->passwordText().isEmpty()) << "not prefilled: the passwords are cleared";
    }
}

TEST_F(AuthStoreTest, TheResendCountdownRunsOnVirtualTime)
{
    auto store = makeStore();
    store->setEmailText(test::kAccountUser);

    runSync(store->forgotPassword(), 10s);
    settle();

    EXPECT_EQ(topDialogKind(), QStringLiteral("NoticeDialogModel"));
    EXPECT_FALSE(store->isTimerFinished());
    // Hidden once the recovery mail has been requested; editing the address brings it back, as the
    // next test shows.
    EXPECT_FALSE(store->isButtonForgetShowed());
    EXPECT_FALSE(store->canResend());
    EXPECT_EQ(store->secondsRemaining(), 59);
    // One tick per second: 59 becomes 58, the next 57 seconds lead to 1, and the last second
    // reaches 0 and frees the resend.
    time.advance(1s);
    EXPECT_EQ(store->secondsRemaining(), 58);
    time.advance(57s);
    EXPECT_EQ(store->secondsRemaining(), 1);
    EXPECT_FALSE(store->isTimerFinished());
    time.advance(1s);
    EXPECT_EQ(store->secondsRemaining(), 0);
    EXPECT_TRUE(store->isTimerFinished());
    EXPECT_TRUE(store->canResend());
    // Time beyond the end must not push the count below zero, and no pending timer may remain, so
    // the countdown has to stop itself.
    time.advance(10s);
    EXPECT_EQ(store->secondsRemaining(), 0);
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(AuthStoreTest, EditingTheEmailStopsTheCountdown)
{
    auto store = makeStore();
    store->setEmailText(test::kAccountUser);
    runSync(store->forgotPassword(), 10s);
    time.advance(5s);
    // Five ticks from 59 leave 54, which proves that the countdown was running before the edit.
    ASSERT_EQ(store->secondsRemaining(), 54);

    store->setEmailText(QStringLiteral("other@orlixvpn.invalid"));

    EXPECT_TRUE(store->isTimerFinished());
    // An edit resets the count to its starting value, whereas a countdown that runs out stays at
    // 0. Both report the timer as finished.
    EXPECT_EQ(store->secondsRemaining(), 59);
    EXPECT_TRUE(store->isButtonForgetShowed());
    // A timer that was only reset and not stopped would show 54 after these five seconds.
    time.advance(5s);
    EXPECT_EQ(store->secondsRemaining(), 59);
}

TEST_F(AuthStoreTest, ASavedLoginNamePrefillsAndKeepsThePasswordsBetweenScreens)
{
    // Has to precede makeStore, which takes the saved login name into the e-mail field.
    signIn();
    auto store = makeStore();
    ASSERT_EQ(store->emailText(), test::kAccountUser);
    EXPECT_TRUE(store->isEmailPrefilled());
    store->setPasswordText(QStringLiteral("typed once"));
    store->setRepeatePassword(QStringLiteral("typed once"));

    store->openRegistrationScreen();
    EXPECT_EQ(location(), QStringLiteral("/registration"));
    EXPECT_EQ(store->passwordText(), QStringLiteral("typed once"));
    store->openAuthScreen();
    EXPECT_EQ(store->repeatePassword(), QStringLiteral("typed once"));

    // Recovery is the exception: it drops both passwords even though the e-mail is prefilled.
    store->openForgotPasswordScreen();
    EXPECT_EQ(location(), QStringLiteral("/forgot_password"));
    EXPECT_TRUE(store->passwordText().isEmpty());
    EXPECT_TRUE(store->repeatePassword().isEmpty());
}

TEST_F(AuthStoreTest, TheMailConfirmationSignsInAndCarriesTheEmail)
{
    auto store = makeStore();
    store->setEmailText(test::kAccountUser);
    store->setPasswordText(test::kAccountPassword);

    // Signs in with the form's own credentials and also ends on /home, but hands the address on,
    // which validateLoginRequest does not.
    runSync(store->checkIsApproved(), 10s);

    EXPECT_EQ(location(), QStringLiteral("/home"));
    EXPECT_EQ(topExtra().toMap().value(QStringLiteral("emailAfterRegistration")).toString(), test::kAccountUser);
    EXPECT_FALSE(store->isLoadingStatusButton());
}

// A backend that signs in but has not activated the account.
class NotApprovedAuth final : public test::BaseAuthRepository {
public:
    // The result holds the value false and no backend error. The store must tell the two apart:
    // this one opens a notice dialog, while a refused password shows a snack bar.
    QCoro::Task<RemoteResult<bool>> requestLogin(QString, QString) override { co_return false; }
    // No saved login name, so the store starts without a prefilled e-mail.
    std::optional<QString> fetchUsername() override { return std::nullopt; }
};

TEST_F(AuthStoreTest, ANotActivatedAccountGetsTheNoticeAndNoSnackBar)
{
    auto repository = std::make_shared<NotApprovedAuth>();
    // Starts from the harness's use cases and replaces just the two that would reach the real
    // repository; the rest stay as they are.
    AuthService::UseCases cases = authUseCases();
    cases.requestLogin = std::make_shared<RequestLoginUseCase>(repository);
    cases.fetchUsername = std::make_shared<FetchUsernameUseCase>(repository);
    // Replaced before makeStore, because the store keeps the service it is given.
    service = std::make_shared<AuthService>(
        bus, [this] { ++logins; }, cases);
    auto store = makeStore();
    store->setEmailText(test::kAccountUser);
    store->setPasswordText(test::kAccountPassword);

    runSync(store->validateLoginRequest(), 10s);
    settle();

    EXPECT_EQ(authEvents(), (QList<AuthEventType>{AuthEventType::loginStarted, AuthEventType::loginFailed}));
    ASSERT_EQ(topDialogKind(), QStringLiteral("NoticeDialogModel"));
    EXPECT_EQ(topDialogModel()->property("title").toString(), QStringLiteral("Account not activated"));
    EXPECT_TRUE(snackBarTexts().isEmpty());
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(location(), QStringLiteral("/splash"));
}

// A sign-in whose store throws something that is no backend failure.
class ThrowingAuth final : public test::BaseAuthRepository {
public:
    QCoro::Task<RemoteResult<bool>> requestLogin(QString, QString) override
    {
        throw std::runtime_error("storage fault");
        // Never reached, but the keyword makes this function a coroutine. The exception is then
        // kept in the task and surfaces when it is awaited, as a fault inside a real repository
        // would; without it the call itself would throw.
        co_return false;
    }
    std::optional<QString> fetchUsername() override { return std::nullopt; }
};

TEST_F(AuthStoreTest, AThrownSignInIsTracedAndLeavesTheButtonsFree)
{
    auto repository = std::make_shared<ThrowingAuth>();
    AuthService::UseCases cases = authUseCases();
    cases.requestLogin = std::make_shared<RequestLoginUseCase>(repository);
    cases.fetchUsername = std::make_shared<FetchUsernameUseCase>(repository);
    service = std::make_shared<AuthService>(bus, nullptr, cases);
    auto store = makeStore();
    store->setEmailText(test::kAccountUser);
    store->setPasswordText(test::kAccountPassword);

    // The exception passes through the store to the caller, yet on its way the failure event is
    // published and both loading flags are released. A flag left set would keep the form's buttons
    // busy.
    EXPECT_THROW(runSync(store->validateLoginRequest(), 10s), std::runtime_error);

    EXPECT_EQ(authEvents(), (QList<AuthEventType>{AuthEventType::loginStarted, AuthEventType::loginFailed}));
    EXPECT_FALSE(store->methodIsLoading());
    EXPECT_FALSE(store->isLoadingStatusButton());
}

TEST_F(AuthStoreTest, TheServiceReadsItsTwoFlagsOnce)
{
    struct PrivacyCase {
        const char *stored;
        bool shown;
    };
    // The comparison is case-sensitive: "true" shows the privacy page, while "TRUE" counts as
    // false.
    for (const PrivacyCase &c :
         {PrivacyCase{"", true}, PrivacyCase{"true", true}, PrivacyCase{"false", false}, PrivacyCase{"TRUE", false}}) {
        // `store` is the harness's key-value store here, not an AuthStore.
        ASSERT_TRUE(store->setString(QStringLiteral("privacy"), QString::fromLatin1(c.stored)));
        // A new service for each row, so that init reads the value just written and nothing is
        // left over from the previous row.
        auto fresh = makeAuthService();
        runSync(fresh->init(), 10s);
        EXPECT_EQ(fresh->isShowPrivacy().value(), c.shown) << c.stored;
        EXPECT_FALSE(fresh->isAuth().value());
    }
    signIn();
    runSync(service->init(), 10s);
    EXPECT_TRUE(service->isAuth().value());

    // Changes the live flag and the stored preference together, so a later start reads "false" and
    // doesn't show the page again.
    runSync(service->saveSpParam(), 10s);
    EXPECT_FALSE(service->isShowPrivacy().value());
    EXPECT_EQ(preferences->fetchSpParam(QStringLiteral("privacy")), QStringLiteral("false"));
}

} // namespace
} // namespace orlix
