// The account service over the devbackend: the load, sign-out and its
// events, the forced new sign-in, deletion.
#include "shared/async/shared_future.h"
#include "support/fakes/base_auth_repository.h"
#include "support/run_sync.h"
#include "unit/app/account/account_harness.h"

#include <QStringList>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

class UserServiceTest : public test::AccountHarness {};

QCoro::Task<QList<bool>> bothSignOuts(std::shared_ptr<UserService> users, SharedPromise<bool> backendAnswers)
{
    auto first = users->logout();
    auto second = users->logout();
    backendAnswers.setValue(true);
    const bool a = co_await std::move(first);
    const bool b = co_await std::move(second);
    co_return QList<bool>{a, b};
}

TEST_F(UserServiceTest, TheLoadFillsTheAccountInItsOrder)
{
    signIn();
    EXPECT_EQ(users->personalInfo().value().ip, QStringLiteral("0.0.0.0")) << "before the first load";
    EXPECT_EQ(users->personalInfo().value().country, QStringLiteral("Unknown"));
    control(QStringLiteral("POST"), QStringLiteral("/__control/reset"));
    signIn();
    const QStringList before = seenRequests();

    runSync(users->init(), 10s);

    EXPECT_TRUE(users->hasActiveSession().value());
    EXPECT_EQ(users->currentUser().value().username, test::kAccountUser);
    EXPECT_TRUE(users->isUserActive().value());
    EXPECT_FALSE(users->isErrorInitUser().value());
    EXPECT_FALSE(users->isLoadingInitUser().value());
    EXPECT_FALSE(users->currentIp().value().isEmpty());
    QStringList order = seenRequests().mid(before.size());
    for (QString &line : order)
        line = line.section(u' ', 1).section(u'/', 2, 3);
    // The account, then tickets, network information, coupons, plan, quota.
    const QStringList expected{QStringLiteral("account/own"), QStringLiteral("support"), QStringLiteral("user/info"),
                               QStringLiteral("promo"), QStringLiteral("subscription/active")};
    for (qsizetype i = 0, at = -1; i < expected.size(); ++i) {
        const qsizetype found = order.indexOf(expected[i], at + 1);
        EXPECT_GT(found, at) << expected[i].toStdString() << " in " << order.join(u',').toStdString();
        at = found;
    }
}

TEST_F(UserServiceTest, APersonalInfoFailureStopsTheLaterLoads)
{
    signIn();
    failNext(QStringLiteral("GET"), QStringLiteral("/user/info"));
    const qsizetype before = seenRequests().size();

    runSync(users->init(), 10s);

    EXPECT_TRUE(users->isErrorInitUser().value());
    EXPECT_FALSE(users->isLoadingInitUser().value());
    const QStringList after = seenRequests().mid(before);
    EXPECT_TRUE(after.contains(QStringLiteral("GET /api/user/info")));
    for (const QString &line : after) {
        EXPECT_FALSE(line.contains(u"/promo") || line.contains(u"/subscription") || line.contains(u"quota"))
            << line.toStdString();
    }
    EXPECT_EQ(users->personalInfo().value().ip, QStringLiteral("0.0.0.0"));
}

TEST_F(UserServiceTest, SignedOutTheLoadAsksNothingOfTheBackend)
{
    const qsizetype before = seenRequests().size();
    runSync(users->init(), 10s);
    EXPECT_FALSE(users->hasActiveSession().value());
    EXPECT_FALSE(users->isErrorInitUser().value());
    EXPECT_EQ(seenRequests().size(), before);
}

TEST_F(UserServiceTest, TwoSignOutsAtOnceRunOnceWithTheEventsInOrder)
{
    signIn();
    int unregistered = 0;
    // The push unregistration waits for the backend; both requests come in
    // while it does.
    SharedPromise<bool> backendAnswers;
    users = makeUserService([&unregistered, backendAnswers]() -> QCoro::Task<> {
        ++unregistered;
        SharedFuture<bool> answer = backendAnswers.future();
        co_await answer;
    });
    runSync(users->init(), 10s);
    ASSERT_TRUE(users->hasActiveSession().value());

    const QList<bool> results = runSync(bothSignOuts(users, backendAnswers), 10s);

    EXPECT_EQ(results, (QList<bool>{true, true}));
    EXPECT_EQ(unregistered, 1);
    EXPECT_EQ(authEvents(), (QList<AuthEventType>{AuthEventType::logoutStarted, AuthEventType::logoutSucceeded,
                                                  AuthEventType::logoutFinished}));
    EXPECT_FALSE(users->hasActiveSession().value());
    EXPECT_FALSE(runSync(FetchIsAuthUseCase(authRepository).execute(), 10s)) << "the token is gone";
    // A later sign-out is a run of its own.
    runSync(users->logout(), 10s);
    EXPECT_EQ(authEvents().count(AuthEventType::logoutStarted), 2);
}

