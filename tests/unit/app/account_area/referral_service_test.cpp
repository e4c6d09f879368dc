// Invitees page by page, coupons and their secure codes, and the values an
// account leaves behind at sign-out, over a repository the tests answer.
#include "unit/app/account_area/account_area_fixture.h"

#include "app/account/referral_store.h"
#include "app/services/referrals/coupon_code.h"
#include "app/services/referrals/referral_service.h"
#include "shared/exceptions/state_error.h"

#include <QSet>

namespace orlix {
namespace {

using test::runSync;

// Ids rise from first, so inviteePage(26, 5, 30) holds 26 to 30. A total of 0 stands for a reply
// without paging data. The page size stays 25 whatever the count, which is what makes a page with
// 24 invitees a short one.
PaginationModel<InviteUserModel> inviteePage(int first, int count, qint64 total)
{
    PaginationModel<InviteUserModel> page;
    page.total = total;
    page.maxResults = 25;
    for (int i = 0; i < count; ++i) {
        InviteUserModel invitee;
        invitee.id = first + i;
        page.items.append(invitee);
    }
    return page;
}

// The total equals the number of codes, so the page describes a complete list.
PaginationModel<CouponModel> couponPage(QStringList codes)
{
    PaginationModel<CouponModel> page;
    for (const QString &code : codes) {
        CouponModel coupon;
        coupon.code = code;
        page.items.append(coupon);
    }
    page.total = page.items.size();
    return page;
}

class ReferralServiceTest : public test::AccountAreaFixture {
protected:
    ReferralServiceTest()
    {
        ReferralService::Dependencies dependencies;
        dependencies.useCases = useCases;
        dependencies.requestHandler = requests;
        // A fixed user id and a fixed code make the posted coupon body predictable to the last
        // character.
        dependencies.currentUserId = [] { return qint64(7); };
        dependencies.couponCode = [] { return QStringLiteral("Ab3dE9z"); };
        service = std::make_shared<ReferralService>(std::move(dependencies));
    }

    int loaded() const { return int(service->inviteUsers().value().size()); }

