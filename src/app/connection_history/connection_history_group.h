#pragma once

#include "domain/entity/connection_history_model.h"

#include <QDate>
#include <QList>

namespace orlix {

// One local day of the history with its records, newest first.
struct ConnectionHistoryGroup {
    QDate date;
    QList<ConnectionHistoryModel> items;

    friend bool operator==(const ConnectionHistoryGroup &, const ConnectionHistoryGroup &) = default;
};

// The records by local calendar day, newest day first. A record whose start
// time does not parse is in no group. Days are calendar dates, so a day with
// a daylight-saving change is one group like any other.
QList<ConnectionHistoryGroup> groupByLocalDay(const QList<ConnectionHistoryModel> &records);

} // namespace orlix
