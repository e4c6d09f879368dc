#pragma once

#include "shared/record/extra_value_rules.h"
#include "shared/record/record.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace orlix {

// The status of a past connection. The history screen tells the values apart
// by position, so the order is fixed.
enum class ConnectionHistoryStatus { active, success, problem, pending, unknown };

inline QString connectionHistoryStatusName(ConnectionHistoryStatus status)
{
    constexpr std::array names{"active", "success", "problem", "pending", "unknown"};
    const auto index = std::size_t(status);
    return index < names.size() ? QLatin1String(names[index]) : QStringLiteral("unknown");
}

namespace record {
template <>
struct ValueRules<ConnectionHistoryStatus> {
    static QString text(ConnectionHistoryStatus value)
    {
        return QStringLiteral("ConnectionHistoryStatus.") + connectionHistoryStatusName(value);
    }
    static size_t hash(ConnectionHistoryStatus value) noexcept { return ::qHash(int(value)); }
};
} // namespace record

// One past connection. The backend gives rows no id, so `id` is always 0.
struct ConnectionHistoryModel {
    qint64 id = 0;
    ConnectionHistoryStatus status = ConnectionHistoryStatus::success;
    bool isActive = false;
    QString countryCode; // upper-case two-letter code, or empty
    QString countryName;
    QString ip;
    QString startedAt; // as the backend sent it
    qint64 durationSeconds = -1;
    QString protocol;
    QString deviceName;

    static constexpr auto fields()
    {
        using M = ConnectionHistoryModel;
        using record::field;
        return std::tuple{field("id", &M::id),
                          field("status", &M::status),
                          field("isActive", &M::isActive),
                          field("countryCode", &M::countryCode),
                          field("countryName", &M::countryName),
                          field("ip", &M::ip),
                          field("startedAt", &M::startedAt),
                          field("durationSeconds", &M::durationSeconds),
                          field("protocol", &M::protocol),
                          field("deviceName", &M::deviceName)};
    }
    ORLIX_RECORD(ConnectionHistoryModel)
};

// Which page of the history to load, and optionally the period of days
// (each bound's calendar date in its own time zone counts; the time does not).
struct ConnectionHistoryQueryModel {
    qint64 page = 1;
    qint64 maxResults = 25;
    std::optional<QDateTime> dateFrom;
    std::optional<QDateTime> dateTo;

    static constexpr auto fields()
    {
        using M = ConnectionHistoryQueryModel;
        using record::field;
        return std::tuple{field("page", &M::page), field("maxResults", &M::maxResults), field("dateFrom", &M::dateFrom),
                          field("dateTo", &M::dateTo)};
    }
    ORLIX_RECORD(ConnectionHistoryQueryModel)
};

} // namespace orlix
