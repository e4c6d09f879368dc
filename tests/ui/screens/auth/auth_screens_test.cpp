// The four sign-in pages in the application's root view over the real auth
// store and the devbackend: each in the six languages (with and without
// field errors), and a person's roads through them: sign in, a refused
// sign-in, registration, the mail confirmation and the password reset with
// its countdown on virtual time.

#include "ui/layout_check.h"
#include "ui/screens/app_screen_view.h"

#include "app/auth/auth_rules.h"
#include "app/auth/auth_store.h"
#include "app/auth/auth_support.h"
#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/dialog_host.h"
#include "app/services/auth/auth_service.h"
#include "app/services/main/main_service.h"
#include "support/run_sync.h"
#include "unit/app/account/account_harness.h"

#include <QQuickItem>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Adds the sign-in stores and the root view to the account harness. The stores are made by
// factories registered for the auth shell, and the pages and the tests then work on the same store
// object.
class AuthScreens : public AccountHarness {
protected:
    void SetUp() override
    {
        AccountHarness::SetUp();
        main = makeMainService();
        auth = makeAuthService();
        // The factory runs later than this line: it reads `app`, which is still null here, so no
        // auth page may be opened before SetUp has made the view.
        shells->add(app::Shell::auth, QStringLiteral("authStore"), [this](app::ShellScope &) {
            return std::make_shared<AuthStore>(
                AuthStore::Dependencies{auth, main, navigation, app->texts(), &time, {}, {}});
        });
        shells->add(app::Shell::auth, QStringLiteral("authSupport"), [this](app::ShellScope &) {
            AuthSupport::Dependencies dependencies;
            // Asked at call time through `this`, so a test can still change siteLink after SetUp,
            // as long as it does so before it opens the page.
            dependencies.siteLinkAvailable = [this] { return siteLink; };
            // Only counts, so no browser is started and a test can tell "asked" from "opened".
            dependencies.openSite = [this] { ++siteOpens; };
            dependencies.navigation = navigation;
            dependencies.texts = app->texts();
            return std::make_shared<AuthSupport>(std::move(dependencies));
        });
        app = std::make_unique<AppScreenView>(router, navigation);
    }

