// The referral page over the real referral store and the devbackend: the
// partner link and its copy, coupons and their "+", the invited users page by
// page, and the refusals the backend gives.
#include "account_screens_backend.h"
#include "ui/layout_check.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QUrlQuery>

#include <algorithm>

namespace orlix::test {
namespace {

QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

class ReferralViewTest : public AccountScreensBackend {
protected:
    // The sign-up page comes as a function, so a test chooses what the store is told: the link
    // from linksStore, or an empty string for no page.
    void showReferrals(std::function<QString()> signUpPage)
    {
        store = makeReferralStore(std::move(signUpPage));
        show(QStringLiteral("ReferralView { anchors.fill: parent; referralStore: testReferralStore }"),
             {{QStringLiteral("testReferralStore"), store.get()}});
    }
    // Scrolls the page until the item is in view, as a person would.
    QQuickItem *revealed(QQuickItem *target)
    {
        QQuickItem *page = item(QStringLiteral("referralPage"));
        auto *content = page->property("contentItem").value<QQuickItem *>();
        // A null target is handed back unchanged, so the caller sees that the item was not found.
        if (!target || !content)
            return target;
        // The target is placed 20 below the page's top edge, within the scroll range. With content
        // 1500 high in a page of 600, end is 900: a target at 1200 asks for 1180 and gets 900, one
        // at 10 asks for -10 and gets 0. std::clamp needs end not to be negative, so the content
        // must be at least as tall as the page.
        const double end = page->property("contentHeight").toDouble() - page->height();
        page->setProperty("contentY", std::clamp(target->mapToItem(content, QPointF(0, 0)).y() - 20, 0.0, end));
        view->settle();
        return target;
    }
    // The partner link and the coupons use the same names for their parts, so a part is searched
    // for inside its own field.
    QQuickItem *fieldPart(const QString &field, const QString &part)
    {
        QQuickItem *found = item(field);
        return found ? found->findChild<QQuickItem *>(part) : nullptr;
    }
    std::unique_ptr<ReferralStore> store;
};

TEST_F(ReferralViewTest, ThePartnerLinkIsCopiedWholeAndTheFieldSaysSoForTwoSeconds)
{
    showReferrals([this] { return linksStore->signUpLink(); });
    ASSERT_TRUE(waitFor([this] { return store->inviteeRows().size() == 25; }));
    // The field shows just the query part, while the copy checked below is the whole address.
    EXPECT_EQ(textOf(fieldPart(QStringLiteral("partnerLinkField"), QStringLiteral("referralFieldText"))),
              QStringLiteral("?refCode=DEMO1"));
    // Newest first; every third invitee paid 5.
    EXPECT_EQ(
        textOf(
            item(QStringLiteral("referralUserRow:2"))->findChild<QQuickItem *>(QStringLiteral("referralUserReward"))),
        QStringLiteral("5,00"));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("referrals"));

    // The clipboard is shared with the rest of the process, so it is emptied first; what is read
    // afterwards then comes from this click.
    QGuiApplication::clipboard()->clear();
    view->click(fieldPart(QStringLiteral("partnerLinkField"), QStringLiteral("referralFieldCopy")));
    const QUrl copied(QGuiApplication::clipboard()->text());
    const QString copiedText = AppLocalizations::forLanguage(u"en")->text(TextKey::dataIsCopied);
    // The text is read now and compared later, because the message lasts only two seconds and the
    // second tap has to come first.
    const QString said = textOf(fieldPart(QStringLiteral("partnerLinkField"), QStringLiteral("referralFieldText")));
    // A second tap while it says so changes nothing. It comes straight after
    // the first: the two seconds run in real time, and drawing the page in
    // every language can take longer than that on a loaded machine.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    view->click(fieldPart(QStringLiteral("partnerLinkField"), QStringLiteral("referralFieldCopy")));
    // The marker text is still there, so the second tap did not write to the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("something else"));
    // The address is compared in two parts, the page without its query and then the refCode value,
    // so the check does not depend on how the query is put together.
    EXPECT_EQ(copied.toString(QUrl::RemoveQuery), QUrl(OutsideAddresses::fromBuild().signUp).toString());
    EXPECT_EQ(QUrlQuery(copied).queryItemValue(QStringLiteral("refCode")), QStringLiteral("DEMO1"));
    EXPECT_EQ(said, copiedText);
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("referrals_copied"));

    // The two seconds began with the first tap, so some or all of them may have passed while the
    // page was drawn in the other languages.
    ASSERT_TRUE(waitFor(
        [this] {
            return textOf(fieldPart(QStringLiteral("partnerLinkField"), QStringLiteral("referralFieldText"))) ==
                   QStringLiteral("?refCode=DEMO1");
        },
        3000));
}

