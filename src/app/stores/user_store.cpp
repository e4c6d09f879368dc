/*
 * Shows the user service's account state as bindable properties and runs the account actions on
 * top of it: sign-out, the password form and two notices. State flows one way, from the service
 * through bindings into the store, while actions call the service and wait for its answer.
 * Sign-out and the password change are coroutines that can outlive the store, so they keep shared
 * pointers or copies for use after a wait and reach the store through a QPointer. Losing
 * activation during a session leads to a dialog whose callback starts the same sign-out that
 * requestLogout offers.
 */
#include "app/stores/user_store.h"

#include "app/navigation/app_navigation_service.h"
#include "app/navigation/error_dialog_model.h"
#include "app/navigation/notice_dialog_models.h"
#include "app/router/router.h"
#include "app/services/main/main_service.h"
#include "app/services/user/user_service.h"
#include "app/stores/form_rules.h"
#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

#include <QPointer>

namespace orlix {

UserStore::UserStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies)), messages_(dependencies_.navigation, dependencies_.texts)
{
    signals_.connect(isLoadingInitUser_, this, &UserStore::isLoadingInitUserChanged);
    signals_.connect(isErrorInitUser_, this, &UserStore::isErrorInitUserChanged);
    signals_.connect(isUserActive_, this, &UserStore::isUserActiveChanged);
    signals_.connect(username_, this, &UserStore::usernameChanged);
    signals_.connect(currentIp_, this, &UserStore::currentIpChanged);
    signals_.connect(currentCountry_, this, &UserStore::currentCountryChanged);
    signals_.connect(currentPasswordText_, this, &UserStore::currentPasswordTextChanged);
    signals_.connect(errorMessageCurrentPassword_, this, &UserStore::errorMessageCurrentPasswordChanged);
    signals_.connect(newPasswordText_, this, &UserStore::newPasswordTextChanged);
    signals_.connect(errorMessageNewPassword_, this, &UserStore::errorMessageNewPasswordChanged);
    signals_.connect(repeatNewPasswordText_, this, &UserStore::repeatNewPasswordTextChanged);
    signals_.connect(errorMessageRepeatNewPassword_, this, &UserStore::errorMessageRepeatNewPasswordChanged);

    mirrorService();
    // Added after the bindings, so the values they bring in first raise no dialog; only a later
    // change calls the handler. The notifier is stored because destroying it would end the watch.
    notActivatedWatch_ = isUserActive_.addNotifier([this] { onUserActiveChanged(); });
    showRegistrationNotice();
}

void UserStore::mirrorService()
{
    // Bindings, not copies: writes go to the service and come back here; they
    // end with the store.
    UserService *s = dependencies_.service.get();
    isLoadingInitUser_.setBinding([s] { return s->isLoadingInitUser().value(); });
    isErrorInitUser_.setBinding([s] { return s->isErrorInitUser().value(); });
    isUserActive_.setBinding([s] { return s->isUserActive().value(); });
    // Depends on the whole user, but a user update that keeps the same username leaves this
    // property unchanged and its observers unnotified.
    username_.setBinding([s] { return s->currentUser().value().username; });
    currentIp_.setBinding([s] { return s->currentIp().value(); });
    currentCountry_.setBinding([s] { return s->currentCountry().value(); });
    currentUser_.setBinding([s] { return s->currentUser().value(); });
    personalInfo_.setBinding([s] { return s->personalInfo().value(); });
    activeUserPlan_.setBinding([s] { return s->activeUserPlan().value(); });
    trafficQuota_.setBinding([s] { return s->trafficQuota().value(); });
}

// Asks the service for both values. Active with a session: nothing. Inactive without a session:
// nothing. Inactive with a session: the dialog.
void UserStore::onUserActiveChanged()
{
    // Only a signed-in account that stopped being activated; the values an
    // account leaves behind are cleared after its sign-out, which is no such
    // change.
    if (dependencies_.service->isUserActive().value() || !dependencies_.service->hasActiveSession().value())
        return;
    const ErrorDialogRequest request{
        messages_.texts().userNonActiveTitle(), messages_.texts().userNonActiveMessage(), {}, {}, {}, {}};
    messages_.showDialog(
        this, [request](QObject *parent) { return new ErrorDialogModel(request, parent); }, false,
        [this] { requestLogout(); });
}

void UserStore::showRegistrationNotice()
{
    if (dependencies_.emailAfterRegistration.isEmpty())
        return;
    // The constructor is still running here, so the dialog waits for a frame. The texts are looked
    // up inside the callback, and the model factory captures copies of them.
    dependencies_.navigation->afterNextFrame(this, [this] {
        const QString leading = messages_.texts().youAuthorizedLike();
        const QString email = dependencies_.emailAfterRegistration;
        const QString trailing = messages_.texts().passwordWasSendOnEmail();
        messages_.showDialog(
            this,
            [leading, email, trailing](QObject *parent) {
                return new RegistrationNoticeModel(leading, email, trailing, parent);
            },
            true);
    });
}