    void TearDown() override
    {
        // The view goes before the harness whose router and navigation it uses. The warnings are
        // read last, so that those raised during the teardown fail the test too.
        app.reset();
        AccountHarness::TearDown();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    // Goes to a location as the application does and lets the page settle. `extra` travels with
    // the location; the mail confirmation page picks its form by it.
    void open(const QString &location, const QVariant &extra = {})
    {
        navigation->go(location, extra);
        app->kit().settle();
    }

    // Looks the store up afresh on each call and gives null when there is no auth shell, as after
    // a sign-in. Do not keep the pointer across a step that may leave the shell.
    AuthStore *store() const
    {
        return router->authScope() ? qobject_cast<AuthStore *>(router->authScope()->store(u"authStore"_s)) : nullptr;
    }

    bool isObscured(const QString &field) const
    {
        // A missing field counts as not obscured, so a check for true also proves that the field
        // is there.
        QQuickItem *item = app->onPage(field);
        auto *input = item ? item->findChild<QQuickItem *>(u"inputText"_s) : nullptr;
        // TextInput.Password
        return input && input->property("echoMode").toInt() == 2;
    }

    // Declared before the view, so it is also destroyed after it.
    WarningRecorder warnings;
    std::shared_ptr<MainService> main;
    std::shared_ptr<AuthService> auth;
    bool siteLink = true;
    int siteOpens = 0;
    std::unique_ptr<AppScreenView> app;
};

TEST(ResetButtonRule, FollowsTheCountdown)
{
    const AppLocalizations &en = *AppLocalizations::forLanguage(u"en");
    struct Case {
        bool forgetShowed;
        bool timerFinished;
        int seconds;
        QString text;
        bool disabled;
    };
    // The first flag wins over the rest: with it set, the button is enabled and keeps its first
    // label, even at 59 seconds. Without it the timer decides: running gives a disabled countdown,
    // finished gives an enabled "Send again". Seconds below zero are shown as 0, so -3 reads "Send
    // again in 0 sec".
    const Case cases[] = {
        {true, true, 59, u"Reset password"_s, false},        {true, false, 12, u"Reset password"_s, false},
        {false, false, 59, u"Send again in 59 sec"_s, true}, {false, false, 1, u"Send again in 1 sec"_s, true},
        {false, false, -3, u"Send again in 0 sec"_s, true},  {false, true, 0, u"Send again"_s, false},
    };
    for (const Case &c : cases) {
        const ResetButtonState state = resetButtonState(en, c.forgetShowed, c.timerFinished, c.seconds);
        EXPECT_EQ(state.text, c.text);
        EXPECT_EQ(state.disabled, c.disabled) << c.text.toStdString();
        // The same two flags must give the same answer through AuthRules, which takes no seconds
        // here: they change the label but not whether the button is disabled.
        EXPECT_EQ(AuthRules().resetButtonDisabled(c.forgetShowed, c.timerFinished), c.disabled);
    }
    EXPECT_EQ(AuthRules().resetButtonText(u"de"_s, false, false, 42), u"Erneut senden in 42 Sek."_s);
    EXPECT_EQ(AuthRules().resetButtonText(u"xx"_s, false, true, 0), u"Send again"_s) << "unknown: English";
}

TEST_F(AuthScreens, TheSignInPageIsCleanInAllLanguagesWithAndWithoutErrors)
{
    open(u"/auth"_s);
    ASSERT_NE(app->onPage(u"authPage"_s), nullptr);
    EXPECT_NE(app->onPage(u"supportLink"_s), nullptr) << "the site link is valid";
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"auth_sign_in"_s);

    // An empty form: both fields show the store's errors, in each language.
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"auth_sign_in_errors"_s,
                              [this] { runSync(store()->validateLoginRequest(), 5s); });
    // Checked after the layout run, because a page without errors would have passed the layout
    // check as well.
    EXPECT_FALSE(store()->errorMessageEmail().isEmpty());
    EXPECT_FALSE(store()->errorMessagePassword().isEmpty());
    EXPECT_TRUE(seenRequests().isEmpty()) << "an invalid form sends nothing";
}

TEST_F(AuthScreens, APersonSignsInAndTheHomeOpens)
{
    open(u"/auth"_s);
    EXPECT_TRUE(isObscured(u"authPassword"_s));
    // The e-mail field contains an eye item as well, so the test asks for its visibility, not for
    // its absence.
    EXPECT_EQ(app->onPage(u"authEmail"_s)->findChild<QQuickItem *>(u"passwordEye"_s)->isVisible(), false);
    EXPECT_FALSE(app->onPage(u"authPassword"_s)->findChild<QQuickItem *>(u"passwordEye"_s)->isVisible())
        << "no eye while the field is empty";
    app->type(u"authEmail"_s, kAccountUser);
    app->type(u"authPassword"_s, kAccountPassword);
    // The typed text must have reached the store, since the sign-in works on the store's values
    // and not on the fields.
    EXPECT_EQ(store()->emailText(), kAccountUser);
    EXPECT_EQ(store()->passwordText(), kAccountPassword);
    EXPECT_TRUE(app->onPage(u"authPassword"_s)->findChild<QQuickItem *>(u"passwordEye"_s)->isVisible());

    app->click(u"signInButton"_s);
    // The reply comes from a separate backend process in real time, so the test waits for the new
    // location instead of settling for a fixed time.
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return location() == u"/home"; }));
    EXPECT_EQ(router->authScope(), nullptr) << "the auth shell, its store and the password with it, are gone";
    EXPECT_TRUE(seenRequests().contains(u"POST /api/auth/login"_s));
}