TEST_F(UserServiceTest, SignOutLeavesNoAccountValuesForTheNextAccount)
{
    signIn();
    runSync(users->init(), 10s);
    ASSERT_FALSE(users->currentUser().value().username.isEmpty());
    ASSERT_FALSE(referrals->couponsList().value().isEmpty()) << "the account load fills the referral service";
    ASSERT_FALSE(support->ticketsList().value().isEmpty()) << "and the support service";

    runSync(users->logout(), 10s);

    EXPECT_EQ(users->currentUser().value(), UserDetailModel{});
    EXPECT_EQ(users->activeUserPlan().value(), UserPlanModel{});
    EXPECT_EQ(users->trafficQuota().value(), TrafficQuotaModel{});
    EXPECT_TRUE(referrals->couponsList().value().isEmpty());
    EXPECT_TRUE(support->ticketsList().value().isEmpty());
    EXPECT_TRUE(support->messageTicketList().value().isEmpty());
    EXPECT_EQ(otherAccountValuesCleared, 1); // the referral and support services' lists

    // The next account's first load fails: still nothing of the last one.
    signIn();
    failNext(QStringLiteral("GET"), QStringLiteral("/account/own"));
    runSync(users->init(), 10s);
    EXPECT_TRUE(users->isErrorInitUser().value());
    EXPECT_TRUE(users->currentUser().value().username.isEmpty());
}

// A sign-in check that answers only when the test opens its gate.
class GatedIsAuth final : public test::BaseAuthRepository {
public:
    QCoro::Task<bool> fetchIsAuth() override
    {
        SharedFuture<bool> answer = gate.future();
        co_return co_await answer;
    }
    SharedPromise<bool> gate;
};

QCoro::Task<> checkAcrossSignOut(std::shared_ptr<UserService> users, SharedPromise<bool> gate)
{
    auto checking = users->fetchIsAuth();
    auto signingOut = users->logout();
    gate.setValue(true);
    co_await std::move(checking);
    co_await std::move(signingOut);
}

TEST_F(UserServiceTest, ASignInCheckEndingAfterSignOutStartedIsDropped)
{
    signIn();
    auto gated = std::make_shared<GatedIsAuth>();
    useCases->fetchIsAuthUseCase = std::make_shared<FetchIsAuthUseCase>(gated);
    users = makeUserService();

    runSync(checkAcrossSignOut(users, gated->gate), 10s);

    EXPECT_FALSE(users->hasActiveSession().value());
    EXPECT_EQ(authEvents().count(AuthEventType::logoutStarted), 1);
}

TEST_F(UserServiceTest, AFailedTokenRefreshSignsOutAndOpensTheSignIn)
{
    signIn();
    router->go(QStringLiteral("/home"));
    // The backend forgets every token: the request and its refresh fail.
    control(QStringLiteral("POST"), QStringLiteral("/__control/reset"));

    runSync(users->init(), 10s);

    EXPECT_EQ(location(), QStringLiteral("/auth"));
    EXPECT_FALSE(users->hasActiveSession().value());
    EXPECT_FALSE(users->isLoadingInitUser().value());
    const QStringList seen = seenRequests();
    for (const QString &line : seen)
        EXPECT_FALSE(line.contains(u"/user/info") || line.contains(u"/promo")) << line.toStdString();
    EXPECT_TRUE(authEvents().contains(AuthEventType::logoutFinished));
}

TEST_F(UserServiceTest, DeletionAnswersWhetherTheBackendTookIt)
{
    signIn();
    EXPECT_TRUE(runSync(users->deleteAccount(), 10s));
    failNext(QStringLiteral("DELETE"), QStringLiteral("/user/remove"), 400);
    EXPECT_FALSE(runSync(users->deleteAccount(), 10s));
}

} // namespace
} // namespace orlix