void UserStore::setCurrentPasswordText(const QString &text)
{
    ActionGuard action;
    currentPasswordText_ = text;
    // Editing clears this field's error only. After a mismatch both new-password fields carry the
    // same message, and changing one leaves the other's in place until the next submit or form
    // clearing.
    errorMessageCurrentPassword_ = QString();
}

void UserStore::setNewPasswordText(const QString &text)
{
    ActionGuard action;
    newPasswordText_ = text;
    errorMessageNewPassword_ = QString();
}

void UserStore::setRepeatNewPasswordText(const QString &text)
{
    ActionGuard action;
    repeatNewPasswordText_ = text;
    errorMessageRepeatNewPassword_ = QString();
}

// Stops the VPN first, then signs out, and changes the route only when the service reports
// success. If either step throws, the flag is lowered and the exception goes on to the awaiting
// caller.
QCoro::Task<> UserStore::logout()
{
    // Everything this needs after a wait is held here: the sign-in that
    // follows takes the main shell, and this store with it, away.
    const AccountVpn vpn = dependencies_.vpn;
    std::shared_ptr<UserService> service = dependencies_.service;
    std::shared_ptr<MainService> main = dependencies_.main;
    std::shared_ptr<AppNavigationService> navigation = dependencies_.navigation;
    QPointer<UserStore> self(this);
    // Raised before the first wait and lowered on every way out, whether success, refusal or
    // exception, as long as the store still exists.
    isSigningOut_ = true;
    bool signedOut = false;
    try {
        auto stopping = vpn.stopBeforeSignOut();
        co_await std::move(stopping);
        auto signingOut = service->logout();
        signedOut = co_await std::move(signingOut);
    } catch (...) {
        if (self)
            self->isSigningOut_ = false;
        throw;
    }
    if (self)
        self->isSigningOut_ = false;
    if (!signedOut)
        co_return;
    // From here on only locals are used, since this route change can take the store away. The
    // sidebar selection lives in the main service, so it can still be reset to Home, index 0.
    navigation->go(QStringLiteral("/auth"));
    main->setNavigationBlock(SidebarItems::Home, 0);
}

// Checks the new pair locally before any request; the current password is judged by the backend
// alone. A failed change leaves the typed texts in the form.
QCoro::Task<> UserStore::recoveryPassword()
{
    QPointer<UserStore> self(this);
    {
        ActionGuard action;
        const QString error =
            validateNewPasswordPair(newPasswordText_.value(), repeatNewPasswordText_.value(), messages_.texts());
        // The pair has one verdict, so both fields show the same message, and an empty one clears
        // both.
        errorMessageNewPassword_ = error;
        errorMessageRepeatNewPassword_ = error;
    }
    if (!errorMessageNewPassword_.value().isEmpty() || !errorMessageRepeatNewPassword_.value().isEmpty())
        co_return;

    std::shared_ptr<UserService> service = dependencies_.service;
    const QString newPassword = newPasswordText_.value();
    const QString currentPassword = currentPasswordText_.value();
    // May be called after the store has gone, hence the check. The code error.wrong_auth gets the
    // old-password text, with the general change error passed as the fallback.
    NetworkRequestHandler::OnError onError = [self](const RemoteException &failure) {
        if (!self)
            return;
        const AppLocalizations &texts = self->messages_.texts();
        self->showRemoteError(failure, texts.passwordChangeError(),
                              {{QStringLiteral("error.wrong_auth"), texts.errorOldpassword()}});
    };
    auto changing = service->recoveryPassword(newPassword, currentPassword, std::move(onError));
    const bool changed = co_await std::move(changing);
    // The store must be tested before anything below touches its members; a false result ends here
    // without a success message.
    if (!self || !changed)
        co_return;
    clearPasswordForm();
    messages_.showSnackBar(messages_.texts().passwordChanged(), SnackBarType::Success);
}

void UserStore::requestLogout()
{
    spawn(logout(), QStringLiteral("sign-out"));
}

void UserStore::submitRecoveryPassword()
{
    spawn(recoveryPassword(), QStringLiteral("the password change"));
}

void UserStore::openRecoveryView()
{
    // Clears leftovers from an earlier visit, and again in the callback given to the route, so
    // typed passwords do not stay in the store. The callback may outlive the store, so it holds a
    // QPointer.
    clearPasswordForm();
    QPointer<UserStore> self(this);
    dependencies_.navigation->push(QStringLiteral("/recovery_password"), {}, [self] {
        if (self)
            self->clearPasswordForm();
    });
}

void UserStore::closeRecoveryView()
{
    dependencies_.navigation->pop();
}

void UserStore::clearPasswordForm()
{
    ActionGuard action;
    currentPasswordText_ = QString();
    newPasswordText_ = QString();
    repeatNewPasswordText_ = QString();
    errorMessageCurrentPassword_ = QString();
    errorMessageNewPassword_ = QString();
    errorMessageRepeatNewPassword_ = QString();
}

void UserStore::showRemoteError(const RemoteException &failure, const QString &fallback,
                                const ParserBackendErrors::Overrides &errorCodeOverrides) const
{
    messages_.showRemoteError(failure, fallback, errorCodeOverrides);
}

} // namespace orlix