TEST_F(ReferralViewTest, TheNextInviteePageLoadsNearTheEndOfThePage)
{
    showReferrals([this] { return linksStore->signUpLink(); });
    ASSERT_TRUE(waitFor([this] { return store->inviteeRows().size() == 25; }));
    auto *page = qobject_cast<QQuickItem *>(item(QStringLiteral("referralPage")));
    ASSERT_NE(page, nullptr);
    // The rows are in the store before the page has placed them: the end of
    // the page is known once the last row stands below the one before it and
    // inside the page's content.
    auto *content = page->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);
    // A missing row counts as -1. If both rows are missing, -1 is not greater than -1, so the
    // condition below stays false and the wait goes on.
    const auto bottomOf = [content](QQuickItem *row) {
        return row ? row->mapToItem(content, QPointF(0, row->height())).y() : -1.0;
    };
    ASSERT_TRUE(waitFor([&] {
        view->settle();
        const double last = bottomOf(item(QStringLiteral("referralUserRow:24")));
        return last > bottomOf(item(QStringLiteral("referralUserRow:23"))) &&
               last <= page->property("contentHeight").toDouble() + 1;
    }));
    const double end = page->property("contentHeight").toDouble() - page->height();
    // The next page loads within 200 of the end. With a shorter range the page would already be
    // that near without scrolling, and the check at 201 would mean nothing.
    ASSERT_GT(end, 200) << "the first page is longer than the panel";
    // The two positions lie on either side of the limit: 201 from the end must load nothing, 150
    // from the end must load the rest.
    page->setProperty("contentY", end - 201);
    view->settle();
    EXPECT_EQ(store->inviteeRows().size(), 25) << "not near the end yet";
    page->setProperty("contentY", end - 150);
    // The first page gives 25 invitees and the second the remaining 5, after which the store knows
    // there are no more.
    ASSERT_TRUE(waitFor([this] { return store->inviteeRows().size() == 30; }));
    EXPECT_FALSE(store->hasMoreInviteUsers());
}

TEST_F(ReferralViewTest, WithoutASignUpPageThereIsNoPartnerLink)
{
    showReferrals([] { return QString(); });
    EXPECT_FALSE(item(QStringLiteral("partnerLinkSection"))->isVisible());
    // Only the partner link section goes away; the coupons below do not depend on the sign-up
    // page.
    EXPECT_TRUE(item(QStringLiteral("couponTitle"))->isVisible());
}

TEST_F(ReferralViewTest, AFailedInviteeLoadOffersARetry)
{
    // The failure is ordered before the store is made, as the first invitee load would otherwise
    // already be under way.
    failNext(QStringLiteral("GET"), QStringLiteral("/lookup/invite"), 500, {});
    showReferrals([this] { return linksStore->signUpLink(); });
    ASSERT_TRUE(waitFor([this] { return store->hasInviteUsersError(); }));
    EXPECT_TRUE(item(QStringLiteral("referralUsersError"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("referrals_error"));
    // The failure was used up by the first load, so the retry gets a normal answer.
    view->click(item(QStringLiteral("referralUsersRetry")));
    ASSERT_TRUE(waitFor([this] { return store->inviteeRows().size() == 25; }));
    EXPECT_FALSE(item(QStringLiteral("referralUsersError"))->isVisible());
}

TEST_F(ReferralViewTest, TheCouponPlusMovesFromTheTitleToTheLastCoupon)
{
    // The test depends on starting with exactly one coupon: the title's plus is then hidden and
    // the plus on field 0 is the one to click.
    ASSERT_EQ(referrals->couponsList().value().size(), 1);
    showReferrals([this] { return linksStore->signUpLink(); });
    EXPECT_FALSE(item(QStringLiteral("couponTitleAdd"))->isVisible());
    QQuickItem *add = fieldPart(QStringLiteral("couponField:0"), QStringLiteral("referralFieldAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    view->click(add);
    ASSERT_TRUE(waitFor([this] { return store->couponRows().size() == 2; }));
    // The fields are looked up again after the list has grown, because the row that add pointed to
    // may have been rebuilt.
    EXPECT_FALSE(fieldPart(QStringLiteral("couponField:0"), QStringLiteral("referralFieldAdd"))->isVisible());
    EXPECT_TRUE(fieldPart(QStringLiteral("couponField:1"), QStringLiteral("referralFieldAdd"))->isVisible());
    // The new coupon goes to the end of the list, so the repository's last code is the one field 1
    // must show.
    EXPECT_EQ(textOf(fieldPart(QStringLiteral("couponField:1"), QStringLiteral("referralFieldText"))),
              referrals->couponsList().value().last().code);
}

// The account starts with nine coupons; the backend takes one more, then
// refuses with its field problems.
class ReferralViewAtTheCouponLimit : public ReferralViewTest {
protected:
    // The arguments are set in the constructor, which runs before SetUp, so they are there when
    // the backend is started.
    ReferralViewAtTheCouponLimit() { backendArguments = {QStringLiteral("--coupons"), QStringLiteral("9")}; }
};

TEST_F(ReferralViewAtTheCouponLimit, ARefusedCouponShowsTheCouponErrorAndLeavesTheList)
{
    showReferrals([this] { return linksStore->signUpLink(); });
    ASSERT_EQ(store->couponRows().size(), 9);
    // Fields count from 0, so the ninth coupon is field 8, and the last coupon is the one with the
    // plus. That far down it may be out of view, so it is scrolled to before the click.
    view->click(revealed(fieldPart(QStringLiteral("couponField:8"), QStringLiteral("referralFieldAdd"))));
    ASSERT_TRUE(waitFor([this] { return store->couponRows().size() == 10; }));
    // The accepted coupon must leave no snack bar, or the wait below would end before the refusal
    // arrives.
    EXPECT_TRUE(snackBars.isEmpty());

    view->click(revealed(fieldPart(QStringLiteral("couponField:9"), QStringLiteral("referralFieldAdd"))));
    ASSERT_TRUE(waitFor([this] { return !snackBars.isEmpty(); }));
    EXPECT_EQ(snackBars.last(), AppLocalizations::forLanguage(u"en")->text(TextKey::couponError));
    // The count is still 10, so the refused coupon was not added to the list.
    EXPECT_EQ(store->couponRows().size(), 10);
}

} // namespace
} // namespace orlix::test
