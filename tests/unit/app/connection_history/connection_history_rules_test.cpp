// The history pages' texts and calendar rules: day titles on calendar dates
// across both clock-change nights, cards' period and duration, the month
// grid, the picker's months and the look of each day cell.
#include "app/connection_history/connection_history_rules.h"
#include "app/l10n/app_localizations.h"
#include "support/local_zone.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// The lookup's result is dereferenced directly, so English has to be among the supported
// languages.
const AppLocalizations &english()
{
    return *AppLocalizations::forLanguage(u"en");
}

// The text needs its trailing Z. Without a zone Qt reads an ISO text as local time, and the cases
// would shift with the zone under test.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The duration is in seconds, and the cases pass -1 where the backend gave none. Fields not set
// here keep the model's defaults.
ConnectionHistoryModel record(const QString &startedAt, qint64 duration, bool active = false)
{
    ConnectionHistoryModel row;
    row.startedAt = startedAt;
    row.durationSeconds = duration;
    row.isActive = active;
    return row;
}

TEST(HistoryDayTitles, CountCalendarDaysInTheLocalZoneAcrossBothClockChanges)
{
    test::LocalZone berlin("Europe/Berlin");
    struct Case {
        const char *now; // UTC
        QDate day;
        const char *title;
    };
    // Dividing elapsed time by 24 hours would fail here. At 31 March 00:30 CEST only 23.5 hours
    // have passed since 30 March began, yet that day is "Yesterday". At 26 October 23:59 CET
    // almost 25 hours have passed since the day began, yet it is still "Today".
    const Case cases[] = {
        // Summer time began on 30 March 2025 at 02:00: that local day had 23 hours.
        {"2025-03-31T07:00:00Z", QDate(2025, 3, 31), "Today"},
        {"2025-03-31T07:00:00Z", QDate(2025, 3, 30), "Yesterday"},
        {"2025-03-31T07:00:00Z", QDate(2025, 3, 29), "29 March 2025"},
        {"2025-03-30T22:30:00Z", QDate(2025, 3, 30), "Yesterday"}, // 31 Mar 00:30 CEST
        {"2025-03-30T21:59:00Z", QDate(2025, 3, 30), "Today"},     // 30 Mar 23:59 CEST
        {"2025-03-30T21:59:00Z", QDate(2025, 3, 29), "Yesterday"},
        {"2025-03-30T00:30:00Z", QDate(2025, 3, 29), "Yesterday"}, // 30 Mar 01:30 CET, before the change
        // Winter time began on 26 October 2025 at 03:00: that day had 25 hours.
        {"2025-10-26T23:30:00Z", QDate(2025, 10, 27), "Today"}, // 27 Oct 00:30 CET
        {"2025-10-26T23:30:00Z", QDate(2025, 10, 26), "Yesterday"},
        {"2025-10-26T23:30:00Z", QDate(2025, 10, 25), "25 October 2025"},
        {"2025-10-26T22:59:00Z", QDate(2025, 10, 26), "Today"},     // 26 Oct 23:59 CET
        {"2025-10-25T22:30:00Z", QDate(2025, 10, 25), "Yesterday"}, // 26 Oct 00:30 CEST
        // A day after today is a plain date.
        {"2025-10-26T12:00:00Z", QDate(2025, 10, 27), "27 October 2025"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(history::dayTitle(c.day, utc(c.now), english()), QString::fromUtf8(c.title))
            << c.now << " " << c.day.toString(Qt::ISODate).toStdString();
}

TEST(HistoryDayTitles, FullDatesAreInTheInterfaceLanguage)
{
    // This overload takes today as a date, so no time zone has to be set.
    const QDate today(2025, 3, 10);
    const QDate day(2025, 3, 5);
    // Russian needs the genitive after a day number, "марта", while the month title checked
    // further down uses the nominative "Март". One month name cannot serve both.
    EXPECT_EQ(history::dayTitle(day, today, *AppLocalizations::forLanguage(u"ru")), QStringLiteral("5 марта 2025"));
    EXPECT_EQ(history::dayTitle(day, today, *AppLocalizations::forLanguage(u"de")), QStringLiteral("5 März 2025"));
    EXPECT_EQ(history::dayTitle(today.addDays(-1), today, *AppLocalizations::forLanguage(u"fr")),
              QStringLiteral("Hier"));
}

TEST(HistoryCards, PeriodAndDurationTexts)
{
    // Cards show local times. In UTC the hours in the expected texts are those of the record
    // itself.
    test::LocalZone utcZone("UTC");
    struct Case {
        ConnectionHistoryModel record;
        const char *period;
        const char *duration;
    };
    // 3725 s is 1 h 2 min 5 s, so a start at 09:05 ends at 10:07. Leftover seconds are dropped,
    // which turns 59 s into 0 min. Hours are not folded into days: 90000 s gives 25 h. An end
    // after midnight shows its time only, without the new date.
    const Case cases[] = {
        {record(QStringLiteral("2025-03-05T09:05:00Z"), 3725), "5 Mar, 09:05 - 10:07", "1 h 2 min"},
        // No duration from the backend: none, and the end is the start.
        {record(QStringLiteral("2025-03-05T09:05:00Z"), -1), "5 Mar, 09:05 - 09:05", "0 h 0 min"},
        {record(QStringLiteral("2025-03-05T09:05:00Z"), 59), "5 Mar, 09:05 - 09:05", "0 h 0 min"},
        {record(QStringLiteral("2025-03-05T23:30:00Z"), 7200), "5 Mar, 23:30 - 01:30", "2 h 0 min"},
        {record(QStringLiteral("2025-03-05T09:05:00Z"), 300, true), "5 Mar, 09:05 - Now", "Online: 0 h 5 min"},
        {record(QStringLiteral("2025-03-05T09:05:00Z"), -1, true), "5 Mar, 09:05 - Now", "Online: 0 h 0 min"},
        // A start without a zone is UTC; one that does not read shows no period.
        {record(QStringLiteral("2025-03-05T09:05:00"), 60), "5 Mar, 09:05 - 09:06", "0 h 1 min"},
        {record(QStringLiteral("yesterday"), 60), "", "0 h 1 min"},
        {record(QString(), 90000), "", "25 h 0 min"},
    };
    for (const Case &c : cases) {
        // Period and duration are worked out separately: a start that cannot be read empties the
        // period, while the duration is still shown.
        EXPECT_EQ(history::periodText(c.record, english()), QString::fromUtf8(c.period))
            << c.record.startedAt.toStdString();
        EXPECT_EQ(history::durationText(c.record, english()), QString::fromUtf8(c.duration))
            << c.record.durationSeconds;
    }
}

TEST(HistoryCards, StatusLooks)
{
    struct Case {
        ConnectionHistoryStatus status;
        // Alpha comes first, as in QColor::rgba(), so an opaque colour starts with FF.
        QRgb color;
        const char *text;
        bool dot;
    };
    // Active and success share a colour, and so do pending and unknown. The dot, which only
    // success has, and the text tell them apart.
    const Case cases[] = {
        {ConnectionHistoryStatus::active, 0xFF60C37F, "Active", false},
        {ConnectionHistoryStatus::success, 0xFF60C37F, "Successful", true},
        {ConnectionHistoryStatus::problem, 0xFFFC605B, "Problem", false},
        {ConnectionHistoryStatus::pending, 0xFF7C7F90, "Checking", false},
        {ConnectionHistoryStatus::unknown, 0xFF7C7F90, "—", false},
    };
    for (const Case &c : cases) {
        const history::StatusLook look = history::statusLook(c.status, english());
        EXPECT_EQ(look.color.rgba(), c.color) << int(c.status);
        EXPECT_EQ(look.text, QString::fromUtf8(c.text));
        EXPECT_EQ(look.hasDot, c.dot);
    }
}

TEST(HistoryCards, TheAddressLabelIsJoinedAsTheLanguageNeeds)
{
    ConnectionHistoryModel row;
    row.ip = QStringLiteral("203.0.113.7");
    EXPECT_EQ(history::ipText(row, english()), QStringLiteral("IP: 203.0.113.7"));
    EXPECT_EQ(history::ipText(row, *AppLocalizations::forLanguage(u"de")), QStringLiteral("IP: 203.0.113.7"));
    // French puts a no-break space before the colon, so the separator has to come from the
    // language and cannot be fixed in code.
    EXPECT_EQ(history::ipText(row, *AppLocalizations::forLanguage(u"fr")), QStringLiteral("IP\u00A0: 203.0.113.7"));
}

TEST(HistoryCalendar, MonthGrids)
{
    struct Case {
        // May be any day of the month; the 14th, 25th and 30th below must give the grid of their
        // whole month.
        QDate month;
        // Cells before the 1st in a week that starts on Monday, so 0 for a Monday and 6 for a
        // Sunday.
        int lead;
        int days;
        // Lead and days together, rounded up to whole weeks. September 2024 has 6 + 30 = 36, which
        // takes 6 rows or 42 cells; the 6 cells left over run to 6 October.
        int rows;
        QDate firstCell;
        QDate lastCell;
    };
    const Case cases[] = {
        // February 2027 starts on a Monday and has 28 days: four whole weeks.
        {QDate(2027, 2, 14), 0, 28, 4, QDate(2027, 2, 1), QDate(2027, 2, 28)},
        // September 2024 starts on a Sunday: six leading days, six rows.
        {QDate(2024, 9, 30), 6, 30, 6, QDate(2024, 8, 26), QDate(2024, 10, 6)},
        // A leap February starting on a Thursday.
        {QDate(2024, 2, 1), 3, 29, 5, QDate(2024, 1, 29), QDate(2024, 3, 3)},
        // March 2025 starts on a Saturday: the carry into the next month.
        {QDate(2025, 3, 1), 5, 31, 6, QDate(2025, 2, 24), QDate(2025, 4, 6)},
        // December carries into the next year, January back into the last.
        {QDate(2025, 12, 25), 0, 31, 5, QDate(2025, 12, 1), QDate(2026, 1, 4)},
        {QDate(2026, 1, 1), 3, 31, 5, QDate(2025, 12, 29), QDate(2026, 2, 1)},
    };
    for (const Case &c : cases) {
        const history::MonthGrid grid = history::monthGrid(c.month);
        const std::string name = c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(grid.lead, c.lead) << name;
        EXPECT_EQ(grid.days, c.days) << name;
        EXPECT_EQ(grid.rows, c.rows) << name;
        // Has to hold before first(), last() and at() are used, so it ends the test on failure.
        ASSERT_EQ(grid.cells.size(), c.rows * 7) << name;
        EXPECT_EQ(grid.cells.first(), c.firstCell) << name;
        EXPECT_EQ(grid.cells.last(), c.lastCell) << name;
        // The index of the 1st equals the lead, which ties the two values together.
        EXPECT_EQ(grid.cells.at(c.lead), QDate(c.month.year(), c.month.month(), 1)) << name;
        // Every column must keep its weekday. Qt counts Monday as 1 and Sunday as 7, so cell 0 is
        // 1 and cell 6 is 7.
        for (qsizetype i = 0; i < grid.cells.size(); ++i)
            EXPECT_EQ(grid.cells.at(i).dayOfWeek(), int(i % 7) + 1) << name << " cell " << i;
    }
    // An invalid date gives a grid without cells, not some default month.
    EXPECT_TRUE(history::monthGrid(QDate()).cells.isEmpty());
}

TEST(HistoryCalendar, ThePickerShowsThisMonthAndTwelveBefore)
{
    // Starts from a 31st, a day many months lack, and still expects the first of each month. The
    // order is newest first and crosses into the previous year at index 1.
    const QList<QDate> months = history::calendarMonths(QDate(2025, 1, 31));
    ASSERT_EQ(months.size(), 13);
    EXPECT_EQ(months.at(0), QDate(2025, 1, 1));
    EXPECT_EQ(months.at(1), QDate(2024, 12, 1));
    EXPECT_EQ(months.at(12), QDate(2024, 1, 1));
}

TEST(HistoryCalendar, TitlesWeekdaysAndPeriodLabelsPerLanguage)
{
    // Both languages write month names in lower case within a sentence, but a title begins with a
    // capital.
    EXPECT_EQ(history::monthTitle(QDate(2025, 3, 1), QLocale(QStringLiteral("ru"))), QStringLiteral("Март 2025"));
    EXPECT_EQ(history::monthTitle(QDate(2025, 3, 1), QLocale(QStringLiteral("fr"))), QStringLiteral("Mars 2025"));
    EXPECT_EQ(history::weekdayHeader(QLocale(QStringLiteral("en"))),
              (QStringList{"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}));
    // The header begins on Monday here too, in line with the columns of the month grid.
    EXPECT_EQ(history::weekdayHeader(QLocale(QStringLiteral("ru"))).first(), QStringLiteral("ПН"));
    const QLocale en(QStringLiteral("en"));
    // The label grows with the bounds: a dash for none, a single date while only the start is
    // known, and both dates once the period is complete.
    EXPECT_EQ(history::periodLabel({}, {}, en), QStringLiteral("—"));
    EXPECT_EQ(history::periodLabel(QDate(2025, 3, 5), {}, en), QStringLiteral("5 Mar 2025"));
    EXPECT_EQ(history::periodLabel(QDate(2025, 3, 5), QDate(2025, 3, 10), en),
              QStringLiteral("5 Mar 2025 - 10 Mar 2025"));
}

TEST(HistoryCalendar, DayCellLooks)
{
    // The month being shown; cells with a date in another month count as outside it.
    const QDate march(2025, 3, 1);
    const QDate start(2025, 3, 5); // a Wednesday
    const QDate end(2025, 3, 12);  // the next Wednesday
    struct Case {
        const char *name;
        QDate date;
        // Supplied by the caller, not worked out from the date. The "future" case lies between
        // start and end, yet being unselectable takes away its range look, its band and its tap.
        bool selectable;
        QDate start;
        QDate end;
        // The band joins the endpoints and the days between, and is rounded at the ends of the
        // range and at the edges of a week row: Sunday 9 March on the right, Monday 10 March on
        // the left. A start without an end has no band, and a one-day range is rounded on both
        // sides. A cell outside the month loses all of this, even when its date is the start
        // itself.
        history::DayCellLook look;
    };
    using L = history::DayCellLook;
    // outsideMonth, disabled, endpoint, inRange, band, roundLeft, roundRight, tappable
    const Case cases[] = {
        {"plain", QDate(2025, 3, 20), true, start, end, L{false, false, false, false, false, false, false, true}},
        {"start", start, true, start, end, L{false, false, true, false, true, true, false, true}},
        {"end", end, true, start, end, L{false, false, true, false, true, false, true, true}},
        {"inside", QDate(2025, 3, 6), true, start, end, L{false, false, false, true, true, false, false, true}},
        {"Sunday inside", QDate(2025, 3, 9), true, start, end, L{false, false, false, true, true, false, true, true}},
        {"Monday inside", QDate(2025, 3, 10), true, start, end, L{false, false, false, true, true, true, false, true}},
        {"start alone", start, true, start, {}, L{false, false, true, false, false, false, false, true}},
        {"one-day range", start, true, start, start, L{false, false, true, false, true, true, true, true}},
        {"future", QDate(2025, 3, 8), false, start, end, L{false, true, false, false, false, false, false, false}},
        {"next month", QDate(2025, 4, 1), true, QDate(2025, 3, 30), QDate(2025, 4, 3),
         L{true, false, false, false, false, false, false, false}},
        {"previous month at the start", QDate(2025, 2, 28), true, QDate(2025, 2, 28), end,
         L{true, false, false, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        const L look = history::dayCellLook(c.date, march, c.selectable, c.start, c.end);
        // Flags are compared one by one, so a failure names both the case and the flag that
        // differs.
        EXPECT_EQ(look.outsideMonth, c.look.outsideMonth) << c.name;
        EXPECT_EQ(look.disabled, c.look.disabled) << c.name;
        EXPECT_EQ(look.endpoint, c.look.endpoint) << c.name;
        EXPECT_EQ(look.inRange, c.look.inRange) << c.name;
        EXPECT_EQ(look.band, c.look.band) << c.name;
        EXPECT_EQ(look.roundLeft, c.look.roundLeft) << c.name;
        EXPECT_EQ(look.roundRight, c.look.roundRight) << c.name;
        EXPECT_EQ(look.tappable, c.look.tappable) << c.name;
    }
}

} // namespace
} // namespace orlix
