/*
 * Declares an object that gives QML and C++ a read-only view of the referral state and lets them
 * start requests. The four flags are Qt properties with change signals, so QML can bind to them,
 * while the two lists are offered to C++ as const QProperty references. Each action exists as an
 * awaitable task and as an invokable method that starts the task and returns at once.
 */
#pragma once

#include "domain/entity/invite_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QProperty>

#include <memory>

namespace orlix {

class NavigationService;
class ReferralService;
class TextLookup;

// The referral screen's state: the service's invitees and coupons mirrored,
// and its three actions. One per main shell.
class ReferralStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingInviteUsers READ isLoadingInviteUsers NOTIFY isLoadingInviteUsersChanged BINDABLE
                   bindableIsLoadingInviteUsers)
    Q_PROPERTY(bool isLoadingMoreInviteUsers READ isLoadingMoreInviteUsers NOTIFY isLoadingMoreInviteUsersChanged
                   BINDABLE bindableIsLoadingMoreInviteUsers)
    Q_PROPERTY(bool hasInviteUsersError READ hasInviteUsersError NOTIFY hasInviteUsersErrorChanged BINDABLE
                   bindableHasInviteUsersError)
    Q_PROPERTY(bool hasMoreInviteUsers READ hasMoreInviteUsers NOTIFY hasMoreInviteUsersChanged BINDABLE
                   bindableHasMoreInviteUsers)

public:
    // The service must not be null, as the constructor binds to it. The navigation and the texts
    // are dereferenced when creating a coupon fails.
    struct Dependencies {
        std::shared_ptr<ReferralService> service;
        std::shared_ptr<NavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
    };

    // Only sets up the mirroring; the lists are not requested until one of the fetch methods is
    // called.
    explicit ReferralStore(Dependencies dependencies, QObject *parent = nullptr);

    bool isLoadingInviteUsers() const { return isLoadingInviteUsers_; }
    bool isLoadingMoreInviteUsers() const { return isLoadingMoreInviteUsers_; }
    bool hasInviteUsersError() const { return hasInviteUsersError_; }
    bool hasMoreInviteUsers() const { return hasMoreInviteUsers_; }
    // Meant for observing: a value written through one of these would replace the binding to the
    // service, and the flag would stop following it.
    QBindable<bool> bindableIsLoadingInviteUsers() { return &isLoadingInviteUsers_; }
    QBindable<bool> bindableIsLoadingMoreInviteUsers() { return &isLoadingMoreInviteUsers_; }
    QBindable<bool> bindableHasInviteUsersError() { return &hasInviteUsersError_; }
    QBindable<bool> bindableHasMoreInviteUsers() { return &hasMoreInviteUsers_; }

    // These have no change signal; C++ code follows them with a binding or a notifier, which must
    // not outlive the store.
    const QProperty<QList<InviteUserModel>> &inviteUsers() const { return inviteUsers_; }
    const QProperty<QList<CouponModel>> &couponsList() const { return couponsList_; }

    // The list again from its first page.
    QCoro::Task<> fetchInviteUsers();
    // The next page, while there is one.
    QCoro::Task<> loadMoreInviteUsers();
    // A new coupon; a refusal shows the backend's text or the coupon error.
    QCoro::Task<> setCoupon();

    // The same for the screen, which does not wait.
    Q_INVOKABLE void requestFetchInviteUsers();
    Q_INVOKABLE void requestLoadMoreInviteUsers();
    Q_INVOKABLE void requestSetCoupon();

Q_SIGNALS:
    void isLoadingInviteUsersChanged();
    void isLoadingMoreInviteUsersChanged();
    void hasInviteUsersErrorChanged();
    void hasMoreInviteUsersChanged();

private:
    // Declared before the mirrored properties and so destroyed after them, because their bindings
    // read the service through a raw pointer.
    Dependencies dependencies_;

    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, isLoadingInviteUsers_, &ReferralStore::isLoadingInviteUsersChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, isLoadingMoreInviteUsers_,
                               &ReferralStore::isLoadingMoreInviteUsersChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, hasInviteUsersError_, &ReferralStore::hasInviteUsersErrorChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, hasMoreInviteUsers_, &ReferralStore::hasMoreInviteUsersChanged)
    QProperty<QList<InviteUserModel>> inviteUsers_;
    QProperty<QList<CouponModel>> couponsList_;
};

} // namespace orlix
