// The history's pages, late pages of a superseded load, day groups in the
// local zone (across a daylight-saving change), the header's scroll rules
// and the period picking.
#include "unit/app/account_area/account_area_fixture.h"

#include "support/local_zone.h"

#include "app/connection_history/connection_history_store.h"
#include "app/services/connection_history/connection_history_service.h"

#include <QSignalSpy>

namespace orlix {
namespace {

using test::runSync;
using Box = ConnectionHistoryStore::GroupBox;

// The country is optional because only the country test at the end depends on it.
ConnectionHistoryModel record(const QString &startedAt, const QString &country = {})
{
    ConnectionHistoryModel row;
    row.startedAt = startedAt;
    row.countryName = country;
    return row;
}

// `count` records one hour apart, newest first, from `first` on.
PaginationModel<ConnectionHistoryModel> historyPage(int first, int count, qint64 total)
{
    PaginationModel<ConnectionHistoryModel> page;
    // The number of records in the whole history, not on this page. The store compares it with
    // what it holds to know whether more can be loaded.
    page.total = total;
    page.maxResults = 25;
    // Record i is i hours older than this, so record 25, the first of page two, is at 21:00 on 9
    // April. The UTC spec makes toString add the Z.
    const QDateTime newest(QDate(2024, 4, 10), QTime(22, 0), Qt::UTC);
    for (int i = first; i < first + count; ++i)
        page.items.append(record(newest.addSecs(-3600LL * i).toString(Qt::ISODate)));
    return page;
}

using test::LocalZone;

class ConnectionHistoryTest : public test::AccountAreaFixture {
protected:
    // The test clock has to stand beyond the days the tests pick, the latest being 5 April 2024,
    // because selectPeriodDay ignores days in the future.
    ConnectionHistoryTest() { time.advance(std::chrono::hours(24 * 200)); }

    std::unique_ptr<ConnectionHistoryStore> makeStore()
    {
        // The service asks for the countries through this lambda, which reads the fixture's member
        // at the time of the call. It captures this, so the service must not be used after the
        // fixture is gone.
        ConnectionHistoryService::Dependencies dependencies{useCases, requests, [this] { return countries; }};
        service = std::make_shared<ConnectionHistoryService>(std::move(dependencies));
        // The store gets the fixture's clock as a plain pointer. Each test holds its store in a
        // local variable, which is destroyed before the fixture.
        return std::make_unique<ConnectionHistoryStore>(
            ConnectionHistoryStore::Dependencies{service, navigation, &time});
    }

    // Lists the days in the store's own group order, so a test can compare count and order.
    QList<QDate> groupDays(const ConnectionHistoryStore &store) const
    {
        QList<QDate> days;
        for (const ConnectionHistoryGroup &group : store.groupedConnectionHistory().value())
            days << group.date;
        return days;
    }

    QList<ServerCountryModel> countries;
    std::shared_ptr<ConnectionHistoryService> service;
};

TEST_F(ConnectionHistoryTest, PagesLoadNearTheEndOfTheListUntilThereAreNoMore)
{
    // Calls count from 0: the first two give records 0 to 24 and 25 to 49, the third gives the
    // last ten. Together they reach the total of 60.
    repository->history.answer = [](int call) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        return historyPage(call * 25, call < 2 ? 25 : 10, 60);
    };
    auto store = makeStore();
    // The test has not asked for a load; creating the store starts the first one, and this answer
    // completes at once.
    EXPECT_EQ(store->records().size(), 25);
    EXPECT_TRUE(store->hasMore());

    // The second argument is the distance left to the end of the list. With 500 left no page is
    // asked for, while 200 and 150 below each bring one.
    store->handleScroll(100, 500, 0.0, {}); // far from the end: nothing
    EXPECT_EQ(repository->history.arguments.size(), 1);
    store->handleScroll(400, 200, 0.0, {});
    EXPECT_EQ(store->records().size(), 50);
    store->handleScroll(900, 150, 0.0, {});
    EXPECT_EQ(store->records().size(), 60);
    EXPECT_FALSE(store->hasMore());
    // The very end of the list, but all 60 records are held, so there is no fourth request.
    store->handleScroll(1000, 0, 0.0, {});
    // Each entry reads page|from|to, with both bounds empty while no period is applied.
    EXPECT_EQ(repository->history.arguments,
              (QStringList{QStringLiteral("1||"), QStringLiteral("2||"), QStringLiteral("3||")}));
    EXPECT_FALSE(store->isLoadingMore());
    EXPECT_FALSE(store->isLoading());
}

TEST_F(ConnectionHistoryTest, APeriodAppliedWhileAPageLoadsDropsThatPage)
{
    repository->history.answer = [](int) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        return historyPage(0, 25, 60);
    };
    auto store = makeStore();
    // Without an answer function a request stays open until reply() is called, which lets the test
    // decide when each load ends.
    repository->history.answer = nullptr;
    // The task is kept and not awaited, so page two is still open when the period is applied.
    auto pageTwo = store->loadMore();
    EXPECT_TRUE(store->isLoadingMore());

