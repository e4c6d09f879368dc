/*
 * Drives the sign-in, registration and password recovery forms. Edits clear the matching errors; a
 * submit method starts a coroutine unless a request runs, and the coroutine calls the auth service
 * and shows the outcome as a notice, a snack bar or a move to another route. Requests share the
 * busy flag methodIsLoading_, which a BusyUntilDone drops on every way out. A recovery mail that
 * went out starts a countdown, and canResend_ is derived from its state and the busy flag.
 */
#include "app/auth/auth_store.h"

#include "app/navigation/app_navigation_service.h"
#include "app/router/router.h"
#include "app/services/auth/auth_service.h"
#include "app/services/main/main_service.h"
#include "app/stores/form_rules.h"
#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

#include <QPointer>
#include <QVariantMap>

namespace orlix {

namespace {

// Turns a busy flag off when the request ends, however it ends, unless the
// store went meanwhile.
class BusyUntilDone {
public:
    // Does not raise the flag itself; the caller sets it to true.
    BusyUntilDone(AuthStore *store, void (AuthStore::*set)(bool)) : store_(store), set_(set) {}
    ~BusyUntilDone()
    {
        if (store_)
            (store_.data()->*set_)(false);
    }
    BusyUntilDone(const BusyUntilDone &) = delete;
    BusyUntilDone &operator=(const BusyUntilDone &) = delete;

private:
    QPointer<AuthStore> store_;
    void (AuthStore::*set_)(bool);
};

} // namespace

// messages_ is built from the member dependencies_, since the parameter has been moved from by
// then; this relies on dependencies_ being declared first in the class.
AuthStore::AuthStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies)), messages_(dependencies_.navigation, dependencies_.texts)
{
    signals_.connect(emailText_, this, &AuthStore::emailTextChanged);
    signals_.connect(errorMessageEmail_, this, &AuthStore::errorMessageEmailChanged);
    signals_.connect(passwordText_, this, &AuthStore::passwordTextChanged);
    signals_.connect(errorMessagePassword_, this, &AuthStore::errorMessagePasswordChanged);
    signals_.connect(refCodeText_, this, &AuthStore::refCodeTextChanged);
    signals_.connect(errorMessageRefCode_, this, &AuthStore::errorMessageRefCodeChanged);
    signals_.connect(repeatePassword_, this, &AuthStore::repeatePasswordChanged);
    signals_.connect(errorMessageRepeatePassword_, this, &AuthStore::errorMessageRepeatePasswordChanged);
    signals_.connect(isLoadingStatusButton_, this, &AuthStore::isLoadingStatusButtonChanged);
    signals_.connect(methodIsLoading_, this, &AuthStore::methodIsLoadingChanged);
    signals_.connect(secondsRemaining_, this, &AuthStore::secondsRemainingChanged);
    signals_.connect(isTimerFinished_, this, &AuthStore::isTimerFinishedChanged);
    signals_.connect(isButtonForgetShowed_, this, &AuthStore::isButtonForgetShowedChanged);
    signals_.connect(canResend_, this, &AuthStore::canResendChanged);
    // Re-evaluated when a property it reads changes. At the start nothing is running and both
    // other flags are true, so a send is allowed.
    canResend_.setBinding(
        [this] { return !methodIsLoading_.value() && (isButtonForgetShowed_.value() || isTimerFinished_.value()); });

    // The saved login name fills the e-mail field.
    updateLoadingStatusButton(true);
    if (const std::optional<QString> name = dependencies_.service->fetchUsername())
        setEmailText(*name);
    // Settled once here: an address typed later does not count as prefilled, and openAuthScreen
    // and openRegistrationScreen depend on that.
    isEmailPrefilled_ = !emailText_.value().isEmpty();
    updateLoadingStatusButton(false);
    // Signed out only because the keyring would not open: said as after a
    // sign-in that cannot be kept, not left for the user to wonder.
    if (dependencies_.storedSignInLocked && dependencies_.storedSignInLocked())
        messages_.showSnackBar(messages_.texts().keychainUnavailableNotice());
}

AuthStore::~AuthStore()
{
    // The periodic callback holds a raw this, so it must not outlive the store.
    timer_.cancel();
}

void AuthStore::setEmailText(const QString &text)
{
    ActionGuard action;
    // The countdown belongs to the address the mail went to, so an edit while it runs drops it and
    // offers the reset anew. Once it has ended, an edit leaves its state as it is.
    if (!isTimerFinished_.value())
        clearTimer();
    emailText_ = text;
    errorMessageEmail_ = QString();
}

void AuthStore::setPasswordText(const QString &text)
{
    ActionGuard action;
    passwordText_ = text;
    // A mismatch writes the same text to both password fields, so editing either one clears both
    // errors.
    errorMessagePassword_ = QString();
    errorMessageRepeatePassword_ = QString();
}

void AuthStore::setRepeatePassword(const QString &text)
{
    ActionGuard action;
    repeatePassword_ = text;
    errorMessageRepeatePassword_ = QString();
    errorMessagePassword_ = QString();
}

