#pragma once

#include "shared/record/record_json.h"

#include <QString>

#include <optional>

namespace orlix {

// The status of a history row on the wire, in the backend's order.
enum class ConnectionHistoryStatusData { active, success, failed, pending, unknown };

// "active", "success", …; the wire text of each value.
QString connectionHistoryStatusDataWireText(ConnectionHistoryStatusData status);
// The row's "status", read leniently: a wire text gives its value, any other
// value (another text, a number, a flag, a list) gives unknown and never
// fails the page.
std::optional<ConnectionHistoryStatusData> connectionHistoryStatusDataFromJson(const Json &value);

namespace record {
template <>
struct ValueRules<ConnectionHistoryStatusData> {
    static ConnectionHistoryStatusData read(const Json &value, const Path &path);
    static Json write(ConnectionHistoryStatusData value)
    {
        return Json(connectionHistoryStatusDataWireText(value).toStdString());
    }
    static QString text(ConnectionHistoryStatusData value)
    {
        return QStringLiteral("ConnectionHistoryStatusData.") + connectionHistoryStatusDataWireText(value);
    }
    static size_t hash(ConnectionHistoryStatusData value) noexcept { return ::qHash(int(value)); }
};
} // namespace record

// One row of the connection history as the backend sends it. The duration
// is -1 when the backend leaves it out.
struct ConnectionHistoryData {
    QString date;
    qint64 durationSeconds = -1;
    bool isActive = false;
    std::optional<ConnectionHistoryStatusData> status;
    QString message;
    QString platform;
    QString serverCountry;
    QString userIp;

    static constexpr auto fields()
    {
        using D = ConnectionHistoryData;
        using record::field;
        return std::tuple{field("date", "date", &D::date),
                          field("durationSeconds", "duration_seconds", &D::durationSeconds),
                          field("isActive", "is_active", &D::isActive),
                          field("status", "status", &D::status, &connectionHistoryStatusDataFromJson),
                          field("message", "message", &D::message),
                          field("platform", "platform", &D::platform),
                          field("serverCountry", "server_country", &D::serverCountry),
                          field("userIp", "user_ip", &D::userIp)};
    }
    ORLIX_JSON_RECORD(ConnectionHistoryData)
};

// The query of one history page, with its dates already as day texts.
struct ConnectionHistoryQueryData {
    qint64 page = 0;
    qint64 maxResults = 0;
    std::optional<QString> dateFrom;
    std::optional<QString> dateTo;

    static constexpr auto fields()
    {
        using D = ConnectionHistoryQueryData;
        using record::field;
        return std::tuple{field("page", "page", &D::page), field("maxResults", "max_results", &D::maxResults),
                          field("dateFrom", "date_from", &D::dateFrom), field("dateTo", "date_to", &D::dateTo)};
    }
    ORLIX_RECORD(ConnectionHistoryQueryData)

    // The request's query parameters: "page", "max_results", then each date
    // only when it is present (never empty, never null).
    Json toJson() const;
};

} // namespace orlix
