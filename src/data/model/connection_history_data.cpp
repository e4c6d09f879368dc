/*
 * Maps connection statuses to wire texts and back, and builds the query of a history page. Both
 * directions use one text array, and statusOfText serves a lenient and a strict reader.
 */
#include "data/model/connection_history_data.h"

#include <array>

namespace orlix {

namespace {

// The order must match the enum, because positions are cast to statuses and back: index 2 is
// "failed".
constexpr std::array kWireTexts{"active", "success", "failed", "pending", "unknown"};

std::optional<ConnectionHistoryStatusData> statusOfText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    for (std::size_t i = 0; i < kWireTexts.size(); ++i) {
        if (text == kWireTexts[i])
            return ConnectionHistoryStatusData(i);
    }
    return std::nullopt;
}

} // namespace

QString connectionHistoryStatusDataWireText(ConnectionHistoryStatusData status)
{
    const auto index = std::size_t(status);
    return index < kWireTexts.size() ? QLatin1String(kWireTexts[index]) : QStringLiteral("unknown");
}

// The result is never empty: an unlisted text such as "lost" and the number 3 both give unknown.
std::optional<ConnectionHistoryStatusData> connectionHistoryStatusDataFromJson(const Json &value)
{
    return statusOfText(value).value_or(ConnectionHistoryStatusData::unknown);
}

// Unlike the lenient reader, this one throws for a text that is not listed.
ConnectionHistoryStatusData record::ValueRules<ConnectionHistoryStatusData>::read(const Json &value, const Path &path)
{
    const auto status = statusOfText(value);
    if (!status)
        throwWrongType(path, value, "a connection status");
    return *status;
}

Json ConnectionHistoryQueryData::toJson() const
{
    Json query = Json::object();
    query["page"] = page;
    query["max_results"] = maxResults;
    if (dateFrom)
        query["date_from"] = dateFrom->toStdString();
    if (dateTo)
        query["date_to"] = dateTo->toStdString();
    return query;
}

} // namespace orlix