// The sign-in by keyboard alone: the page opens in the e-mail field, Tab
// and Shift+Tab walk its controls in reading order, and Enter in the
// password signs in.
TEST_F(AuthScreens, TheSignInPageWorksByKeyboardAlone)
{
    open(u"/auth"_s);
    // The focus is waited for, as it need not be in the field yet when the page has settled.
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return app->focusedControl() == u"authEmail"; }))
        << app->focusedControl().toStdString();
    // Each row starts where the one before ended. The fifth goes back two places from the
    // forgotten password link, past the registration link, to the button. The password's eye is
    // not among the stops because the field is still empty here.
    const struct {
        QStringList keys;
        QString focused;
    } steps[] = {
        {{u"Tab"_s}, u"authPassword"_s},
        {{u"Tab"_s}, u"signInButton"_s},
        {{u"Tab"_s}, u"registrationLink"_s},
        {{u"Tab"_s}, u"forgotPasswordLink"_s},
        {{u"Shift+Tab"_s, u"Shift+Tab"_s}, u"signInButton"_s},
        {{u"Shift+Tab"_s}, u"authPassword"_s},
        {{u"Shift+Tab"_s}, u"authEmail"_s},
    };
    for (const auto &step : steps) {
        app->pressKeys(step.keys);
        EXPECT_EQ(app->focusedControl(), step.focused) << step.keys.join(u' ').toStdString();
    }
    // Typed into the window and not through type(), which would force the focus into the field and
    // hide a wrong tab order.
    AppScreenView::typeInto(app->kit().window(), kAccountUser);
    app->pressKeys({u"Tab"_s});
    AppScreenView::typeInto(app->kit().window(), kAccountPassword);
    EXPECT_EQ(store()->emailText(), kAccountUser);
    EXPECT_EQ(store()->passwordText(), kAccountPassword);
    // The focus is still in the password field, so this tests Enter there and not a press of the
    // button.
    app->pressKeys({u"Return"_s});
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return location() == u"/home"; }));
    EXPECT_TRUE(seenRequests().contains(u"POST /api/auth/login"_s));
}

TEST_F(AuthScreens, ARefusedSignInShowsTheErrorAndStaysWithTheForm)
{
    open(u"/auth"_s);
    app->type(u"authEmail"_s, kAccountUser);
    app->type(u"authPassword"_s, u"not the password"_s);
    app->click(u"signInButton"_s);
    // Two waits, because the snack bar may appear before the store has finished loading, and the
    // checks below are about the page at rest.
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return !snackBarTexts().isEmpty(); }));
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return !store()->methodIsLoading(); }));
    app->kit().settle();
    EXPECT_EQ(location(), u"/auth"_s);
    EXPECT_EQ(app->textOf(u"authEmail"_s), kAccountUser);
    EXPECT_EQ(app->onPage(u"signInButton"_s)->property("type").toInt(), int(ButtonType::Blue));
}

