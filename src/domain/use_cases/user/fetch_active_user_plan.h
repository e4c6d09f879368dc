#pragma once

#include "domain/repositories/user_repository.h"

#include <QCoroTask>

#include <memory>

namespace orlix {

// Which plan of the account is in force. The active subscription wins when
// it is a main plan in force; otherwise the account's active plans are
// searched, types 2 and 3 before type 1, the earlier one first; with no
// candidate at all the answer is a made-up type-1 plan that is not in force.
// It only chooses: a failure of either request is the answer, unchanged, and
// a failed first request is never answered from the account.
class FetchActiveUserPlan {
public:
    explicit FetchActiveUserPlan(std::shared_ptr<UserRepository> repository);

    QCoro::Task<RemoteResult<UserPlanModel>> execute();

    // The plan chosen from an account whose plans hold no candidate.
    static UserPlanModel madeUpPlan(const UserDetailModel &account);
    // The candidate the account's active plans give, if any.
    static std::optional<UserPlanModel> pickFrom(const UserDetailModel &account);

private:
    std::shared_ptr<UserRepository> repository_;
};

} // namespace orlix
