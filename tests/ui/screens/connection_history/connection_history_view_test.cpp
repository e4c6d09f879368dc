// The history pages drawn over a store that talks to the devbackend: its
// demo account has two connections a day from 10 April 2024 back to 22
// March, and "today" is 10 April here. Each state is clean in the six
// languages; taps reach the store and the router.
#include "ui/screens/account_screens_fixture.h"

#include "support/local_zone.h"
#include "ui/layout_check.h"
#include "unit/app/account_area/held_user_repository.h"

#include "app/connection_history/connection_history_presenter.h"
#include "app/connection_history/connection_history_store.h"
#include "app/services/connection_history/connection_history_service.h"

#include <QQuickItem>

namespace orlix::test {
namespace {

// At 21:00 UTC this is still 10 April, so the list reads 10 April as "Today", 9 April as
// "Yesterday" and 8 April by its full date. The counts below follow from the same day: 20 days
// with two connections each make 40 records.
const QDateTime kNow(QDate(2024, 4, 10), QTime(21, 0), Qt::UTC);

// The store is built against the devbackend in SetUp and each test then shows a screen over it.
// Members are destroyed in reverse order, so the store goes before the clock whose address it was
// given.
class ConnectionHistoryScreens : public AccountScreensFixture {
protected:
    void SetUp() override
    {
        AccountScreensFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone. Without this
        // check makeStore would go on with use cases that may not be there.
        if (HasFatalFailure())
            return;
        store = makeStore(useCases);
    }

    // The use cases are a parameter so that a test can put a held repository under the store while
    // the rest stays as in the fixture. The country list is empty, and the clock goes in by
    // address, so moving the fixture's time moves the store's too.
    std::unique_ptr<ConnectionHistoryStore> makeStore(std::shared_ptr<app::AppUseCases> cases)
    {
        ConnectionHistoryService::Dependencies service{cases, requests, [] { return QList<ServerCountryModel>{}; }};
        return std::make_unique<ConnectionHistoryStore>(ConnectionHistoryStore::Dependencies{
            std::make_shared<ConnectionHistoryService>(std::move(service)), navigation, &today});
    }

    // The screen is created first and gets its store as a property afterwards, so its QML has to
    // cope with having no store for a moment. A view whose QML failed to load is returned without
    // a root, and the caller has to notice that.
    std::unique_ptr<KitView> show(const char *screen, ConnectionHistoryStore *shown)
    {
        auto view = makeView(QStringLiteral("import QtQuick\nimport Orlix.App\n%1 { width: 380; height: 575 }")
                                 .arg(QString::fromLatin1(screen)));
        if (!view->root())
            return view;
        view->root()->setProperty("store", QVariant::fromValue<QObject *>(shown));
        // The presenter is created inside the QML, out of reach of a constructor argument, so its
        // clock is replaced here. It has to be the store's clock: with the real date the headers
        // would not say "Today" for 10 April 2024.
        if (auto *presenter = view->root()->findChild<ConnectionHistoryPresenter *>())
            presenter->setClock(&today);
        view->settle();
        return view;
    }

    // Both conditions are needed: not loading is also true before a load starts or after an
    // earlier page, while the count tells which result has arrived. The first page gives 25, the
    // whole history 40, one day 2.
    bool loaded(int records)
    {
        return waitFor([&] { return !store->isLoading() && store->records().size() == records; });
    }