    std::shared_ptr<ReferralService> service;
};

TEST(CouponCode, SevenCharactersDrawnEvenlyFromLettersAndDigits)
{
    const QString alphabet = QString::fromLatin1(kCouponCodeAlphabet);
    // 26 capitals, 26 small letters and 10 digits.
    ASSERT_EQ(alphabet.size(), 62);
    QSet<QChar> seen;
    QSet<QString> codes;
    for (int i = 0; i < 2000; ++i) {
        const QString code = newCouponCode();
        ASSERT_EQ(code.size(), 7) << code.toStdString();
        for (QChar c : code) {
            ASSERT_TRUE(alphabet.contains(c)) << code.toStdString();
            seen.insert(c);
        }
        codes.insert(code);
    }
    // 14,000 draws over 62 characters: every one shows up; 62^7 codes never repeat here.
    EXPECT_EQ(seen.size(), 62);
    // A repeat is possible but very unlikely: 2,000 codes form about two million pairs against
    // some 3.5 trillion codes, so chance would fail this roughly once in 1.8 million runs.
    EXPECT_EQ(codes.size(), 2000);
}

TEST(CouponCode, TheCodeComesFromTheSourceItIsGiven)
{
    // The default source is the system's secure one; the same seed gives the
    // same code, so nothing else (a clock, a counter) goes into it.
    QRandomGenerator first(1234);
    // A second generator is needed because drawing a code moves the first one on; both must start
    // from the same state.
    QRandomGenerator second(1234);
    EXPECT_EQ(newCouponCode(first), newCouponCode(second));
}

TEST_F(ReferralServiceTest, MoreInviteesFollowTheTotalOrAFullPageWithoutOne)
{
    struct Case {
        const char *name;
        QList<PaginationModel<InviteUserModel>> pages;
        QList<bool> hasMoreAfter;
    };
    // With a total, more follows while fewer are loaded than it says: 25 of 30 leaves more, 30 of
    // 30 and 25 of 25 do not, even though that last page is full. Without a total the page itself
    // decides: 25 invitees suggest another page, 24 mean the end.
    const QList<Case> cases{
        {"no paging data, a full page", {inviteePage(1, 25, 0)}, {true}},
        {"no paging data, a short page", {inviteePage(1, 24, 0)}, {false}},
        {"total 30 over two pages", {inviteePage(1, 25, 30), inviteePage(26, 5, 30)}, {true, false}},
        {"total 25 in one page", {inviteePage(1, 25, 25)}, {false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one service and one repository. The reset empties the list, and clearing
        // the arguments restarts the call index at 0, so that each case is answered from its own
        // first page.
        service->reset();
        repository->invitees.arguments.clear();
        // The answer outlives this round of the loop, so it captures a copy of the pages by value.
        const QList<PaginationModel<InviteUserModel>> pages = c.pages;
        repository->invitees.answer = [pages](int call) -> RemoteResult<PaginationModel<InviteUserModel>> {
            // The remainder keeps the index in range for the extra request at the end: in the
            // one-page case without an end, call 1 gives 1 % 1 = 0, the same page again.
            return pages.value(call % pages.size());
        };
        runSync(service->fetchInviteUsers(true));
        // The first check belongs to the page already loaded above, so fetching starts with the
        // second round.
        for (qsizetype i = 0; i < c.hasMoreAfter.size(); ++i) {
            if (i > 0)
                runSync(service->fetchInviteUsers());
            EXPECT_EQ(service->hasMoreInviteUsers().value(), c.hasMoreAfter.at(i)) << "after page " << i + 1;
        }
        EXPECT_EQ(repository->invitees.arguments.first(),
                  QStringLiteral(R"({"page":1,"max_results":25,"sort":"-_created"})"));
        // At the end nothing more is asked for.
        const qsizetype asked = repository->invitees.arguments.size();
        runSync(service->fetchInviteUsers());
        // Where more is expected, the extra fetch rightly sends a request, so the count is
        // compared only for lists that have ended.
        if (!c.hasMoreAfter.last()) {
            EXPECT_EQ(repository->invitees.arguments.size(), asked);
        }
    }
}

TEST_F(ReferralServiceTest, ARefreshWhileAPageLoadsIsDroppedAndOneAfterTheEndStartsOver)
{
    // Without an answer the first page stays held, so the second refresh meets one that is still
    // running.
    auto first = service->fetchInviteUsers(true);
    EXPECT_TRUE(service->isLoadingInviteUsers().value());
    runSync(service->fetchInviteUsers(true)); // dropped, not queued
    EXPECT_EQ(repository->invitees.arguments.size(), 1);
    // Ten of ten ends the list even though the page is not full.
    repository->invitees.reply(inviteePage(1, 10, 10));
    runSync(std::move(first));
    EXPECT_EQ(loaded(), 10);
    EXPECT_FALSE(service->hasMoreInviteUsers().value());
    EXPECT_FALSE(service->isLoadingInviteUsers().value());

    repository->invitees.answer = [](int) -> RemoteResult<PaginationModel<InviteUserModel>> {
        return inviteePage(100, 3, 3);
    };
    // Starting over is allowed although no more pages are left, and the new page replaces the old
    // list: 3 invitees, not 13.
    runSync(service->fetchInviteUsers(true));
    EXPECT_EQ(repository->invitees.arguments.last(),
              QStringLiteral(R"({"page":1,"max_results":25,"sort":"-_created"})"));
    EXPECT_EQ(loaded(), 3);
    EXPECT_EQ(service->inviteUsers().value().first().id, 100);
}

TEST_F(ReferralServiceTest, AFurtherPageShowsItsOwnProgressAndAFailureOnlySetsTheErrorFlag)
{
    repository->invitees.answer = [](int) -> RemoteResult<PaginationModel<InviteUserModel>> {
        return inviteePage(1, 25, 60);
    };
    runSync(service->fetchInviteUsers(true));
    // From here on requests are held, so the progress of the second page can be seen while it
    // runs.
    repository->invitees.answer = nullptr;

    auto next = service->fetchInviteUsers();
    // The first page and further pages have separate progress flags, and only the second kind may
    // be set here.
    EXPECT_TRUE(service->isLoadingMoreInviteUsers().value());
    EXPECT_FALSE(service->isLoadingInviteUsers().value());
    repository->invitees.reply(std::unexpected(RemoteException(RemoteExceptionKind::serverUndefined, 500)));
    runSync(std::move(next));
    EXPECT_TRUE(service->hasInviteUsersError().value());
    EXPECT_FALSE(service->isLoadingMoreInviteUsers().value());
    // The failed page leaves the 25 invitees in place and reports through its flag alone, without
    // a snack bar or a dialog.
    EXPECT_EQ(loaded(), 25);
    EXPECT_TRUE(snackBars.isEmpty());
    EXPECT_EQ(openDialogs(), 0);

    // The same page again; the flag clears as it starts.
    auto retry = service->fetchInviteUsers();
    EXPECT_FALSE(service->hasInviteUsersError().value());
    // The page number moves on only after a success, so the retry asks for page 2 again and no
    // invitees are skipped.
    EXPECT_EQ(repository->invitees.arguments.last(),
              QStringLiteral(R"({"page":2,"max_results":25,"sort":"-_created"})"));
    repository->invitees.reply(inviteePage(26, 25, 60));
    runSync(std::move(retry));
    EXPECT_EQ(loaded(), 50);
    // 50 of 60 are loaded, so another page remains.
    EXPECT_TRUE(service->hasMoreInviteUsers().value());
}

TEST_F(ReferralServiceTest, ResetEmptiesEverythingAndDropsALatePageOfTheOldAccount)
{
    repository->coupons.answer = [](int) -> RemoteResult<PaginationModel<CouponModel>> {
        return couponPage({QStringLiteral("OLD1234")});
    };
    runSync(service->fetchCouponsList());
    // This request belongs to the old account and is still held when the reset comes.
    auto late = service->fetchInviteUsers(true);

    service->reset();
    EXPECT_TRUE(service->couponsList().value().isEmpty());
    EXPECT_FALSE(service->isLoadingInviteUsers().value());
    // Back to the starting value: nothing is known about the next account yet, so its first page
    // must not be ruled out.
    EXPECT_TRUE(service->hasMoreInviteUsers().value());

    // The next account's first page runs while the old one is still out.
    auto fresh = service->fetchInviteUsers(true);
    EXPECT_TRUE(service->isLoadingInviteUsers().value());
    // Replies go to the oldest held call, so this one reaches the old account's request and the
    // next one the new account's.
    repository->invitees.reply(inviteePage(1, 25, 0));
    runSync(std::move(late));
    // The late page is thrown away although its 25 invitees arrived without an error, since the
    // reset came after its request.
    EXPECT_EQ(loaded(), 0);
    EXPECT_TRUE(service->isLoadingInviteUsers().value()) << "the old page must not end the new one's progress";
    repository->invitees.reply(inviteePage(900, 2, 2));
    runSync(std::move(fresh));
    EXPECT_EQ(loaded(), 2);
    EXPECT_EQ(service->inviteUsers().value().first().id, 900);
    EXPECT_FALSE(service->isLoadingInviteUsers().value());
}

TEST_F(ReferralServiceTest, AFailedCouponListThrowsItsStateError)
{
    repository->coupons.answer = [](int) -> RemoteResult<PaginationModel<CouponModel>> {
        return std::unexpected(RemoteException(RemoteExceptionKind::serverUndefined, 500));
    };
    // The exception is caught by hand because its message is checked too: it has to start with the
    // name of the call that failed.
    try {
        runSync(service->fetchCouponsList());
        FAIL() << "no error";
    } catch (const StateError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("fetchCouponsList: "))) << error.message().toStdString();
    }
    // Coupons are asked for ten at a time and without a sort key, unlike the invitees with 25 and
    // newest first.
    EXPECT_EQ(repository->coupons.arguments, QStringList{QStringLiteral(R"({"page":1,"max_results":10})")});
}

TEST_F(ReferralServiceTest, ANewCouponIsPostedInTheBodysOrderThenTheListReloads)
{
    repository->newCoupon.answer = [](int) -> RemoteResult<bool> { return true; };
    repository->coupons.answer = [](int) -> RemoteResult<PaginationModel<CouponModel>> {
        return couponPage({QStringLiteral("Ab3dE9z")});
    };
    EXPECT_TRUE(runSync(service->setCoupon({})));
    // The whole text is compared, so the order of the keys counts as well as their values. The
    // code and user id 7 come from the sources set in the constructor.
    EXPECT_EQ(repository->newCoupon.arguments,
              QStringList{QStringLiteral(R"({"code":"Ab3dE9z","user_id":7,"active":true,"usage_count":0})")});
    // The test never asks for the list itself; this one request is the reload after the post.
    EXPECT_EQ(repository->coupons.arguments.size(), 1);
    ASSERT_EQ(service->couponsList().value().size(), 1);
}

TEST_F(ReferralServiceTest, ARefusedCouponShowsTheCouponErrorAndReloadsNothing)
{
    ReferralStore store({service, navigation, texts, {}, {}});
    repository->newCoupon.answer = [](int) -> RemoteResult<bool> {
        return std::unexpected(backendError("error.validation, coupon limit reached", 422));
    };
    // The store swaps the backend's wording for its own coupon error text, and that is the one
    // message shown.
    runSync(store.setCoupon());
    EXPECT_EQ(snackBars, QStringList{AppLocalizations::forLanguage(u"en")->couponError()});
    // A refusal changes nothing on the backend, so there is no reason to load the list again.
    EXPECT_TRUE(repository->coupons.arguments.isEmpty());
}

TEST_F(ReferralServiceTest, TheStoreMirrorsTheServiceAndItsActionsReachIt)
{
    ReferralStore store({service, navigation, texts, {}, {}});
    EXPECT_TRUE(store.hasMoreInviteUsers());
    repository->invitees.answer = [](int call) -> RemoteResult<PaginationModel<InviteUserModel>> {
        // Call 0 gives the ids 1 to 25 and call 1 the ids 26 to 30, both with a total of 30.
        return inviteePage(call * 25 + 1, call == 0 ? 25 : 5, 30);
    };
    runSync(store.fetchInviteUsers());
    EXPECT_EQ(store.inviteUsers().value().size(), 25);
    EXPECT_TRUE(store.hasMoreInviteUsers());
    runSync(store.loadMoreInviteUsers());
    EXPECT_EQ(store.inviteUsers().value().size(), 30);
    EXPECT_FALSE(store.hasMoreInviteUsers());
    EXPECT_FALSE(store.isLoadingMoreInviteUsers());
    // The reset goes to the service and not the store, so an emptied list here shows that the
    // store follows changes it did not start.
    service->reset();
    EXPECT_TRUE(store.inviteUsers().value().isEmpty());
    EXPECT_TRUE(store.hasMoreInviteUsers());
}

} // namespace
} // namespace orlix