    store->selectPeriodDay(QDate(2024, 4, 3));
    store->selectPeriodDay(QDate(2024, 4, 5));
    // Sends a new request for page one while page two is still unanswered. From here on, two
    // requests are open.
    auto applying = store->applySelectedPeriod();
    EXPECT_TRUE(store->records().isEmpty()) << "the list empties at once";
    EXPECT_TRUE(store->isLoading());
    EXPECT_EQ(repository->history.arguments.last(), QStringLiteral("1|2024-04-03|2024-04-05"));

    // Replies reach the open requests in the order they were made, so this one belongs to page two
    // although the period's request is newer.
    repository->history.reply(historyPage(25, 25, 60)); // the late page 2
    // The superseded load runs to its end here. It must neither add its 25 records nor clear the
    // loading flag, which now belongs to the newer load.
    runSync(std::move(pageTwo));
    EXPECT_TRUE(store->records().isEmpty());
    EXPECT_TRUE(store->isLoading()) << "the period's load still owns the progress";
    // Four records with a total of four, so the list is complete and hasMore turns false.
    repository->history.reply(historyPage(100, 4, 4));
    runSync(std::move(applying));
    EXPECT_EQ(store->records().size(), 4);
    EXPECT_FALSE(store->hasMore());
    EXPECT_FALSE(store->isLoading());

    // A failed reload keeps nothing stuck and what was loaded stays.
    repository->history.answer = [](int) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        // A failure returned as a value: the reload records it in hasError and does not throw. The
        // next test covers an exception.
        return std::unexpected(RemoteException(RemoteExceptionKind::serverUndefined, 500));
    };
    runSync(store->load());
    EXPECT_TRUE(store->hasError());
    EXPECT_EQ(store->records().size(), 4);
    EXPECT_FALSE(store->isLoading());
}

TEST_F(ConnectionHistoryTest, ALoadThatThrowsEndsItsProgress)
{
    repository->history.answer = [](int) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        throw std::runtime_error("broken reply");
    };
    // The load begun by the store's creation fails as well, but nobody awaits it, so its exception
    // must not come out of makeStore or the event loop.
    auto store = makeStore();
    test::processEvents();
    EXPECT_FALSE(store->isLoading());
    // The caller awaits this load and gets the exception. The progress flags must still be cleared
    // on that way out, or the page would show a spinner for good.
    EXPECT_THROW(runSync(store->load(true)), std::runtime_error);
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->isLoadingMore());
}

