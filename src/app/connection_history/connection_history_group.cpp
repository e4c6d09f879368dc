/*
 * Sorts a copy of the records by descending start text, then walks it once: each record joins the
 * group of its local start day or opens a new one, so groups and items keep that order.
 */
#include "app/connection_history/connection_history_group.h"

#include "shared/utils/date_utils.h"

#include <algorithm>

namespace orlix {

QList<ConnectionHistoryGroup> groupByLocalDay(const QList<ConnectionHistoryModel> &records)
{
    QList<ConnectionHistoryModel> sorted = records;
    // ISO 8601 texts sort by time as text; equal texts keep reply order.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ConnectionHistoryModel &a, const ConnectionHistoryModel &b) { return a.startedAt > b.startedAt; });
    QList<ConnectionHistoryGroup> groups;
    for (const ConnectionHistoryModel &record : std::as_const(sorted)) {
        const std::optional<QDateTime> started = tryParseISODateToLocal(record.startedAt);
        if (!started)
            continue;
        const QDate day = started->date();
        // All groups are searched, not just the last, so a day gets one group even if its records
        // are not adjacent.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&day](const ConnectionHistoryGroup &candidate) { return candidate.date == day; });
        if (group == groups.end())
            groups.append(ConnectionHistoryGroup{day, {record}});
        else
            group->items.append(record);
    }
    return groups;
}

} // namespace orlix