// A refused sign-in by keyboard: the focus stays with, or comes back to,
// the control the person pressed, with its ring, and the next Tab goes on
// from there instead of starting again at the first field.
TEST_F(AuthScreens, ARefusedSignInByKeyboardKeepsTheFocusWhereThePersonWas)
{
    open(u"/auth"_s);
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return app->focusedControl() == u"authEmail"; }));
    AppScreenView::typeInto(app->kit().window(), kAccountUser);
    app->pressKeys({u"Tab"_s});
    AppScreenView::typeInto(app->kit().window(), u"not the password"_s);
    // Enter in the password (which lets go of the field), then Space on the
    // button (which keeps it), each refused by the backend.
    const struct {
        // The order of the rows matters, as both run on one page. The first starts in the password
        // field, where the typing ended; the second needs the focus on the button, where the first
        // round leaves it.
        QString key;
        QString pressedOn;
        QString nextAfterTab;
    } presses[] = {
        {u"Return"_s, u"authPassword"_s, u"passwordEye"_s},
        {u"Space"_s, u"signInButton"_s, u"registrationLink"_s},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(press.pressedOn.toStdString());
        ASSERT_EQ(app->focusedControl(), press.pressedOn);
        // The snack bar of the first round may still be in the list, so each round waits for the
        // list to grow, not just for it to hold something.
        const qsizetype snacksBefore = snackBarTexts().size();
        app->pressKeys({press.key});
        ASSERT_TRUE(AppScreenView::waitUntil([&] { return snackBarTexts().size() > snacksBefore; }));
        ASSERT_TRUE(AppScreenView::waitUntil([this] { return !store()->methodIsLoading(); }));
        app->kit().settle();
        EXPECT_EQ(location(), u"/auth"_s);
        EXPECT_EQ(app->focusedControl(), press.pressedOn);
        EXPECT_TRUE(app->ringShown()) << "the ring marks where the focus is";
        app->pressKeys({u"Tab"_s});
        EXPECT_EQ(app->focusedControl(), press.nextAfterTab) << "Tab goes on from there";
        // With text in the password field its eye is a tab stop of its own. One more Tab steps
        // over it to the sign-in button, where the next round begins.
        if (press.nextAfterTab == u"passwordEye")
            app->pressKeys({u"Tab"_s});
    }
}

// The passwords and their errors go; the e-mail and its error stay with it.
TEST_F(AuthScreens, TheLinksMoveBetweenThePagesAndClearThePasswords)
{
    open(u"/auth"_s);
    app->type(u"authEmail"_s, u"user@"_s);
    app->type(u"authPassword"_s, u"secret"_s);
    app->click(u"signInButton"_s);
    // The store refuses both values, so both fields have an error before the page is left. That
    // gives the checks below something to lose and something to keep.
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return !store()->errorMessagePassword().isEmpty(); }));
    const QString emailError = store()->errorMessageEmail();
    ASSERT_EQ(emailError, u"Check your email"_s);
    app->click(u"registrationLink"_s);
    EXPECT_EQ(location(), u"/registration"_s);
    // Read from the store and, below, from the field as well: clearing only one of them would
    // leave an old password on screen or in the next request.
    EXPECT_EQ(store()->passwordText(), QString());
    EXPECT_EQ(store()->errorMessagePassword(), QString());
    EXPECT_EQ(app->textOf(u"registrationPassword"_s), QString());
    EXPECT_EQ(app->textOf(u"registrationEmail"_s), u"user@"_s);
    // The error was raised on the sign-in page and shows here because both pages use the one store
    // of the auth shell.
    EXPECT_EQ(app->onPage(u"registrationEmail"_s)->property("errorText").toString(), emailError);
    // The way back and on through the forgotten password page covers the remaining links: sign-in,
    // reset, then registration from there.
    app->click(u"signInLink"_s);
    EXPECT_EQ(location(), u"/auth"_s);
    app->click(u"forgotPasswordLink"_s);
    EXPECT_EQ(location(), u"/forgot_password"_s);
    app->click(u"registrationLink"_s);
    EXPECT_EQ(location(), u"/registration"_s);
}

TEST_F(AuthScreens, TheRegistrationPageIsCleanClosedOpenAndWithErrors)
{
    open(u"/registration"_s);
    ASSERT_NE(app->onPage(u"registrationPage"_s), nullptr);
    // onPage() skips hidden items, so this holds whether the closed section hides the field or
    // does not create it.
    EXPECT_FALSE(app->onPage(u"registrationRefCode"_s)) << "the referral code starts closed";
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"registration"_s);

    app->click(u"referralToggle"_s);
    // The section opens with an animation; the field and the chevron's angle are checked only once
    // it has had time to end.
    app->kit().settle(400);
    ASSERT_NE(app->onPage(u"registrationRefCode"_s), nullptr);
    EXPECT_EQ(app->onPage(u"referralChevron"_s)->rotation(), 180);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"registration_referral_open"_s);

    // Different passwords: both fields say so, in each language; nothing is sent.
    app->type(u"registrationEmail"_s, u"new@orlix.test"_s);
    app->type(u"registrationPassword"_s, u"first-password"_s);
    app->type(u"registrationRepeatePassword"_s, u"other-password"_s);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"registration_errors"_s,
                              [this] { runSync(store()->validateRegistrationRequest(), 5s); });
    // One mistake is reported on two fields, so the texts must be equal; the next check rules out
    // that they are equal because both are empty.
    EXPECT_EQ(store()->errorMessagePassword(), store()->errorMessageRepeatePassword());
    EXPECT_FALSE(store()->errorMessagePassword().isEmpty());
    EXPECT_TRUE(seenRequests().isEmpty());

    // A second tap closes it again.
    app->click(u"referralToggle"_s);
    app->kit().settle(400);
    EXPECT_EQ(app->onPage(u"registrationRefCode"_s), nullptr);
}