TEST_F(ConnectionHistoryTest, DayGroupsFollowLocalCalendarDaysAcrossADaylightSavingChange)
{
    LocalZone berlin("Europe/Berlin");
    // Summer time began on 31 March 2024 at 02:00 local (01:00 UTC).
    const QList<ConnectionHistoryModel> records{
        record(QStringLiteral("2024-03-30T22:30:00Z")), // 30 Mar 23:30 CET
        record(QStringLiteral("2024-03-30T23:30:00Z")), // 31 Mar 00:30 CET
        record(QStringLiteral("2024-03-31T21:30:00Z")), // 31 Mar 23:30 CEST
        record(QStringLiteral("2024-03-31T22:30:00Z")), // 1 Apr 00:30 CEST
        record(QStringLiteral("2024-03-31T01:30:00")),  // no zone: UTC, 31 Mar 03:30 CEST
        record(QStringLiteral("not a time")),           record(QString()),
    };
    // The records come in oldest first, with one out of order. The groups come out newest day
    // first: one record on 1 April, three on 31 March and one on 30 March.
    const QList<ConnectionHistoryGroup> groups = groupByLocalDay(records);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).date, QDate(2024, 4, 1));
    EXPECT_EQ(groups.at(1).date, QDate(2024, 3, 31));
    EXPECT_EQ(groups.at(1).items.size(), 3);
    // Within a day the newest record comes first too. This one stood behind the 00:30 record in
    // the input, so input order is not kept.
    EXPECT_EQ(groups.at(1).items.at(0).startedAt, QStringLiteral("2024-03-31T21:30:00Z"));
    EXPECT_EQ(groups.at(2).date, QDate(2024, 3, 30));
    // Adds up the groups to show that nothing was lost or doubled: seven records went in and the
    // two without a readable time are left out.
    qsizetype grouped = 0;
    for (const ConnectionHistoryGroup &group : groups)
        grouped += group.items.size();
    EXPECT_EQ(grouped, 5) << "unreadable times are in no group";

    // The autumn change: 27 October 2024 has 25 hours (03:00 CEST back to 02:00 CET).
    const QList<ConnectionHistoryGroup> autumn = groupByLocalDay(
        {record(QStringLiteral("2024-10-26T22:30:00Z")), record(QStringLiteral("2024-10-27T22:30:00Z")),
         record(QStringLiteral("2024-10-27T00:30:00Z")), record(QStringLiteral("2024-10-27T23:30:00Z"))});
    // The first two records are exactly 24 hours apart and still share 27 October, from 00:30 CEST
    // to 23:30 CET. Only the last one, at 00:30 CET the next day, starts a new group.
    ASSERT_EQ(autumn.size(), 2);
    EXPECT_EQ(autumn.at(0).date, QDate(2024, 10, 28));
    EXPECT_EQ(autumn.at(1).date, QDate(2024, 10, 27));
    EXPECT_EQ(autumn.at(1).items.size(), 3) << "00:30 CEST to 23:30 CET is one day";
}

TEST_F(ConnectionHistoryTest, NoRecordsMeanNoGroupsAndNoVisibleDay)
{
    repository->history.answer = [](int) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        return PaginationModel<ConnectionHistoryModel>{};
    };
    auto store = makeStore();
    EXPECT_TRUE(store->groupedConnectionHistory().value().isEmpty());
    // With no group to follow, the date is invalid; it does not fall back to today.
    EXPECT_FALSE(store->visibleDate().isValid());
    EXPECT_FALSE(store->hasMore());
}

TEST_F(ConnectionHistoryTest, TheHeaderFollowsTheProbeLineAndNeverMovesAgainstTheScroll)
{
    LocalZone utc("UTC");
    repository->history.answer = [](int) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        PaginationModel<ConnectionHistoryModel> page;
        // One record at noon on each of five days gives five groups, with index 0 on 10 April and
        // index 4 on 6 April. The day is padded to two digits because an ISO date needs "06".
        for (int day = 10; day >= 6; --day)
            page.items.append(record(QStringLiteral("2024-04-%1T12:00:00Z").arg(day, 2, 10, QLatin1Char('0'))));
        page.total = page.items.size();
        return page;
    };
    auto store = makeStore();
    ASSERT_EQ(groupDays(*store).size(), 5);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 10)) << "the first group's day to start with";

    // Groups 100 px tall under a list whose top edge is at y = 50.
    const auto boxesAt = [](qreal scrolled) {
        QList<Box> boxes;
        // A box holds the group's index, its top edge and its height. The top is relative to the
        // view, so it shrinks as the list is scrolled down.
        for (int i = 0; i < 5; ++i)
            boxes.append({i, 50 + 100.0 * i - scrolled, 100});
        return boxes;
    };
    // The header shows the first group whose bottom edge lies below the probe, and the probe sits
    // 24 px above the list's top edge going down and 24 px below it going up. At 220 going up,
    // group 1 ends at 30 and group 2 stays. With the downward probe of 26, group 1 would return at
    // once, and the header would flicker on small reversals.
    struct Step {
        qreal offset;
        QDate expected;
        const char *why;
    };
    // Group i's bottom edge is at 150 + 100 i - offset.
    const QList<Step> steps{
        {0, QDate(2024, 4, 10), "first movement: the probe is the top edge, 50"},
        {110, QDate(2024, 4, 10), "down: the probe is 26; group 0 ends at 40"},
        {130, QDate(2024, 4, 9), "down: group 0 ends at 20, above the probe"},
        {240, QDate(2024, 4, 8), "down: group 1 ends at 10"},
        {220, QDate(2024, 4, 8), "up: the probe is 74; group 1 ends at 30, group 2 at 130"},
        {170, QDate(2024, 4, 9), "up: group 1 ends at 80, below the probe"},
    };
    // The order matters: the direction comes from the previous offset, so each step depends on the
    // one before it.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.why);
        // A distance of 1000 and a total equal to the page's size keep further loading out of this
        // test.
        store->handleScroll(step.offset, 1000, 50.0, boxesAt(step.offset));
        EXPECT_EQ(store->visibleDate(), step.expected);
    }
    // Against the direction: while scrolling up, a later group is refused.
    store->updateVisibleGroup(3);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 9));
    // Group 0 is earlier than the one shown, which agrees with scrolling up, so it is accepted.
    store->updateVisibleGroup(0);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 10));
    // And while scrolling down an earlier one is refused.
    store->handleScroll(180, 1000, std::nullopt, {}); // no laid-out list: no header change
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 10));
    // Going from 170 to 180 turned the direction to down although no header was worked out then.
    // That is why the later group 2 is accepted here and the earlier group 1 is refused next.
    store->updateVisibleGroup(2);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 8));
    store->updateVisibleGroup(1);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 8));
    store->updateVisibleGroup(99); // outside the groups
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 8));
}

