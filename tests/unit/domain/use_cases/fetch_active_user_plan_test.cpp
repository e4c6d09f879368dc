// Which plan is in force: the active subscription first, then the account's
// active plans, then the made-up plan; failures pass through unchanged.
#include "domain/use_cases/user/fetch_active_user_plan.h"
#include "support/fakes/base_user_repository.h"
#include "support/run_sync.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

namespace orlix {
namespace {

using test::runSync;

// Answers the two requests the selection makes and counts them; any other
// member is a test failure.
class ScriptedUserRepository final : public test::BaseUserRepository {
public:
    // Both answers start as successes holding blank models, so a test sets only what it is about.
    RemoteResult<UserPlanModel> activePlan = UserPlanModel{};
    RemoteResult<UserDetailModel> account = UserDetailModel{};
    int planRequests = 0;
    int accountRequests = 0;
    bool answerLater = false; // the plan reply comes from the event loop

    QCoro::Task<RemoteResult<UserPlanModel>> fetchActiveUserPlan() override
    {
        ++planRequests;
        // Even a zero sleep suspends, so execute() returns an unfinished task that goes on once
        // the event loop runs.
        if (answerLater)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return activePlan;
    }
    QCoro::Task<RemoteResult<UserDetailModel>> fetchUser() override
    {
        ++accountRequests;
        co_return account;
    }
};

// In the cases below, state 1 is in force and 0 is not; types 1 to 3 can be chosen and type 4
// cannot.
UserPlanModel plan(qint64 id, qint64 type, qint64 state)
{
    UserPlanModel p;
    p.id = id;
    p.type = type;
    p.state = state;
    return p;
}

// nullopt stands for an account without a plan list. The connection count shows in the result only
// when the made-up plan is chosen.
UserDetailModel accountWith(std::optional<QList<UserPlanModel>> plans, qint64 connections = 5)
{
    UserDetailModel account;
    account.activePlans = std::move(plans);
    account.numberOfVpnConnects = connections;
    return account;
}

RemoteException notFound()
{
    return RemoteException(RemoteExceptionKind::serverDefined, 404);
}

// accountRequests is part of the outcome: 0 means the subscription reply settled the matter, by
// being in force or by failing, and the account was not asked for.
struct SelectionCase {
    const char *name;
    RemoteResult<UserPlanModel> activePlan;
    RemoteResult<UserDetailModel> account;
    RemoteResult<UserPlanModel> expected;
    int accountRequests;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const SelectionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Builds the expected plan by hand; calling FetchActiveUserPlan::madeUpPlan() would compare the
// code with itself.
UserPlanModel madeUp(qint64 connections)
{
    UserPlanModel p;
    p.type = 1;
    p.numberOfVpnConnects = connections;
    return p;
}

class FetchActiveUserPlanTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(FetchActiveUserPlanTest, ChoosesThePlanInForce)
{
    const SelectionCase &c = GetParam();
    auto repository = std::make_shared<ScriptedUserRepository>();
    repository->activePlan = c.activePlan;
    repository->account = c.account;
    const RemoteResult<UserPlanModel> chosen = runSync(FetchActiveUserPlan(repository).execute());
    EXPECT_EQ(repository->planRequests, 1);
    EXPECT_EQ(repository->accountRequests, c.accountRequests);
    // Must stop on a mismatch: the branches below read the value or the error of both results, and
    // reading the one that is not held is undefined.
    ASSERT_EQ(chosen.has_value(), c.expected.has_value());
    if (chosen) {
        EXPECT_EQ(*chosen, *c.expected);
    } else {
        // Errors are matched by kind and HTTP code alone.
        EXPECT_EQ(chosen.error().kind(), c.expected.error().kind());
        EXPECT_EQ(chosen.error().httpErrorCode(), c.expected.error().httpErrorCode());
    }
}

// Among the account's plans, a type 3 beats a type 1 that stands before it, whereas a 2 followed
// by a 3 gives the 2, and two of type 1 give the first. With type 3 out of force and type 4 in
// force nothing qualifies, so the made-up plan takes the account's 7 connections; a count of -1 is
// carried over as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, FetchActiveUserPlanTest,
    ::testing::Values(
        SelectionCase{"SubscriptionInForceWins", plan(9, 3, 1), accountWith(QList{plan(1, 2, 1)}), plan(9, 3, 1), 0},
        SelectionCase{"SubscriptionTypeOneInForceWins", plan(9, 1, 1), accountWith(QList{plan(1, 2, 1)}), plan(9, 1, 1),
                      0},
        SelectionCase{"SubscriptionNotInForce", plan(9, 2, 0), accountWith(QList{plan(1, 1, 1)}), plan(1, 1, 1), 1},
        SelectionCase{"EmptySubscription", UserPlanModel{}, accountWith(QList{plan(1, 1, 1)}), plan(1, 1, 1), 1},
        SelectionCase{"SubscriptionNotAMainPlan", plan(9, 4, 1), accountWith(QList{plan(1, 1, 1)}), plan(1, 1, 1), 1},
        SelectionCase{"SubscriptionFails", std::unexpected(notFound()), accountWith(QList{plan(1, 3, 1)}),
                      std::unexpected(notFound()), 0},
        SelectionCase{"TypeThreeBeatsAnEarlierTypeOne", UserPlanModel{},
                      accountWith(QList{plan(1, 1, 1), plan(2, 3, 1)}), plan(2, 3, 1), 1},
        SelectionCase{"EarlierOfTwoAndThreeWins", UserPlanModel{}, accountWith(QList{plan(1, 2, 1), plan(2, 3, 1)}),
                      plan(1, 2, 1), 1},
        SelectionCase{"FirstOfTwoTypeOnes", UserPlanModel{}, accountWith(QList{plan(1, 1, 1), plan(2, 1, 1)}),
                      plan(1, 1, 1), 1},
        SelectionCase{"RejectedSubscriptionIsNotLookedForAgain", plan(7, 3, 0),
                      accountWith(QList{plan(7, 3, 0), plan(2, 1, 1)}), plan(2, 1, 1), 1},
        SelectionCase{"NoCandidateGivesTheMadeUpPlan", UserPlanModel{},
                      accountWith(QList{plan(1, 3, 0), plan(2, 4, 1)}, 7), madeUp(7), 1},
        SelectionCase{"NoPlansAndNoCountGiveMinusOne", UserPlanModel{}, accountWith(std::nullopt, -1), madeUp(-1), 1},
        SelectionCase{"AccountFails", plan(9, 3, 0), std::unexpected(RemoteException::noInternet()),
                      std::unexpected(RemoteException::noInternet()), 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Use cases are made per request: a caller may keep the task and drop the
// object, and the task must still finish on what it needs.
TEST(FetchActiveUserPlanRuleTest, TheTaskOutlivesTheUseCase)
{
    auto repository = std::make_shared<ScriptedUserRepository>();
    repository->answerLater = true;
    repository->account = accountWith(QList{plan(1, 1, 1)});
    const std::weak_ptr<ScriptedUserRepository> watched = repository;
    // Gives away the test's only strong reference, so from here the use case, and after its reset
    // the task, must keep the repository alive.
    auto useCase = std::make_unique<FetchActiveUserPlan>(std::move(repository));
    // The coroutine starts at once and stops at the delayed plan reply; the account is asked for
    // only after the use case is gone.
    QCoro::Task<RemoteResult<UserPlanModel>> task = useCase->execute();
    useCase.reset();
    ASSERT_FALSE(watched.expired()) << "the running task holds nothing of what it will read";
    const RemoteResult<UserPlanModel> chosen = runSync(std::move(task));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, plan(1, 1, 1));
    // The task was moved into runSync() and is gone with its frame, so nothing may still hold the
    // repository.
    EXPECT_TRUE(watched.expired());
}

TEST(FetchActiveUserPlanRuleTest, MadeUpPlanIsAMainPlanNotInForce)
{
    UserDetailModel account;
    account.numberOfVpnConnects = 3;
    const UserPlanModel plan = FetchActiveUserPlan::madeUpPlan(account);
    EXPECT_TRUE(plan.isMainPlan());
    EXPECT_FALSE(plan.isInForce());
    EXPECT_EQ(plan.numberOfVpnConnects, 3);
    EXPECT_EQ(plan.countOfActivePrivateVpn, 0);
    EXPECT_EQ(plan.activePlanDetails, SubDurationModel{});
}

} // namespace
} // namespace orlix