TEST_F(AuthScreens, AReferralTapWhileOpeningTurnsItBackFromWhereItIs)
{
    open(u"/registration"_s);
    QQuickItem *section = app->onPage(u"referralSection"_s);
    ASSERT_NE(section, nullptr);
    app->click(u"referralToggle"_s);
    // Short enough to stop inside the animation. The bounds below are strict, so a section that is
    // already fully open, or has not started, fails the test here and not later.
    app->kit().settle(100);
    const double midway = section->property("expansion").toDouble();
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    app->click(u"referralToggle"_s);
    app->kit().settle(20);
    // Shortly after the second tap the section may be at most a little further open than it was.
    // From 0.4, for example, up to 0.5 passes, while a jump to fully open before closing fails.
    EXPECT_LE(section->property("expansion").toDouble(), midway + 0.1);
    app->kit().settle(400);
    EXPECT_EQ(section->property("expansion").toDouble(), 0.0);
}

TEST_F(AuthScreens, APersonRegistersThenConfirmsAndIsSignedIn)
{
    const QString email = u"new.person@orlix.test"_s;
    const QString password = u"a new password"_s;
    open(u"/registration"_s);
    app->type(u"registrationEmail"_s, email);
    app->type(u"registrationPassword"_s, password);
    app->type(u"registrationRepeatePassword"_s, password);
    app->click(u"signUpButton"_s);
    // The notice appears only after the backend has answered, so the open dialog is the sign that
    // the registration went through.
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return openDialogs() == 1; }));
    app->kit().settle();
    EXPECT_EQ(topDialogKind(), u"NoticeDialogModel"_s);
    EXPECT_TRUE(seenRequests().contains(u"POST /api/account"_s));
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"registration_notice"_s);

    // The notice's button leads to the sign-in with the e-mail kept (a click
    // beside the notice only closes it).
    app->click(u"alertOk"_s);
    app->kit().settle();
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_EQ(location(), u"/auth"_s);
    // Shows that the e-mail outlives the change of page; the password does not, which is why it is
    // set again below.
    EXPECT_EQ(app->textOf(u"authEmail"_s), email);

    // The confirmation page checks the confirmation by signing in with the
    // form's account (here filled again, as after the registration).
    store()->setPasswordText(password);
    open(u"/mail_confirmation"_s);
    ASSERT_NE(app->onPage(u"mailConfirmationPage"_s), nullptr);
    // Opened without an extra, the page has the check button and no sign-in link.
    EXPECT_EQ(app->onPage(u"signInLink"_s), nullptr);
    app->click(u"checkConfirmationButton"_s);
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return location() == u"/home"; }));
    // The home location carries the e-mail in its extra, which tells this arrival from an ordinary
    // sign-in.
    EXPECT_EQ(topExtra().toMap().value(u"emailAfterRegistration"_s).toString(), email);
}

