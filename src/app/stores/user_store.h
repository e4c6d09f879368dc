/*
 * Declares the object through which QML reads the account's state and starts account actions. Its
 * QML properties have no WRITE accessor, so a view changes something only by calling an invokable
 * method and sees the result through the bindable properties. Simple values live in object
 * bindable properties for QML, while whole records are plain QProperty members that C++ readers
 * get by const reference. The longer operations are coroutines for C++ callers, next to void
 * methods that QML can call. The services come in as one bundle that the store keeps for its whole
 * life.
 */
#pragma once

#include "app/navigation/store_messages.h"
#include "app/services/user/account_vpn.h"
#include "domain/entity/personal_info_model.h"
#include "domain/entity/support_model.h"
#include "domain/entity/user_detail_model.h"
#include "domain/entity/user_plan_model.h"
#include "shared/state/property_signals.h"

#include <QCoroTask>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orlix {

// Forward declarations are enough for these, since the header only holds them through shared_ptr.
// AccountVpn is held by value and needs its full definition, hence its include above.
class AppNavigationService;
class MainService;
class TextLookup;
class UserService;

// The account for the main shell's screens: the service's values mirrored,
// the password-change form, sign-out, the watch that signs out an account
// that stopped being activated, and the notice after registration. One per
// main shell.
class UserStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool isLoadingInitUser READ isLoadingInitUser NOTIFY isLoadingInitUserChanged BINDABLE
                   bindableIsLoadingInitUser)
    Q_PROPERTY(bool isErrorInitUser READ isErrorInitUser NOTIFY isErrorInitUserChanged BINDABLE bindableIsErrorInitUser)
    Q_PROPERTY(bool isUserActive READ isUserActive NOTIFY isUserActiveChanged BINDABLE bindableIsUserActive)
    Q_PROPERTY(QString username READ username NOTIFY usernameChanged BINDABLE bindableUsername)
    Q_PROPERTY(QString currentIp READ currentIp NOTIFY currentIpChanged BINDABLE bindableCurrentIp)
    Q_PROPERTY(QString currentCountry READ currentCountry NOTIFY currentCountryChanged BINDABLE bindableCurrentCountry)
    Q_PROPERTY(QString currentPasswordText READ currentPasswordText NOTIFY currentPasswordTextChanged BINDABLE
                   bindableCurrentPasswordText)
    Q_PROPERTY(QString errorMessageCurrentPassword READ errorMessageCurrentPassword NOTIFY
                   errorMessageCurrentPasswordChanged BINDABLE bindableErrorMessageCurrentPassword)
    Q_PROPERTY(
        QString newPasswordText READ newPasswordText NOTIFY newPasswordTextChanged BINDABLE bindableNewPasswordText)
    Q_PROPERTY(QString errorMessageNewPassword READ errorMessageNewPassword NOTIFY errorMessageNewPasswordChanged
                   BINDABLE bindableErrorMessageNewPassword)
    Q_PROPERTY(QString repeatNewPasswordText READ repeatNewPasswordText NOTIFY repeatNewPasswordTextChanged BINDABLE
                   bindableRepeatNewPasswordText)
    Q_PROPERTY(QString errorMessageRepeatNewPassword READ errorMessageRepeatNewPassword NOTIFY
                   errorMessageRepeatNewPasswordChanged BINDABLE bindableErrorMessageRepeatNewPassword)
    Q_PROPERTY(QString emailAfterRegistration READ emailAfterRegistration CONSTANT FINAL)
    // From the sign-out's start until it ended: the shell shows its progress
    // and takes no input meanwhile.
    Q_PROPERTY(bool isSigningOut READ isSigningOut NOTIFY isSigningOutChanged BINDABLE bindableIsSigningOut)

