#pragma once

#include "app/navigation/store_messages.h"
#include "shared/async/scheduler.h"
#include "shared/state/property_signals.h"

#include <QCoroTask>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class AppNavigationService;
class AuthService;
class MainService;
class TextLookup;

// The state of the four sign-in screens ("/auth", "/registration",
// "/forgot_password", "/mail_confirmation"): the fields with their error
// texts, the busy flags, the resend countdown and the way to "/home". One per
// auth shell, so the e-mail, a running countdown and the busy flag carry over
// between those screens.
class AuthStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in shell")
    Q_PROPERTY(QString emailText READ emailText NOTIFY emailTextChanged BINDABLE bindableEmailText)
    Q_PROPERTY(QString errorMessageEmail READ errorMessageEmail NOTIFY errorMessageEmailChanged BINDABLE
                   bindableErrorMessageEmail)
    Q_PROPERTY(QString passwordText READ passwordText NOTIFY passwordTextChanged BINDABLE bindablePasswordText)
    Q_PROPERTY(QString errorMessagePassword READ errorMessagePassword NOTIFY errorMessagePasswordChanged BINDABLE
                   bindableErrorMessagePassword)
    Q_PROPERTY(QString refCodeText READ refCodeText NOTIFY refCodeTextChanged BINDABLE bindableRefCodeText)
    Q_PROPERTY(QString errorMessageRefCode READ errorMessageRefCode NOTIFY errorMessageRefCodeChanged BINDABLE
                   bindableErrorMessageRefCode)
    Q_PROPERTY(
        QString repeatePassword READ repeatePassword NOTIFY repeatePasswordChanged BINDABLE bindableRepeatePassword)
    Q_PROPERTY(QString errorMessageRepeatePassword READ errorMessageRepeatePassword NOTIFY
                   errorMessageRepeatePasswordChanged BINDABLE bindableErrorMessageRepeatePassword)
    Q_PROPERTY(bool isLoadingStatusButton READ isLoadingStatusButton NOTIFY isLoadingStatusButtonChanged BINDABLE
                   bindableIsLoadingStatusButton)
    Q_PROPERTY(bool methodIsLoading READ methodIsLoading NOTIFY methodIsLoadingChanged BINDABLE bindableMethodIsLoading)
    Q_PROPERTY(
        int secondsRemaining READ secondsRemaining NOTIFY secondsRemainingChanged BINDABLE bindableSecondsRemaining)
    Q_PROPERTY(bool isTimerFinished READ isTimerFinished NOTIFY isTimerFinishedChanged BINDABLE bindableIsTimerFinished)
    Q_PROPERTY(bool isButtonForgetShowed READ isButtonForgetShowed NOTIFY isButtonForgetShowedChanged BINDABLE
                   bindableIsButtonForgetShowed)
    Q_PROPERTY(bool canResend READ canResend NOTIFY canResendChanged BINDABLE bindableCanResend)