TEST_F(AuthScreens, TheMailConfirmationPageIsCleanInBothForms)
{
    open(u"/mail_confirmation"_s);
    ASSERT_NE(app->onPage(u"checkConfirmationButton"_s), nullptr);
    EXPECT_EQ(app->onPage(u"signInLink"_s), nullptr);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"mail_confirmation"_s);

    // The same path again, now with true as its extra: the page must change to the form used after
    // a reset, where the sign-in link takes the place of the check button.
    open(u"/mail_confirmation"_s, true);
    EXPECT_EQ(app->onPage(u"checkConfirmationButton"_s), nullptr);
    ASSERT_NE(app->onPage(u"signInLink"_s), nullptr);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"mail_confirmation_after_reset"_s);
    app->click(u"signInLink"_s);
    EXPECT_EQ(location(), u"/auth"_s);
}

TEST_F(AuthScreens, APasswordResetCountsDownBeforeItSendsAgain)
{
    open(u"/forgot_password"_s);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"forgot_password"_s);
    EXPECT_EQ(app->textOf(u"resetButton"_s), u"Reset password"_s);

    app->type(u"forgotPasswordEmail"_s, kAccountUser);
    app->click(u"resetButton"_s);
    // A running timer is the sign that the backend accepted the reset; a refused one leaves it
    // finished, as the failure test checks.
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return !store()->isTimerFinished(); }));
    app->kit().settle();
    // The countdown shows 59 from the start. Virtual time has not moved yet, so the label is exact
    // however long the real reply took.
    EXPECT_EQ(app->textOf(u"resetButton"_s), u"Send again in 59 sec"_s);
    EXPECT_LT(app->onPage(u"resetButton"_s)->opacity(), 1.0);
    EXPECT_EQ(topDialogKind(), u"NoticeDialogModel"_s);
    // The notice lies over the page, so it has to go before the page's layout and button are
    // checked.
    closeTopDialog();
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"forgot_password_countdown"_s);

    // Taps during the countdown send nothing.
    app->click(u"resetButton"_s);
    app->kit().settle();
    // The exact count matters: one request from the first tap and none from the tap during the
    // countdown.
    EXPECT_EQ(seenRequests().count(u"POST /api/auth/reset_password"_s), 1);

    // 59 less 58 leaves 1, the last second with a disabled button. One second more ends the
    // countdown and the label becomes "Send again".
    time.advance(58s);
    app->kit().settle();
    EXPECT_EQ(app->textOf(u"resetButton"_s), u"Send again in 1 sec"_s);
    time.advance(1s);
    app->kit().settle();
    EXPECT_EQ(app->textOf(u"resetButton"_s), u"Send again"_s);
    EXPECT_EQ(app->onPage(u"resetButton"_s)->opacity(), 1.0);
    app->click(u"resetButton"_s);
    // Two requests in all: the first one and this one. A restarted timer then shows that the
    // second was accepted too.
    ASSERT_TRUE(
        AppScreenView::waitUntil([this] { return seenRequests().count(u"POST /api/auth/reset_password"_s) == 2; }));
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return !store()->isTimerFinished(); }));
    // The first notice was closed above, so one open dialog here is the notice of the second
    // reset.
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return openDialogs() == 1; }));
    closeTopDialog();

    // The sign-in link stops the countdown on the way out.
    app->click(u"signInLink"_s);
    EXPECT_EQ(location(), u"/auth"_s);
    EXPECT_TRUE(store()->isTimerFinished());
    // With this flag set again the button is back to its first label and enabled, as in the first
    // rows of the rule's table.
    EXPECT_TRUE(store()->isButtonForgetShowed());
}

TEST_F(AuthScreens, AFailedResetShowsTheErrorAndKeepsTheButton)
{
    // Arranged before the page sends anything. The path is given without the "/api" prefix that
    // the list of seen requests shows.
    failNext(u"POST"_s, u"/auth/reset_password"_s, 500, u"error.injected"_s);
    open(u"/forgot_password"_s);
    app->type(u"forgotPasswordEmail"_s, kAccountUser);
    app->click(u"resetButton"_s);
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return !snackBarTexts().isEmpty(); }));
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return !store()->methodIsLoading(); }));
    app->kit().settle();
    // A failed reset starts no countdown, so the person can try again at once.
    EXPECT_EQ(app->textOf(u"resetButton"_s), u"Reset password"_s);
    EXPECT_TRUE(store()->isTimerFinished());
}