TEST_F(ConnectionHistoryTest, TheViewsMeasurementsAreCheckedBeforeUse)
{
    LocalZone utc("UTC");
    repository->history.answer = [](int) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        PaginationModel<ConnectionHistoryModel> page;
        page.items = {record(QStringLiteral("2024-04-10T12:00:00Z")), record(QStringLiteral("2024-04-09T12:00:00Z"))};
        page.total = 2;
        return page;
    };
    auto store = makeStore();
    // Each entry is wrong in its own way: no value, not a map, a negative index, an index too
    // large for an int, a top that is not a number, a missing height and a text in place of a
    // number. All of them have to be skipped without moving the header.
    const QVariantList hostile{
        QVariant(),
        QVariant(QStringLiteral("box")),
        QVariantMap{{QStringLiteral("index"), -1}, {QStringLiteral("top"), 0}, {QStringLiteral("height"), 100}},
        QVariantMap{{QStringLiteral("index"), 1e12}, {QStringLiteral("top"), 0}, {QStringLiteral("height"), 100}},
        QVariantMap{{QStringLiteral("index"), 1}, {QStringLiteral("top"), qQNaN()}, {QStringLiteral("height"), 100}},
        QVariantMap{{QStringLiteral("index"), 1}, {QStringLiteral("top"), 0}},
        QVariantMap{
            {QStringLiteral("index"), 1}, {QStringLiteral("top"), QStringLiteral("x")}, {QStringLiteral("height"), 1}},
    };
    store->updateVisibleDateFromLayout(QVariant(50.0), hostile);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 10));
    // The scroll values get the same treatment: an offset that is not a number, an infinite
    // distance and a list top that is a text must leave the date alone.
    store->onScrolled(qQNaN(), 0, QVariant(50.0), hostile);
    store->onScrolled(10, qInf(), QVariant(QStringLiteral("top")), hostile);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 10));
    // Group 1 ends at 100, below the probe in either direction for a list top of 50, so its day
    // becomes the visible one.
    const QVariantList good{
        QVariantMap{{QStringLiteral("index"), 1}, {QStringLiteral("top"), 0.0}, {QStringLiteral("height"), 100.0}}};
    store->updateVisibleDateFromLayout(QVariant(50.0), good);
    EXPECT_EQ(store->visibleDate(), QDate(2024, 4, 9));

    // One header update is asked of the view at a time.
    QSignalSpy asked(store.get(), &ConnectionHistoryStore::visibleDateUpdateRequested);
    // The second call finds a request still open and emits nothing.
    store->scheduleVisibleDateUpdate();
    store->scheduleVisibleDateUpdate();
    EXPECT_EQ(asked.count(), 1);
    // The view's measurement closes the open request, so the next call may ask again and the count
    // rises to 2. Without this answer the header would not be asked for again.
    store->updateVisibleDateFromLayout(QVariant(50.0), good);
    store->scheduleVisibleDateUpdate();
    EXPECT_EQ(asked.count(), 2);
}

