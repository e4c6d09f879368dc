#pragma once

#include "domain/entity/connection_history_model.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace orlix {

class AppLocalizations;

namespace history {

// The title of a day of the history: "Today", "Yesterday", else the date in
// full. Days are counted on calendar dates, so the night a clock changes
// does not make yesterday "Today".
QString dayTitle(QDate day, QDate today, const AppLocalizations &texts);
// The same with today taken from a moment, in the local zone.
QString dayTitle(QDate day, const QDateTime &now, const AppLocalizations &texts);

// "5 Mar, 09:05 - 10:15"; an active record ends with "Now". A start that
// does not read gives "". A finished record without a duration ends when it
// started, never before.
QString periodText(const ConnectionHistoryModel &record, const AppLocalizations &texts);
// "1 h 2 min"; negative durations count as none; "Online: …" while active.
QString durationText(const ConnectionHistoryModel &record, const AppLocalizations &texts);
// "IP: " and the address joined as the language needs it.
QString ipText(const ConnectionHistoryModel &record, const AppLocalizations &texts);

struct StatusLook {
    QColor color;
    QString text;
    // Success draws a white dot inside its circle.
    bool hasDot = false;
};
StatusLook statusLook(ConnectionHistoryStatus status, const AppLocalizations &texts);

// The locale of a table's language, for the dates.
QLocale localeOf(const AppLocalizations &texts);

// The calendar page: "March 2025" with the stand-alone month name.
QString monthTitle(QDate month, const QLocale &locale);
// Monday to Sunday, abbreviated and upper-cased.
QStringList weekdayHeader(const QLocale &locale);
// "—", the start alone, or "start - end", each as "5 Mar 2025".
QString periodLabel(QDate start, QDate end, const QLocale &locale);

// A month as the picker lays it out: weeks from Monday, with the neighbouring
// months' days filling the first and the last row.
struct MonthGrid {
    QDate first;
    int lead = 0; // days of the previous month before the first
    int days = 0;
    int rows = 0;
    QList<QDate> cells; // rows × 7, row by row
};
MonthGrid monthGrid(QDate anyDayOfMonth);
// The picker's months: the current one first, then twelve before it.
QList<QDate> calendarMonths(QDate today);
inline constexpr int kCalendarMonths = 13;

// How one day cell of a month looks with the pending period start..end.
struct DayCellLook {
    bool outsideMonth = false;
    bool disabled = false;
    bool endpoint = false;
    bool inRange = false;
    // The range strip behind the cell, and which of its ends are rounded.
    bool band = false;
    bool roundLeft = false;
    bool roundRight = false;
    bool tappable = false;
};
DayCellLook dayCellLook(QDate date, QDate month, bool selectable, QDate start, QDate end);

} // namespace history
} // namespace orlix