void AuthStore::setRefCodeText(const QString &text)
{
    ActionGuard action;
    refCodeText_ = text;
    errorMessageRefCode_ = QString();
}

void AuthStore::validateEmail()
{
    // The qualifier picks the free function; the bare name would find this method.
    errorMessageEmail_ = orlix::validateEmail(emailText_.value(), messages_.texts());
}

QString AuthStore::validatePasswordText(const QString &text) const
{
    return validatePassword(text, messages_.texts());
}

QCoro::Task<> AuthStore::validateLoginRequest()
{
    {
        // Both flags go up before the first wait, so a second tap finds methodIsLoading_ set in
        // submitLogin and is ignored.
        ActionGuard action;
        isLoadingStatusButton_ = true;
        methodIsLoading_ = true;
    }
    BusyUntilDone button(this, &AuthStore::updateLoadingStatusButton);
    BusyUntilDone method(this, &AuthStore::updateLoadingMethodAuthStatusButton);
    {
        ActionGuard action;
        validateEmail();
        errorMessagePassword_ = validatePasswordText(passwordText_.value());
    }
    if (errorMessageEmail_.value().isEmpty() && errorMessagePassword_.value().isEmpty()) {
        auto signingIn = signInRequest(false);
        co_await std::move(signingIn);
    }
}

QCoro::Task<> AuthStore::signInRequest(bool isRegistration)
{
    // Tells after the wait whether the store still exists; no member may be touched before that
    // check.
    QPointer<AuthStore> self(this);
    updateLoadingMethodAuthStatusButton(true);
    BusyUntilDone method(this, &AuthStore::updateLoadingMethodAuthStatusButton);
    // The service outlives the store; the store may go while this waits.
    std::shared_ptr<AuthService> service = dependencies_.service;
    // These copies live in the coroutine, so they stay valid and unchanged if the fields are
    // edited during the wait.
    const QString email = emailText_.value();
    const QString password = passwordText_.value();
    auto signingIn = service->login(email, password);
    const RemoteResult<bool> result = co_await std::move(signingIn);
    if (!self)
        co_return;
    // Three outcomes: an error, true for a completed sign-in, and false for an account reported as
    // not active.
    if (!result) {
        messages_.showRemoteError(result.error(), messages_.texts().loginFailed());
    } else if (*result) {
        openHomeScreen(isRegistration);
        // Unsaved settings lose the sign-in too, so this notice replaces the keyring one and only
        // one of them is shown. Either callback may be unset, and calling an empty std::function
        // throws.
        const std::optional<QString> unsavedFolder =
            dependencies_.unsavedSettingsFolder ? dependencies_.unsavedSettingsFolder() : std::nullopt;
        if (unsavedFolder)
            messages_.showSnackBar(messages_.texts().settingsKeptForThisRunOnly(*unsavedFolder));
        else if (dependencies_.signInKeptForThisRunOnly && dependencies_.signInKeptForThisRunOnly())
            messages_.showSnackBar(messages_.texts().keychainUnavailableNotice());
    } else {
        messages_.showNotice(this, messages_.texts().userNonActiveTitle(), messages_.texts().userNonActiveMessage());
    }
}

QCoro::Task<> AuthStore::validateRegistrationRequest()
{
    QPointer<AuthStore> self(this);
    {
        ActionGuard action;
        isLoadingStatusButton_ = true;
        methodIsLoading_ = true;
    }
    BusyUntilDone button(this, &AuthStore::updateLoadingStatusButton);
    BusyUntilDone method(this, &AuthStore::updateLoadingMethodAuthStatusButton);
    validateEmail();
    {
        ActionGuard action;
        errorMessagePassword_ = validatePasswordText(passwordText_.value());
        errorMessageRepeatePassword_ = validatePasswordText(repeatePassword_.value());
    }
    // Runs after the two field checks and overwrites their texts, so differing passwords show the
    // mismatch on both fields even if one also breaks the password rule.
    if (repeatePassword_.value() != passwordText_.value()) {
        ActionGuard action;
        errorMessageRepeatePassword_ = messages_.texts().passwordsNotEquals();
        errorMessagePassword_ = messages_.texts().passwordsNotEquals();
    }
    if (!errorMessageEmail_.value().isEmpty() || !errorMessagePassword_.value().isEmpty() ||
        !errorMessageRepeatePassword_.value().isEmpty())
        co_return;

    std::shared_ptr<AuthService> service = dependencies_.service;
    const QString email = emailText_.value();
    const QString password = passwordText_.value();
    const QString refCode = refCodeText_.value();
    auto registering = service->registration(email, password, refCode);
    const RemoteResult<bool> result = co_await std::move(registering);
    if (!self)
        co_return;
    if (result) {
        messages_.showNoticeWithAction(this, messages_.texts().checkEmailTitle(),
                                       messages_.texts().confirmationDescription(), [this] { openAuthScreen(); });
    } else {
        messages_.showRemoteError(result.error(), messages_.texts().registrationFailed());
    }
}