TEST_F(ConnectionHistoryTest, PeriodPickingOrdersTheBoundsAndRefusesFutureDays)
{
    repository->history.answer = [](int) -> RemoteResult<PaginationModel<ConnectionHistoryModel>> {
        return PaginationModel<ConnectionHistoryModel>{};
    };
    auto store = makeStore();
    // Today comes from the test clock, in local time, because the picker works with local calendar
    // days.
    const QDate today = time.nowUtc().toLocalTime().date();
    EXPECT_TRUE(store->isPeriodDaySelectable(today));
    EXPECT_FALSE(store->isPeriodDaySelectable(today.addDays(1)));
    EXPECT_FALSE(store->isPeriodDaySelectable(QDate()));

    struct Case {
        const char *name;
        QList<QDate> picks;
        QDate start;
        // An invalid date means that no end has been picked yet.
        QDate end;
    };
    const QDate may10(2023, 5, 10), may3(2023, 5, 3), may20(2023, 5, 20);
    // The first pick sets the start and the second completes the period, swapping the two if it is
    // earlier. With both bounds set, another pick begins anew: 3, 10 and then 20 May leave only a
    // start, 20 May. A future day changes nothing, so the period stays open.
    const QList<Case> cases{
        {"a later day ends the period", {may3, may10}, may3, may10},
        {"an earlier day swaps the bounds", {may10, may3}, may3, may10},
        {"the same day twice is one day", {may10, may10}, may10, may10},
        {"a third pick starts over", {may3, may10, may20}, may20, QDate()},
        {"tomorrow is ignored", {may3, today.addDays(1)}, may3, QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the picks of the previous case; a complete period left over would make the first
        // pick here count as a third one.
        runSync(store->clearPeriod());
        for (const QDate &day : c.picks)
            store->selectPeriodDay(day);
        EXPECT_EQ(store->selectedStart(), c.start);
        EXPECT_EQ(store->selectedEnd(), c.end);
    }

    // Applying needs both bounds; leaving the period page keeps the applied one.
    runSync(store->clearPeriod());
    store->selectPeriodDay(may3);
    // With only the start picked, applying must send no request, so the number of requests is
    // compared before and after.
    const qsizetype asked = repository->history.arguments.size();
    runSync(store->applySelectedPeriod());
    EXPECT_EQ(repository->history.arguments.size(), asked);
    store->selectPeriodDay(may10);
    runSync(store->applySelectedPeriod());
    EXPECT_EQ(repository->history.arguments.last(), QStringLiteral("1|2023-05-03|2023-05-10"));
    store->selectPeriod();
    EXPECT_EQ(location(), QStringLiteral("/connection_history_period"));
    // Starts a new selection on the period page that is never applied. Going back must leave
    // dateFrom and dateTo as they were.
    store->selectPeriodDay(may20);
    router->pop();
    EXPECT_EQ(store->dateFrom(), may3);
    EXPECT_EQ(store->dateTo(), may10);
    // Opening the page again copies the applied period into the selection, which replaces the
    // abandoned pick of 20 May.
    store->selectPeriod();
    EXPECT_EQ(store->selectedStart(), may3) << "the period page opens on the applied period";
    EXPECT_EQ(store->selectedEnd(), may10);
}

TEST(ConnectionHistoryCountry, ARecordGetsTheCodeOfTheCountryItsNameNames)
{
    ServerCountryModel netherlands;
    netherlands.isoName = QStringLiteral("NL");
    netherlands.isoName3 = QStringLiteral("NLD");
    netherlands.name = QStringLiteral("Netherlands");
    // The stored name has spaces around it, so both sides of the comparison must be trimmed for
    // the lower-case Russian name to match.
    netherlands.names = {{QStringLiteral("RU"), QStringLiteral(" Нидерланды ")}};
    ServerCountryModel germany;
    germany.isoName = QStringLiteral("DE");
    germany.isoName3 = QStringLiteral("DEU");
    germany.name = QStringLiteral("Germany");
    const QList<ServerCountryModel> countries{germany, netherlands};
    struct Case {
        QString name;
        QString code;
    };
    // A country is found by its two-letter code, three-letter code, name or translated name,
    // ignoring case and outer spaces.
    const QList<Case> cases{
        {QStringLiteral("netherlands"), QStringLiteral("NL")}, {QStringLiteral("  NLD "), QStringLiteral("NL")},
        {QStringLiteral("de"), QStringLiteral("DE")},          {QStringLiteral("нидерланды"), QStringLiteral("NL")},
        {QStringLiteral("Atlantis"), QStringLiteral("XX")},    {QString(), QStringLiteral("XX")}};
    for (const Case &c : cases) {
        ConnectionHistoryModel row = record(QStringLiteral("2024-04-10T12:00:00Z"), c.name);
        // A code the record already has. It is replaced when the name matches a country, and stays
        // for an unknown or empty name.
        row.countryCode = QStringLiteral("XX");
        EXPECT_EQ(ConnectionHistoryService::withCountryCode(row, countries).countryCode, c.code)
            << c.name.toStdString();
    }
}

} // namespace
} // namespace orlix