    // Through the visual tree: a Repeater's items are not its QObject children.
    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        // Null is accepted so that lookups can be chained: text(findItem(card, "a"), "b") with no
        // "a" gives a readable marker instead of a crash.
        if (!item)
            return nullptr;
        // Depth first in child order, with a child tested before its own children. For a name that
        // repeats, such as historyCard, the first one met is returned.
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    static QString text(QQuickItem *item, const QString &name)
    {
        auto *found = findItem(item, name);
        // A missing item yields "<no name>", which matches no expected text, so the failure
        // message tells which item was not found.
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // Days are cut by the local zone. In a zone three hours ahead, 21:00 UTC is already midnight
    // of 11 April, and the top day would no longer be "Today".
    LocalZone zone{"UTC"};
    ManualTime today{kNow};
    std::unique_ptr<ConnectionHistoryStore> store;
};

TEST_F(ConnectionHistoryScreens, TheListShowsDaysWithTheTopDayInTheHeader)
{
    auto view = show("ConnectionHistoryView", store.get());
    ASSERT_TRUE(loaded(25));
    view->grab(); // lays the list out
    EXPECT_EQ(text(view->root(), QStringLiteral("historyHeaderTitle")), QStringLiteral("Today"));

    auto *list = view->find(QStringLiteral("historyList"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    QList<QQuickItem *> groups;
    // A ListView keeps its delegates under contentItem, next to other children such as a
    // highlight, hence the filter by name. Their order there need not be the order on the page, so
    // they are sorted by y before being read by index.
    for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems())
        if (child->objectName() == u"historyGroup")
            groups << child;
    std::sort(groups.begin(), groups.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    ASSERT_GE(groups.size(), 3);
    EXPECT_FALSE(findItem(groups.at(0), QStringLiteral("historyGroupTitle"))->isVisible())
        << "the header shows the top day";
    EXPECT_EQ(text(groups.at(1), QStringLiteral("historyGroupTitle")), QStringLiteral("Yesterday"));
    EXPECT_EQ(text(groups.at(2), QStringLiteral("historyGroupTitle")), QStringLiteral("8 April 2024"));

    // The running connection: no status from the backend, online, until now.
    QQuickItem *first = findItem(groups.at(0), QStringLiteral("historyCard"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(findItem(first, QStringLiteral("historyDuration")), QStringLiteral("iconText")),
              QStringLiteral("Online: 0 h 0 min"));
    EXPECT_TRUE(text(findItem(first, QStringLiteral("historyPeriod")), QStringLiteral("iconText"))
                    .endsWith(QStringLiteral(" - Now")));

    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("connection_history_list"));
}

TEST_F(ConnectionHistoryScreens, TheHeaderFollowsTheScrollAndTheNextPageLoadsNearTheEnd)
{
    auto view = show("ConnectionHistoryView", store.get());
    ASSERT_TRUE(loaded(25));
    view->grab();
    auto *list = view->find(QStringLiteral("historyList"));
    ASSERT_NE(list, nullptr);
    // The furthest scroll position is the content's height less the visible height: content of
    // 2000 in a list of 500 ends at 1500.
    const qreal end = list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", end / 2);
    // The grab makes the list lay out its rows at the new position; the header can name another
    // day after that.
    view->grab();
    view->settle();
    EXPECT_NE(text(view->root(), QStringLiteral("historyHeaderTitle")), QStringLiteral("Today"));
    list->setProperty("contentY", end);
    view->grab();
    // The first page's 25 records and the 15 left over make the 40 of the demo account, so nothing
    // more remains to fetch.
    ASSERT_TRUE(loaded(40)) << store->records().size();
    view->settle();
    EXPECT_FALSE(store->hasMore());
}

TEST_F(ConnectionHistoryScreens, PlaceholdersWhileTheFirstLoadRuns)
{
    auto held = std::make_shared<HeldUserRepository>();
    auto cases = std::make_shared<app::AppUseCases>();
    cases->fetchConnectionHistoryUseCase = std::make_shared<FetchConnectionHistoryUseCase>(held);
    // A second store over the held repository; the fixture's own store goes on loading from the
    // devbackend and has no part in this view.
    auto waiting = makeStore(cases);
    auto view = show("ConnectionHistoryView", waiting.get());
    ASSERT_TRUE(view->find(QStringLiteral("historyPlaceholders"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("connection_history_loading"));
    // Replies until nothing is held, however many requests the store has made. An empty page ends
    // the load without an error and so leads to the empty state.
    while (held->history.held() > 0)
        held->history.reply(PaginationModel<ConnectionHistoryModel>{});
    view->settle();
    EXPECT_TRUE(view->find(QStringLiteral("historyEmpty"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("connection_history_empty"));
}

TEST_F(ConnectionHistoryScreens, AFailedFirstLoadShowsTheErrorPageWhoseButtonRetries)
{
    // The fixture's store must have finished first, or its own request could use up the failure
    // meant for the new store.
    ASSERT_TRUE(loaded(25));
    store.reset();
    failNext(QStringLiteral("GET"), QStringLiteral("/user/connection_history"), 500);
    store = makeStore(useCases);
    auto view = show("ConnectionHistoryView", store.get());
    ASSERT_TRUE(waitFor([&] { return store->hasError(); }));
    view->settle();
    ASSERT_TRUE(view->find(QStringLiteral("historyError"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("connection_history_error"));
    view->click(view->find(QStringLiteral("errorScreenRetry")));
    // One failure was queued and the first load took it, so the retry gets the real first page.
    ASSERT_TRUE(loaded(25));
    view->settle();
    EXPECT_TRUE(view->find(QStringLiteral("historyList"))->isVisible());
}

TEST_F(ConnectionHistoryScreens, TheCalendarButtonOpensThePeriodPage)
{
    auto view = show("ConnectionHistoryView", store.get());
    ASSERT_TRUE(loaded(25));
    view->click(view->find(QStringLiteral("historyCalendarButton")));
    EXPECT_EQ(router->location(), QStringLiteral("/connection_history_period"));
}

// The period page over a loaded store. The view is a member of the derived class, so it is
// destroyed before the store it shows.
class PeriodPage : public ConnectionHistoryScreens {
protected:
    void SetUp() override
    {
        ConnectionHistoryScreens::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(loaded(25));
        // Opens the page through the store, which puts its route on the router's stack. The view
        // below is made by hand, so the tests see the page close by the stack growing one shorter,
        // not by the view going away.
        store->selectPeriod();
        view = show("ConnectionHistoryPeriodView", store.get());
        ASSERT_TRUE(view->root());
    }

    void tap(const char *day)
    {
        QQuickItem *cell = view->find(QStringLiteral("dayCell:") + QLatin1String(day));
        // This ASSERT leaves tap and not the test; a missing day is reported with its date and the
        // test runs on.
        ASSERT_NE(cell, nullptr) << day;
        view->click(cell);
        view->settle();
    }

    // Reads "—" with nothing chosen, one date after the first tap and "start - end" once the range
    // is complete.
    QString label() { return text(view->root(), QStringLiteral("periodLabelText")); }
    int applyType() { return view->find(QStringLiteral("periodApply"))->property("type").toInt(); }

    std::unique_ptr<KitView> view;
};

TEST_F(PeriodPage, OpensOnThisMonthAtTheBottomWithTwelveBefore)
{
    QQuickItem *months = view->find(QStringLiteral("periodMonths"));
    ASSERT_NE(months, nullptr);
    // April 2024 and the twelve months before it, back to April 2023.
    EXPECT_EQ(months->property("count").toInt(), 13);
    QQuickItem *april = view->find(QStringLiteral("periodMonth:2024-04-01"));
    ASSERT_NE(april, nullptr);
    EXPECT_EQ(text(april, QStringLiteral("monthTitle")), QStringLiteral("April 2024"));
    // The month's lower edge is mapped into the list's coordinates, where it should meet the
    // list's own lower edge; one pixel is allowed for rounding.
    const QPointF bottom = april->mapToItem(months, QPointF(0, april->height()));
    EXPECT_NEAR(bottom.y(), months->height(), 1.0) << "the current month sits at the bottom";
    EXPECT_EQ(label(), QStringLiteral("—"));
    EXPECT_EQ(applyType(), int(ButtonType::Disable));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("connection_history_period"));
}

TEST_F(PeriodPage, TwoDaysMakeARangeInEitherOrderAndAThirdStartsAgain)
{
    tap("2024-04-08");
    EXPECT_EQ(label(), QStringLiteral("8 Apr 2024"));
    EXPECT_EQ(applyType(), int(ButtonType::Disable));
    // The second tap is the earlier day, so the two swap: 3 April becomes the start and 8 April
    // the end.
    tap("2024-04-03");
    EXPECT_EQ(store->selectedStart(), QDate(2024, 4, 3));
    EXPECT_EQ(store->selectedEnd(), QDate(2024, 4, 8));
    EXPECT_EQ(label(), QStringLiteral("3 Apr 2024 - 8 Apr 2024"));
    EXPECT_EQ(applyType(), int(ButtonType::Blue));
    EXPECT_TRUE(findItem(view->find(QStringLiteral("dayCell:2024-04-05")), QStringLiteral("dayBand"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("connection_history_period_range"));

    // With a range complete, the next tap drops it and becomes a new start, which disables the
    // button again.
    tap("2024-04-09");
    EXPECT_EQ(label(), QStringLiteral("9 Apr 2024"));
    EXPECT_EQ(applyType(), int(ButtonType::Disable));
    // Days after today and days of the next month take no taps.
    tap("2024-04-11");
    tap("2024-05-01");
    EXPECT_EQ(store->selectedStart(), QDate(2024, 4, 9));
    EXPECT_FALSE(store->selectedEnd().isValid());
    // The start tapped again closes a range of one day, which counts as complete and can be
    // applied.
    tap("2024-04-09");
    EXPECT_EQ(label(), QStringLiteral("9 Apr 2024 - 9 Apr 2024"));

    const int depth = int(router->stack().size());
    view->click(view->find(QStringLiteral("periodApply")));
    EXPECT_EQ(router->stack().size(), depth - 1) << "apply closes the page";
    EXPECT_EQ(store->dateFrom(), QDate(2024, 4, 9));
    EXPECT_EQ(store->dateTo(), QDate(2024, 4, 9));
    // One day of the demo account holds two connections, so the filter has reached the backend.
    ASSERT_TRUE(loaded(2));
}

TEST_F(PeriodPage, ResetClearsThePeriodAndReloadsWhileThePageStays)
{
    tap("2024-04-01");
    tap("2024-04-02");
    view->click(view->find(QStringLiteral("periodApply")));
    ASSERT_TRUE(loaded(4));
    // Opens the page again after apply; the applied period comes back as the selection, so the
    // label shows it before a day is tapped.
    store->selectPeriod();
    view->settle();
    EXPECT_EQ(label(), QStringLiteral("1 Apr 2024 - 2 Apr 2024"));
    const int depth = int(router->stack().size());
    view->click(view->find(QStringLiteral("periodReset")));
    view->settle();
    EXPECT_EQ(label(), QStringLiteral("—"));
    EXPECT_EQ(applyType(), int(ButtonType::Disable));
    EXPECT_EQ(router->stack().size(), depth);
    EXPECT_FALSE(store->dateFrom().has_value());
    // The unfiltered first page again, which shows that reset reloads by itself, without apply.
    ASSERT_TRUE(loaded(25));
    // The back arrow closes without applying.
    tap("2024-04-01");
    tap("2024-04-02");
    view->click(view->find(QStringLiteral("appBarBack")));
    EXPECT_EQ(router->stack().size(), depth - 1);
    // The two days were a selection and had not been applied, so leaving by the back arrow keeps
    // the history without a period.
    EXPECT_FALSE(store->dateFrom().has_value());
}

} // namespace
} // namespace orlix::test