public:
    // Handed over by value as one bundle. The shared pointers make the store a co-owner, so a
    // service stays alive at least as long as the store does, even if the shell drops its own
    // pointer first.
    struct Dependencies {
        std::shared_ptr<UserService> service;
        std::shared_ptr<MainService> main;
        std::shared_ptr<AppNavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
        AccountVpn vpn;
        // The route's "emailAfterRegistration", empty when absent.
        QString emailAfterRegistration;
    };

    // Explicit, because the defaulted parent would otherwise let a bare Dependencies convert
    // silently into a store.
    explicit UserStore(Dependencies dependencies, QObject *parent = nullptr);

    // Reading one of these getters inside a property binding registers the property as a
    // dependency, so the binding runs again when the value changes. emailAfterRegistration() is
    // the exception: it returns a plain string that nothing observes.
    bool isLoadingInitUser() const { return isLoadingInitUser_; }
    bool isErrorInitUser() const { return isErrorInitUser_; }
    bool isUserActive() const { return isUserActive_; }
    QString username() const { return username_; }
    QString currentIp() const { return currentIp_; }
    QString currentCountry() const { return currentCountry_; }
    QString currentPasswordText() const { return currentPasswordText_; }
    QString errorMessageCurrentPassword() const { return errorMessageCurrentPassword_; }
    QString newPasswordText() const { return newPasswordText_; }
    QString errorMessageNewPassword() const { return errorMessageNewPassword_; }
    QString repeatNewPasswordText() const { return repeatNewPasswordText_; }
    QString errorMessageRepeatNewPassword() const { return errorMessageRepeatNewPassword_; }
    // Declared CONSTANT to QML, which then does not watch it, so this string must stay as it was
    // given at construction.
    QString emailAfterRegistration() const { return dependencies_.emailAfterRegistration; }
    bool isSigningOut() const { return isSigningOut_; }
    QBindable<bool> bindableIsSigningOut() { return &isSigningOut_; }

    // These exist for observing and binding. A QBindable over a non-const property can also write,
    // and a plain write removes any binding the property holds, so callers should leave the values
    // alone.
    QBindable<bool> bindableIsLoadingInitUser() { return &isLoadingInitUser_; }
    QBindable<bool> bindableIsErrorInitUser() { return &isErrorInitUser_; }
    QBindable<bool> bindableIsUserActive() { return &isUserActive_; }
    QBindable<QString> bindableUsername() { return &username_; }
    QBindable<QString> bindableCurrentIp() { return &currentIp_; }
    QBindable<QString> bindableCurrentCountry() { return &currentCountry_; }
    QBindable<QString> bindableCurrentPasswordText() { return &currentPasswordText_; }
    QBindable<QString> bindableErrorMessageCurrentPassword() { return &errorMessageCurrentPassword_; }
    QBindable<QString> bindableNewPasswordText() { return &newPasswordText_; }
    QBindable<QString> bindableErrorMessageNewPassword() { return &errorMessageNewPassword_; }
    QBindable<QString> bindableRepeatNewPasswordText() { return &repeatNewPasswordText_; }
    QBindable<QString> bindableErrorMessageRepeatNewPassword() { return &errorMessageRepeatNewPassword_; }

    // The mirrored records and lists, for the screens that read them whole.
    const QProperty<UserDetailModel> &currentUser() const { return currentUser_; }
    // Const references let a reader bind to the record or add a notifier, but not replace it. The
    // reference is valid only while the store lives. These are not Q_PROPERTYs, so QML cannot
    // reach them by name.
    const QProperty<PersonalInfoModel> &personalInfo() const { return personalInfo_; }
    const QProperty<UserPlanModel> &activeUserPlan() const { return activeUserPlan_; }
    const QProperty<TrafficQuotaModel> &trafficQuota() const { return trafficQuota_; }

    // The password form's fields, each edit in one action.
    Q_INVOKABLE void setCurrentPasswordText(const QString &text);
    // The text properties are read-only to QML, so an input field has to pass its edits through
    // these setters.
    Q_INVOKABLE void setNewPasswordText(const QString &text);
    Q_INVOKABLE void setRepeatNewPasswordText(const QString &text);

    // Stops a tunnel that is up or being made, signs out, and on success
    // opens the sign-in with the home block selected for the next account.
    QCoro::Task<> logout();
    // Like logout(), a task to be awaited from C++ and not invokable from QML, which has the void
    // methods below instead.
    QCoro::Task<> recoveryPassword();
    Q_INVOKABLE void requestLogout();
    Q_INVOKABLE void submitRecoveryPassword();
    Q_INVOKABLE void openRecoveryView();
    // The password page's back arrow.
    Q_INVOKABLE void closeRecoveryView();
    // Not invokable, so only C++ code can empty the form.
    void clearPasswordForm();

    // The error snack bar for a failed call of this store's screens.
    void showRemoteError(const RemoteException &failure, const QString &fallback,
                         const ParserBackendErrors::Overrides &errorCodeOverrides = {}) const;

Q_SIGNALS:
    // The signals carry no value; a handler reads the property again. emailAfterRegistration has
    // no signal because it is constant.
    void isLoadingInitUserChanged();
    void isErrorInitUserChanged();
    void isUserActiveChanged();
    void usernameChanged();
    void currentIpChanged();
    void currentCountryChanged();
    void currentPasswordTextChanged();
    void errorMessageCurrentPasswordChanged();
    void newPasswordTextChanged();
    void errorMessageNewPasswordChanged();
    void repeatNewPasswordTextChanged();
    void errorMessageRepeatNewPasswordChanged();
    void isSigningOutChanged();

private:
    // Ordinary private methods, neither slots nor signals, so nothing connects to them by name.
    // onUserActiveChanged() is easily mistaken for the signal isUserActiveChanged().
    void mirrorService();
    void onUserActiveChanged();
    void showRegistrationNotice();

    // Declared first, so it is built before the other members and destroyed after them; bindings
    // and notifiers below may still refer to the services until they are gone.
    Dependencies dependencies_;
    // Stands after dependencies_, so its initialiser can already use them.
    StoreMessages messages_;

    // The macro finds the owning object from the member's offset, so class and member name must
    // match exactly. No change signal is named here, so a write updates bindings but does not emit
    // the NOTIFY signal by itself. The bools start false and the strings empty. isSigningOut_, the
    // last of the group, differs: it names its signal and emits it on change.
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, bool, isLoadingInitUser_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, bool, isErrorInitUser_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, bool, isUserActive_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, username_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, currentIp_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, currentCountry_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, currentPasswordText_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, errorMessageCurrentPassword_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, newPasswordText_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, errorMessageNewPassword_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, repeatNewPasswordText_)
    Q_OBJECT_BINDABLE_PROPERTY(UserStore, QString, errorMessageRepeatNewPassword_)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(UserStore, bool, isSigningOut_, false, &UserStore::isSigningOutChanged)
    QProperty<UserDetailModel> currentUser_;
    // Plain QProperty members have no owner object and no signal; their readers follow them
    // through bindings or notifiers.
    QProperty<PersonalInfoModel> personalInfo_;
    QProperty<UserPlanModel> activeUserPlan_;
    QProperty<TrafficQuotaModel> trafficQuota_;
    // Holds one observation, which ends when this object is destroyed or assigned anew. Being
    // declared after the properties, it goes before them.
    QPropertyNotifier notActivatedWatch_;
    PropertySignals signals_;
};

} // namespace orlix
