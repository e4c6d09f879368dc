#pragma once

#include "app/services/referrals/partner_link.h"
#include "domain/entity/invite_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QProperty>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class NavigationService;
class ReferralService;
class TextLookup;

// The referral screen's state: the service's invitees and coupons mirrored,
// the partner link, the rows the screen draws, and its three actions. One per
// main shell.
class ReferralStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool isLoadingInviteUsers READ isLoadingInviteUsers NOTIFY isLoadingInviteUsersChanged BINDABLE
                   bindableIsLoadingInviteUsers)
    Q_PROPERTY(bool isLoadingMoreInviteUsers READ isLoadingMoreInviteUsers NOTIFY isLoadingMoreInviteUsersChanged
                   BINDABLE bindableIsLoadingMoreInviteUsers)
    Q_PROPERTY(bool hasInviteUsersError READ hasInviteUsersError NOTIFY hasInviteUsersErrorChanged BINDABLE
                   bindableHasInviteUsersError)
    Q_PROPERTY(bool hasMoreInviteUsers READ hasMoreInviteUsers NOTIFY hasMoreInviteUsersChanged BINDABLE
                   bindableHasMoreInviteUsers)
    Q_PROPERTY(bool hasPartnerLink READ hasPartnerLink NOTIFY partnerLinkChanged FINAL)
    Q_PROPERTY(QString partnerLink READ partnerLink NOTIFY partnerLinkChanged FINAL)
    Q_PROPERTY(QString partnerLinkText READ partnerLinkText NOTIFY partnerLinkChanged FINAL)
    Q_PROPERTY(bool showsCouponTitleAdd READ showsCouponTitleAdd NOTIFY couponRowsChanged FINAL)
    // [{code, hasAdd}] in list order.
    Q_PROPERTY(QVariantList couponRows READ couponRows NOTIFY couponRowsChanged FINAL)
    // [{name, reward}] in list order, the reward as a price.
    Q_PROPERTY(QVariantList inviteeRows READ inviteeRows NOTIFY inviteeRowsChanged FINAL)

public:
    struct Dependencies {
        std::shared_ptr<ReferralService> service;
        std::shared_ptr<NavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
        // The signed-in account's referral code and the sign-up page the
        // partner link starts from (empty for none). Read inside a binding:
        // the properties they read are followed.
        std::function<QString()> referralCode;
        std::function<QString()> signUpPage;
    };

    // With no more than this many coupons a "+" is offered.
    static constexpr qsizetype kCouponsWithoutAdd = 5;
    // The next invitee page loads once this little of the page is left below.
    static constexpr double kLoadMoreDistance = 200;

    explicit ReferralStore(Dependencies dependencies, QObject *parent = nullptr);

    bool isLoadingInviteUsers() const { return isLoadingInviteUsers_; }
    bool isLoadingMoreInviteUsers() const { return isLoadingMoreInviteUsers_; }
    bool hasInviteUsersError() const { return hasInviteUsersError_; }
    bool hasMoreInviteUsers() const { return hasMoreInviteUsers_; }
    QBindable<bool> bindableIsLoadingInviteUsers() { return &isLoadingInviteUsers_; }
    QBindable<bool> bindableIsLoadingMoreInviteUsers() { return &isLoadingMoreInviteUsers_; }
    QBindable<bool> bindableHasInviteUsersError() { return &hasInviteUsersError_; }
    QBindable<bool> bindableHasMoreInviteUsers() { return &hasMoreInviteUsers_; }

    bool hasPartnerLink() const { return partnerLink_.value().has_value(); }
    QString partnerLink() const;
    QString partnerLinkText() const;
    bool showsCouponTitleAdd() const { return couponsList_.value().isEmpty(); }
    QVariantList couponRows() const;
    QVariantList inviteeRows() const;
    // Where "+" goes: beside the title with no coupons, else on the last
    // coupon unless there are exactly kCouponsWithoutAdd.
    static bool couponHasAdd(qsizetype index, qsizetype count);
    // Whether the page, scrolled to `position` of `maxExtent`, is near enough
    // its end for the next page; a distance that cannot be computed counts as
    // near.
    static bool isNearEnd(double maxExtent, double position);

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
    // The page's scroll position changed.
    Q_INVOKABLE void reportScroll(double maxExtent, double position);

Q_SIGNALS:
    void isLoadingInviteUsersChanged();
    void isLoadingMoreInviteUsersChanged();
    void hasInviteUsersErrorChanged();
    void hasMoreInviteUsersChanged();
    void partnerLinkChanged();
    void couponRowsChanged();
    void inviteeRowsChanged();

private:
    Dependencies dependencies_;

    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, isLoadingInviteUsers_, &ReferralStore::isLoadingInviteUsersChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, isLoadingMoreInviteUsers_,
                               &ReferralStore::isLoadingMoreInviteUsersChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, hasInviteUsersError_, &ReferralStore::hasInviteUsersErrorChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ReferralStore, bool, hasMoreInviteUsers_, &ReferralStore::hasMoreInviteUsersChanged)
    QProperty<QList<InviteUserModel>> inviteUsers_;
    QProperty<QList<CouponModel>> couponsList_;
    QProperty<std::optional<PartnerLink>> partnerLink_;
    QPropertyNotifier partnerLinkNotifier_;
    QPropertyNotifier couponsNotifier_;
    QPropertyNotifier inviteesNotifier_;
};

} // namespace orlix