TEST_F(AuthScreens, TheSupportFooterAsksBeforeOpeningTheSite)
{
    open(u"/auth"_s);
    app->click(u"supportLink"_s);
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return openDialogs() == 1; }));
    app->kit().settle();
    EXPECT_EQ(topDialogKind(), u"ConfirmationAlertDialogModel"_s);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"auth_open_site"_s);
    // The question alone must not open the site; the count may change only with the confirmation.
    EXPECT_EQ(siteOpens, 0);
    // Confirms through the model instead of a click on the button. Closing the dialog is a step of
    // its own here.
    qobject_cast<ConfirmationAlertDialogModel *>(topDialogModel())->confirm();
    closeTopDialog();
    EXPECT_EQ(siteOpens, 1);
}

// The same question by keyboard, as the dialog layer shows it: the focus
// starts on "No", Tab goes left to right to "Ok" and round; Escape, or
// "No" pressed with Space, closes it and the focus is back on the link with
// its ring. Nothing is opened.
TEST_F(AuthScreens, TheSiteQuestionByKeyboardGoesLeftToRightAndGivesTheFocusBack)
{
    open(u"/auth"_s);
    // Both rounds run on the same page. The second starts with the focus already on the link,
    // where the first has to leave it, and so needs no Tab to get there.
    for (const QString &closing : {u"Escape"_s, u"Space"_s}) {
        SCOPED_TRACE(closing.toStdString());
        // The number of presses is limited, so a link that Tab cannot reach fails at the next
        // check instead of looping for ever.
        for (int presses = 0; presses < 12 && app->focusedControl() != u"supportLink"; ++presses)
            app->pressKeys({u"Tab"_s});
        ASSERT_EQ(app->focusedControl(), u"supportLink"_s);
        app->pressKeys({u"Return"_s});
        ASSERT_TRUE(AppScreenView::waitUntil([this] { return openDialogs() == 1; }));
        ASSERT_TRUE(AppScreenView::waitUntil([this] { return app->focusedControl() == u"alertCancel"; }))
            << app->focusedControl().toStdString();
        // Taken while "No" has the focus, because the position is read from the focused item and
        // the next Tab moves on. Scene coordinates make the two buttons comparable whatever their
        // parents are.
        const double no = app->kit().window().activeFocusItem()->mapToScene(QPointF(0, 0)).x();
        app->pressKeys({u"Tab"_s});
        ASSERT_EQ(app->focusedControl(), u"alertOk"_s);
        EXPECT_LT(no, app->kit().window().activeFocusItem()->mapToScene(QPointF(0, 0)).x()) << "left to right";
        // The way round also puts the focus back on "No", which the Space of the second round
        // needs in order to press it.
        app->pressKeys({u"Tab"_s});
        EXPECT_EQ(app->focusedControl(), u"alertCancel"_s) << "round, inside the dialog";
        app->pressKeys({closing});
        ASSERT_TRUE(AppScreenView::waitUntil([this] { return openDialogs() == 0; }));
        app->kit().settle();
        EXPECT_EQ(app->focusedControl(), u"supportLink"_s);
        EXPECT_TRUE(app->ringShown());
    }
    EXPECT_EQ(siteOpens, 0);
}

TEST_F(AuthScreens, NoFooterWithoutAnAcceptableSiteLink)
{
    // Set before the page is opened, so the page finds no valid link from the start.
    siteLink = false;
    open(u"/auth"_s);
    EXPECT_EQ(app->onPage(u"supportLink"_s), nullptr);
    // The footer as a whole must be gone, not just the link in it.
    EXPECT_EQ(app->onPage(u"authFooter"_s), nullptr);
}

} // namespace
} // namespace orlix::test
