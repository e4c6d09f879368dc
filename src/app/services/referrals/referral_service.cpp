/*
 * Loads the account's invited users page by page, loads its coupons and creates new ones,
 * publishing the results through observable properties. Each load notes the generation before it
 * waits and writes its reply only if that generation is still current; reset() advances it, so an
 * older account's reply cannot fill the cleared lists. The service must be owned by a shared_ptr,
 * because the loads call shared_from_this() to stay alive while they wait.
 */
#include "app/services/referrals/referral_service.h"

#include "app/di/app_use_cases.h"
#include "app/services/referrals/coupon_code.h"
#include "shared/exceptions/state_error.h"
#include "shared/json/json.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("UserService");

} // namespace

ReferralService::ReferralService(Dependencies dependencies) : dependencies_(std::move(dependencies))
{
    // Filled in once here, so setCoupon() can call couponCode without testing it.
    if (!dependencies_.couponCode)
        dependencies_.couponCode = [] { return newCouponCode(); };
}

Json ReferralService::inviteUsersQuery(int page)
{
    Json query = Json::object();
    query["page"] = page;
    query["max_results"] = kInvitePageSize;
    query["sort"] = "-_created";
    return query;
}

Json ReferralService::couponsQuery()
{
    Json query = Json::object();
    query["page"] = 1;
    query["max_results"] = kCouponsPageSize;
    return query;
}

Json ReferralService::couponBody(const QString &code, qint64 userId)
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["user_id"] = userId;
    body["active"] = true;
    body["usage_count"] = 0;
    return body;
}

QCoro::Task<> ReferralService::fetchInviteUsers(bool refresh)
{
    // This plain flag admits one page at a time, so two calls cannot append the same page twice.
    // It is set before the first co_await, and a refresh is dropped by it as well.
    if (isFetchingInviteUsers_)
        co_return;
    if (!refresh && !hasMoreInviteUsers_.value())
        co_return;
    std::shared_ptr<ReferralService> self = shared_from_this();
    const int page = refresh ? 1 : nextInvitePage_;
    const Generation::Value generation = generation_.current();
    isFetchingInviteUsers_ = true;
    {
        // This scope closes before the request starts, so the action covers only the flags and is
        // not held open while the coroutine waits.
        ActionGuard action;
        hasInviteUsersError_ = false;
        if (page == 1)
            isLoadingInviteUsers_ = true;
        else
            isLoadingMoreInviteUsers_ = true;
    }
    try {
        const Json query = inviteUsersQuery(page);
        auto fetching = dependencies_.useCases->fetchInviteUsersUseCase->execute(query);
        const RemoteResult<PaginationModel<InviteUserModel>> result = co_await std::move(fetching);
        if (generation_.isCurrent(generation)) {
            ActionGuard action;
            if (!result) {
                hasInviteUsersError_ = true;
            } else {
                // Page 1 starts from an empty list and so replaces the old one; later pages are
                // appended. The old list stays visible until the refresh has succeeded.
                QList<InviteUserModel> loaded = page == 1 ? QList<InviteUserModel>{} : inviteUsers_.value();
                loaded.append(result->items);
                const qsizetype count = loaded.size();
                inviteUsers_ = std::move(loaded);
                // Advanced only on success, so after a failure the next call asks for the same
                // page again.
                nextInvitePage_ = page + 1;
                // Without a usable total, a full page suggests more: 25 items continue, 24 stop.
                // With a total of 60, page 2 gives 50 < 60 and continues, and page 3 gives 60 < 60
                // and stops.
                hasMoreInviteUsers_ =
                    result->total < 1 ? result->items.size() == kInvitePageSize : count < qsizetype(result->total);
            }
        }
    } catch (...) {
        Log::e(QStringLiteral("Invite users loading failed unexpectedly"), kLogName,
               ErrorObject::fromCurrentException(), StackTrace::capture());
        if (generation_.isCurrent(generation))
            hasInviteUsersError_ = true;
    }
    // Reached after success, failure and exception alike, since the catch block does not rethrow;
    // otherwise the busy flag would block each later page.
    finishInvitePage(generation);
}

void ReferralService::finishInvitePage(Generation::Value generation)
{
    // A reset since then owns the flags (and may have a page of its own running).
    if (!generation_.isCurrent(generation))
        return;
    isFetchingInviteUsers_ = false;
    ActionGuard action;
    isLoadingInviteUsers_ = false;
    isLoadingMoreInviteUsers_ = false;
}

QCoro::Task<> ReferralService::fetchCouponsList()
{
    std::shared_ptr<ReferralService> self = shared_from_this();
    const Generation::Value generation = generation_.current();
    const Json query = couponsQuery();
    auto fetching = dependencies_.useCases->fetchCouponsListUseCase->execute(query);
    const RemoteResult<PaginationModel<CouponModel>> result = co_await std::move(fetching);
    if (!result)
        throw StateError(QStringLiteral("fetchCouponsList: ") + result.error().toString());
    // A list requested before a reset is discarded here.
    if (generation_.isCurrent(generation))
        couponsList_ = result->items;
}

QCoro::Task<bool> ReferralService::setCoupon(NetworkRequestHandler::OnError onError)
{
    std::shared_ptr<ReferralService> self = shared_from_this();
    const Json body =
        couponBody(dependencies_.couponCode(), dependencies_.currentUserId ? dependencies_.currentUserId() : 0);
    std::shared_ptr<SetCouponUseCase> useCase = dependencies_.useCases->setCouponUseCase;
    // The request owns copies of the use case and the body, so calling it again would send the
    // same code rather than draw a new one.
    std::function<QCoro::Task<RemoteResult<bool>>()> request = [useCase, body] { return useCase->execute(body); };
    auto handling = dependencies_.requestHandler->handle<bool>(std::move(request), std::move(onError));
    const std::optional<bool> made = co_await std::move(handling);
    // An empty result means the handler dealt with the failure, and the list is not reloaded.
    // After a success, a failing reload leaves this method as fetchCouponsList()'s exception.
    if (!made)
        co_return false;
    auto reloading = fetchCouponsList();
    co_await std::move(reloading);
    co_return true;
}

void ReferralService::reset()
{
    // Comes first so that pages still under way count as outdated; finishInvitePage() then leaves
    // the flags alone, and a new load may start at once.
    generation_.next();
    nextInvitePage_ = 1;
    isFetchingInviteUsers_ = false;
    ActionGuard action;
    inviteUsers_ = QList<InviteUserModel>{};
    isLoadingInviteUsers_ = false;
    isLoadingMoreInviteUsers_ = false;
    hasInviteUsersError_ = false;
    hasMoreInviteUsers_ = true;
    couponsList_ = QList<CouponModel>{};
}

} // namespace orlix
