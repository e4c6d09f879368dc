/*
 * Holds the wording and calendar arithmetic of the history. None of these functions keeps state or
 * asks a clock: today is passed in by the caller, texts come from the given table, and dates are
 * written in a locale. The picker is built in two steps, where monthGrid gives the dates of a
 * month's cells and dayCellLook then judges each date against the pending period.
 */
#include "app/connection_history/connection_history_rules.h"

#include "app/common_ui/colors_mode.h"
#include "app/common_ui/labelled_text.h"
#include "app/l10n/app_localizations.h"
#include "shared/utils/date_utils.h"
#include "shared/utils/text_utils.h"

#include <algorithm>

namespace orlix::history {

namespace {

// A week row runs from Monday (1) to Sunday (7).
constexpr int kWeekDays = 7;

} // namespace

QLocale localeOf(const AppLocalizations &texts)
{
    return QLocale(texts.localeName());
}

QString dayTitle(QDate day, QDate today, const AppLocalizations &texts)
{
    // The count is negative for a day after today, so such a day is written in full, like one two
    // or more days back.
    const qint64 days = day.daysTo(today);
    if (days == 0)
        return texts.today();
    if (days == 1)
        return texts.yesterday();
    return localeOf(texts).toString(day, QStringLiteral("d MMMM yyyy"));
}

QString dayTitle(QDate day, const QDateTime &now, const AppLocalizations &texts)
{
    return dayTitle(day, now.toLocalTime().date(), texts);
}

QString periodText(const ConnectionHistoryModel &record, const AppLocalizations &texts)
{
    const std::optional<QDateTime> start = tryParseISODateToLocal(record.startedAt);
    if (!start)
        return {};
    const QLocale locale = localeOf(texts);
    QString end;
    if (record.isActive)
        end = capitalizeFirstLetter(texts.untilNow());
    else
        end = locale.toString(start->addSecs(std::max<qint64>(0, record.durationSeconds)), QStringLiteral("HH:mm"));
    return locale.toString(*start, QStringLiteral("d MMM, HH:mm")) + QStringLiteral(" - ") + end;
}

QString durationText(const ConnectionHistoryModel &record, const AppLocalizations &texts)
{
    const qint64 seconds = std::max<qint64>(0, record.durationSeconds);
    const qint64 hours = seconds / 3600;
    // Whole minutes left after the hours: 3725 seconds are 62 minutes, less 60 for the one hour,
    // giving 2. The remaining 5 seconds are dropped, so anything under a minute reads as zero.
    const qint64 minutes = seconds / 60 - hours * 60;
    const QString text =
        QStringLiteral("%1 %2 %3 %4").arg(hours).arg(texts.hoursShort()).arg(minutes).arg(texts.minutesShort());
    if (record.isActive)
        return texts.onlineFor() + QStringLiteral(": ") + text;
    return text;
}

QString ipText(const ConnectionHistoryModel &record, const AppLocalizations &texts)
{
    return kit::labelled(texts.ipAddress(), record.ip, texts.localeName());
}

StatusLook statusLook(ConnectionHistoryStatus status, const AppLocalizations &texts)
{
    // The colours are the same in every colour set.
    const DarkDesktopModeColors colors;
    const QColor success = QColor::fromRgba(colors.connectionHistorySuccess());
    const QColor grey = QColor::fromRgba(colors.hintTextColor());
    // There is no default case; unknown leaves the switch and shares the grey dash below it.
    switch (status) {
    case ConnectionHistoryStatus::active:
        return {success, texts.connectionActive(), false};
    case ConnectionHistoryStatus::success:
        return {success, texts.connectionSuccess(), true};
    case ConnectionHistoryStatus::problem:
        return {QColor::fromRgba(colors.connectionHistoryProblem()), texts.connectionProblem(), false};
    case ConnectionHistoryStatus::pending:
        return {grey, texts.connectionPending(), false};
    case ConnectionHistoryStatus::unknown:
        break;
    }
    return {grey, QStringLiteral("—"), false};
}

QString monthTitle(QDate month, const QLocale &locale)
{
    return capitalizeFirstLetter(locale.standaloneMonthName(month.month())) + u' ' + QString::number(month.year());
}

QStringList weekdayHeader(const QLocale &locale)
{
    // 1 to 7 January 2024 run from a Monday to a Sunday.
    QStringList names;
    for (int day = 1; day <= kWeekDays; ++day)
        names << locale.toString(QDate(2024, 1, day), QStringLiteral("ddd")).toUpper();
    return names;
}

QString periodLabel(QDate start, QDate end, const QLocale &locale)
{
    if (!start.isValid())
        return QStringLiteral("—");
    const QString format = QStringLiteral("d MMM yyyy");
    if (!end.isValid())
        return locale.toString(start, format);
    return locale.toString(start, format) + QStringLiteral(" - ") + locale.toString(end, format);
}

MonthGrid monthGrid(QDate anyDayOfMonth)
{
    MonthGrid grid;
    if (!anyDayOfMonth.isValid())
        return grid;
    grid.first = QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    // Qt counts Monday as 1, so the lead is 0 for a month starting on Monday and 6 for one
    // starting on Sunday.
    grid.lead = grid.first.dayOfWeek() - 1;
    grid.days = grid.first.daysInMonth();
    // Rounds up to whole weeks. March 2025 starts on a Saturday: lead 5 and 31 days give (5 + 31 +
    // 6) / 7 = 6 rows, running from 24 February to 6 April.
    grid.rows = (grid.lead + grid.days + kWeekDays - 1) / kWeekDays;
    for (int cell = 0; cell < grid.rows * kWeekDays; ++cell)
        grid.cells << grid.first.addDays(cell - grid.lead);
    return grid;
}

QList<QDate> calendarMonths(QDate today)
{
    QList<QDate> months;
    if (!today.isValid())
        return months;
    // Stepping back from the first avoids the clamping of days such as the 31st in shorter months.
    const QDate first(today.year(), today.month(), 1);
    for (int i = 0; i < kCalendarMonths; ++i)
        months << first.addMonths(-i);
    return months;
}

DayCellLook dayCellLook(QDate date, QDate month, bool selectable, QDate start, QDate end)
{
    DayCellLook look;
    look.outsideMonth = date.year() != month.year() || date.month() != month.month();
    look.disabled = !selectable;
    // Days of neighbouring months and disabled days get no period marks, so a date that appears in
    // two grids is marked only in its own month.
    const bool counts = !look.outsideMonth && !look.disabled;
    const bool bothSet = start.isValid() && end.isValid();
    look.endpoint = counts && (date == start || date == end);
    look.inRange = counts && bothSet && start < date && date < end;
    // A start without an end is an endpoint but has no band, as there is no range to draw yet.
    look.band = look.inRange || (look.endpoint && bothSet);
    // The band is also rounded where a week row breaks it. For 5 to 12 March 2025, the left is
    // rounded on Wednesday 5 and Monday 10, the right on Sunday 9 and Wednesday 12. A one-day
    // period is rounded on both sides.
    look.roundLeft = look.band && (date == start || date.dayOfWeek() == 1);
    look.roundRight = look.band && (date == end || date.dayOfWeek() == kWeekDays);
    look.tappable = counts;
    return look;
}

} // namespace orlix::history
