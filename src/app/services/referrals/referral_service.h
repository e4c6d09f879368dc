#pragma once

#include "app/network_errors/network_request_handler.h"
#include "domain/entity/invite_model.h"
#include "shared/async/generation.h"
#include "shared/json/json_fwd.h"

#include <QCoroTask>
#include <QList>
#include <QProperty>

#include <functional>
#include <memory>

namespace orlix {

namespace app {
struct AppUseCases;
}

// The users the account invited, page by page, and the account's coupons.
// One per process; its values are cleared when an account signs out.
class ReferralService : public std::enable_shared_from_this<ReferralService> {
public:
    static constexpr int kInvitePageSize = 25;
    static constexpr int kCouponsPageSize = 10;

    struct Dependencies {
        std::shared_ptr<app::AppUseCases> useCases;
        std::shared_ptr<NetworkRequestHandler> requestHandler;
        // The signed-in account's id, the owner of a new coupon.
        std::function<qint64()> currentUserId;
        // A new coupon's code; the secure one unless a test hands in another.
        std::function<QString()> couponCode;
    };

    explicit ReferralService(Dependencies dependencies);

    const QProperty<QList<InviteUserModel>> &inviteUsers() const { return inviteUsers_; }
    const QProperty<bool> &isLoadingInviteUsers() const { return isLoadingInviteUsers_; }
    const QProperty<bool> &isLoadingMoreInviteUsers() const { return isLoadingMoreInviteUsers_; }
    const QProperty<bool> &hasInviteUsersError() const { return hasInviteUsersError_; }
    const QProperty<bool> &hasMoreInviteUsers() const { return hasMoreInviteUsers_; }
    const QProperty<QList<CouponModel>> &couponsList() const { return couponsList_; }

    // One invitee page: the first again with `refresh`, else the next one
    // while there are more. A call while a page loads is dropped. Failures
    // only set hasInviteUsersError.
    QCoro::Task<> fetchInviteUsers(bool refresh = false);
    // The first page of coupons; a failure throws "fetchCouponsList: …".
    QCoro::Task<> fetchCouponsList();
    // Makes a coupon with a new code and reloads the list; false when the
    // error presenter handled a failure (`onError` got backend errors).
    QCoro::Task<bool> setCoupon(NetworkRequestHandler::OnError onError);

    // Back to the values of a fresh start, in one action; replies of loads
    // still under way are dropped. Sign-out calls it.
    void reset();

    static Json inviteUsersQuery(int page);
    static Json couponsQuery();
    static Json couponBody(const QString &code, qint64 userId);

private:
    void finishInvitePage(Generation::Value generation);

    Dependencies dependencies_;
    Generation generation_;
    int nextInvitePage_ = 1;
    bool isFetchingInviteUsers_ = false;

    QProperty<QList<InviteUserModel>> inviteUsers_;
    QProperty<bool> isLoadingInviteUsers_{false};
    QProperty<bool> isLoadingMoreInviteUsers_{false};
    QProperty<bool> hasInviteUsersError_{false};
    QProperty<bool> hasMoreInviteUsers_{true};
    QProperty<QList<CouponModel>> couponsList_;
};

} // namespace orlix