public:
    static constexpr int kCountdownSeconds = 59;

    struct Dependencies {
        std::shared_ptr<AuthService> service;
        std::shared_ptr<MainService> main;
        std::shared_ptr<AppNavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
        Scheduler *scheduler = nullptr;
        // Whether a sign-in just made lives in memory only (the system
        // keyring is missing or locked); the user is told so once it is made.
        std::function<bool()> signInKeptForThisRunOnly;
        // Whether the start found a stored sign-in it could not read for the
        // same reason; the sign-in screen then tells the user so.
        std::function<bool()> storedSignInLocked = {};
        // The settings folder when no setting reaches the disk (the
        // preferences file cannot be read or saved), which ends the sign-in
        // with the run too; the user is told so, and why, instead.
        std::function<std::optional<QString>()> unsavedSettingsFolder = {};
    };

    explicit AuthStore(Dependencies dependencies, QObject *parent = nullptr);
    ~AuthStore() override;

    QString emailText() const { return emailText_; }
    QString errorMessageEmail() const { return errorMessageEmail_; }
    QString passwordText() const { return passwordText_; }
    QString errorMessagePassword() const { return errorMessagePassword_; }
    QString refCodeText() const { return refCodeText_; }
    QString errorMessageRefCode() const { return errorMessageRefCode_; }
    QString repeatePassword() const { return repeatePassword_; }
    QString errorMessageRepeatePassword() const { return errorMessageRepeatePassword_; }
    bool isLoadingStatusButton() const { return isLoadingStatusButton_; }
    bool methodIsLoading() const { return methodIsLoading_; }
    int secondsRemaining() const { return secondsRemaining_; }
    bool isTimerFinished() const { return isTimerFinished_; }
    bool isButtonForgetShowed() const { return isButtonForgetShowed_; }
    // The recovery screen takes a new send: no request runs, and no recovery
    // e-mail was sent yet (or the e-mail was edited since) or the countdown ended.
    bool canResend() const { return canResend_; }
    bool isEmailPrefilled() const { return isEmailPrefilled_; }

    QBindable<QString> bindableEmailText() { return &emailText_; }
    QBindable<QString> bindableErrorMessageEmail() { return &errorMessageEmail_; }
    QBindable<QString> bindablePasswordText() { return &passwordText_; }
    QBindable<QString> bindableErrorMessagePassword() { return &errorMessagePassword_; }
    QBindable<QString> bindableRefCodeText() { return &refCodeText_; }
    QBindable<QString> bindableErrorMessageRefCode() { return &errorMessageRefCode_; }
    QBindable<QString> bindableRepeatePassword() { return &repeatePassword_; }
    QBindable<QString> bindableErrorMessageRepeatePassword() { return &errorMessageRepeatePassword_; }
    QBindable<bool> bindableIsLoadingStatusButton() { return &isLoadingStatusButton_; }
    QBindable<bool> bindableMethodIsLoading() { return &methodIsLoading_; }
    QBindable<int> bindableSecondsRemaining() { return &secondsRemaining_; }
    QBindable<bool> bindableIsTimerFinished() { return &isTimerFinished_; }
    QBindable<bool> bindableIsButtonForgetShowed() { return &isButtonForgetShowed_; }
    QBindable<bool> bindableCanResend() { return &canResend_; }

    // The fields' edits, each in one action.
    Q_INVOKABLE void setEmailText(const QString &text);
    Q_INVOKABLE void setPasswordText(const QString &text);
    Q_INVOKABLE void setRepeatePassword(const QString &text);
    Q_INVOKABLE void setRefCodeText(const QString &text);

    QCoro::Task<> validateLoginRequest();
    QCoro::Task<> validateRegistrationRequest();
    QCoro::Task<> forgotPassword();
    QCoro::Task<> checkIsApproved();
    // The same for the screens' buttons, which do not wait; a failure is
    // logged. A button is ignored while a request runs.
    Q_INVOKABLE void submitLogin();
    Q_INVOKABLE void submitRegistration();
    Q_INVOKABLE void submitForgotPassword();
    Q_INVOKABLE void submitCheckIsApproved();

    Q_INVOKABLE void openAuthScreen();
    Q_INVOKABLE void openRegistrationScreen();
    Q_INVOKABLE void openForgotPasswordScreen();
    Q_INVOKABLE void clearTimer();
    void openHomeScreen(bool isRegistration);

    void updateLoadingStatusButton(bool value);
    void updateLoadingMethodAuthStatusButton(bool value);

    // The e-mail field's rule, in one action.
    void validateEmail();

Q_SIGNALS:
    void emailTextChanged();
    void errorMessageEmailChanged();
    void passwordTextChanged();
    void errorMessagePasswordChanged();
    void refCodeTextChanged();
    void errorMessageRefCodeChanged();
    void repeatePasswordChanged();
    void errorMessageRepeatePasswordChanged();
    void isLoadingStatusButtonChanged();
    void methodIsLoadingChanged();
    void secondsRemainingChanged();
    void isTimerFinishedChanged();
    void isButtonForgetShowedChanged();
    void canResendChanged();

private:
    QCoro::Task<> signInRequest(bool isRegistration);
    void startTimer();
    void tick();
    void cleanPasswordVar();
    QString validatePasswordText(const QString &text) const;

    Dependencies dependencies_;
    StoreMessages messages_;
    TimerHandle timer_;
    bool isEmailPrefilled_ = false;

    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, emailText_)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, errorMessageEmail_)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, passwordText_)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, errorMessagePassword_)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, refCodeText_)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, errorMessageRefCode_)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, repeatePassword_)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, QString, errorMessageRepeatePassword_)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AuthStore, bool, isLoadingStatusButton_, false)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AuthStore, bool, methodIsLoading_, false)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AuthStore, int, secondsRemaining_, kCountdownSeconds)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AuthStore, bool, isTimerFinished_, true)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AuthStore, bool, isButtonForgetShowed_, true)
    Q_OBJECT_BINDABLE_PROPERTY(AuthStore, bool, canResend_)
    PropertySignals signals_;
};

} // namespace orlix