QCoro::Task<> AuthStore::forgotPassword()
{
    QPointer<AuthStore> self(this);
    // Checked before the busy flag goes up, so a bad address returns without the flag changing.
    validateEmail();
    if (!errorMessageEmail_.value().isEmpty())
        co_return;
    updateLoadingMethodAuthStatusButton(true);
    BusyUntilDone method(this, &AuthStore::updateLoadingMethodAuthStatusButton);
    std::shared_ptr<AuthService> service = dependencies_.service;
    const QString email = emailText_.value();
    auto sending = service->forgotPassword(email);
    const RemoteResult<bool> result = co_await std::move(sending);
    if (!self)
        co_return;
    if (!result) {
        messages_.showRemoteError(result.error(), messages_.texts().forgetPasswordError());
        co_return;
    }
    {
        ActionGuard action;
        // With both flags false, canResend_ stays false for the whole countdown.
        // isButtonForgetShowed_ remains false afterwards, so the button then says to send again
        // instead of offering the first reset.
        isTimerFinished_ = false;
        secondsRemaining_ = kCountdownSeconds;
        if (isButtonForgetShowed_.value())
            isButtonForgetShowed_ = false;
    }
    startTimer();
    messages_.showNotice(this, messages_.texts().checkEmailTitle(), messages_.texts().checkEmailDescription());
}

QCoro::Task<> AuthStore::checkIsApproved()
{
    if (isLoadingStatusButton_.value())
        co_return;
    updateLoadingStatusButton(true);
    BusyUntilDone button(this, &AuthStore::updateLoadingStatusButton);
    // Uses whatever e-mail and password the store holds now, without validating them; true makes
    // openHomeScreen pass the e-mail on.
    auto signingIn = signInRequest(true);
    co_await std::move(signingIn);
}

void AuthStore::submitLogin()
{
    if (!methodIsLoading_.value())
        spawn(validateLoginRequest(), QStringLiteral("sign-in"));
}

void AuthStore::submitRegistration()
{
    if (!methodIsLoading_.value())
        spawn(validateRegistrationRequest(), QStringLiteral("registration"));
}

void AuthStore::submitForgotPassword()
{
    if (canResend_.value())
        spawn(forgotPassword(), QStringLiteral("password recovery"));
}

void AuthStore::submitCheckIsApproved()
{
    if (!methodIsLoading_.value())
        spawn(checkIsApproved(), QStringLiteral("the mail confirmation check"));
}

void AuthStore::openAuthScreen()
{
    // With a prefilled e-mail the typed passwords are kept across the move; otherwise they are
    // wiped.
    if (!isEmailPrefilled_)
        cleanPasswordVar();
    dependencies_.navigation->go(QStringLiteral("/auth"));
}

void AuthStore::openRegistrationScreen()
{
    if (!isEmailPrefilled_)
        cleanPasswordVar();
    dependencies_.navigation->go(QStringLiteral("/registration"));
}

void AuthStore::openForgotPasswordScreen()
{
    cleanPasswordVar();
    dependencies_.navigation->go(QStringLiteral("/forgot_password"));
}

// Restores the starting state, as if no mail had been sent: 59 seconds and both flags true, so
// canResend_ holds again unless a request is running.
void AuthStore::clearTimer()
{
    timer_.cancel();
    ActionGuard action;
    isTimerFinished_ = true;
    secondsRemaining_ = kCountdownSeconds;
    isButtonForgetShowed_ = true;
}

void AuthStore::openHomeScreen(bool isRegistration)
{
    dependencies_.main->setNavigationBlock(SidebarItems::Home, 0);
    const QVariantMap extra{{QStringLiteral("emailAfterRegistration"), isRegistration ? emailText_.value() : QString()},
                            {QStringLiteral("isNotBackground"), true}};
    dependencies_.navigation->go(QStringLiteral("/home"), extra);
}

void AuthStore::updateLoadingStatusButton(bool value)
{
    isLoadingStatusButton_ = value;
}

void AuthStore::updateLoadingMethodAuthStatusButton(bool value)
{
    methodIsLoading_ = value;
}

void AuthStore::startTimer()
{
    // A countdown still running is cancelled first, so two timers never lower the same counter.
    // The caller must set secondsRemaining_, which is not reset here.
    timer_.cancel();
    isTimerFinished_ = false;
    timer_ = dependencies_.scheduler->periodic(std::chrono::seconds(1), [this] { tick(); });
}

void AuthStore::tick()
{
    if (secondsRemaining_.value() <= 0)
        return;
    ActionGuard action;
    secondsRemaining_ = secondsRemaining_.value() - 1;
    // From 59, the 59th tick takes 1 to 0, stops the timer and marks it finished, which lets
    // canResend_ turn true.
    if (secondsRemaining_.value() == 0) {
        timer_.cancel();
        isTimerFinished_ = true;
    }
}

// Clears both passwords with their errors; the e-mail and the referral code stay for the next
// screen.
void AuthStore::cleanPasswordVar()
{
    ActionGuard action;
    passwordText_ = QString();
    errorMessagePassword_ = QString();
    repeatePassword_ = QString();
    errorMessageRepeatePassword_ = QString();
}

} // namespace orlix
