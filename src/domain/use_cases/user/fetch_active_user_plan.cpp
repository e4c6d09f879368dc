/*
 * Finds the account's plan with at most two requests: the active subscription first, then the user
 * account only when that subscription is no candidate. The choice itself is made by static
 * functions that read no object state, so execute can still call them after it has been suspended.
 */
#include "domain/use_cases/user/fetch_active_user_plan.h"

namespace orlix {

namespace {

bool isCandidate(const UserPlanModel &plan)
{
    return plan.isMainPlan() && plan.isInForce();
}

} // namespace

FetchActiveUserPlan::FetchActiveUserPlan(std::shared_ptr<UserRepository> repository)
    : repository_(std::move(repository))
{
}

QCoro::Task<RemoteResult<UserPlanModel>> FetchActiveUserPlan::execute()
{
    // The use case is made per request and may be gone when the first reply
    // comes: nothing of `this` is read after a suspension.
    const std::shared_ptr<UserRepository> repository = repository_;
    const RemoteResult<UserPlanModel> active = co_await repository->fetchActiveUserPlan();
    if (!active)
        co_return std::unexpected(active.error());
    if (isCandidate(*active))
        co_return *active;
    const RemoteResult<UserDetailModel> account = co_await repository->fetchUser();
    if (!account)
        co_return std::unexpected(account.error());
    if (std::optional<UserPlanModel> picked = pickFrom(*account))
        co_return std::move(*picked);
    co_return madeUpPlan(*account);
}

std::optional<UserPlanModel> FetchActiveUserPlan::pickFrom(const UserDetailModel &account)
{
    // An absent list counts as an empty one and gives no candidate.
    const QList<UserPlanModel> plans = account.activePlans.value_or(QList<UserPlanModel>{});
    std::optional<UserPlanModel> first;
    for (const UserPlanModel &plan : plans) {
        if (!isCandidate(plan))
            continue;
        // Type 2 or 3 ends the search at once, while another candidate is only remembered: types
        // 1, 3, 2 give the 3, and types 1, 1 give the earlier 1.
        if (plan.type == 2 || plan.type == 3)
            return plan;
        if (!first)
            first = plan;
    }
    return first;
}

UserPlanModel FetchActiveUserPlan::madeUpPlan(const UserDetailModel &account)
{
    UserPlanModel plan;
    plan.type = 1;
    plan.state = 0;
    plan.numberOfVpnConnects = account.numberOfVpnConnects;
    return plan;
}

} // namespace orlix
