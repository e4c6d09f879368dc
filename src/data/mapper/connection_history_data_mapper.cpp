/*
 * Converts history queries to their request form and history rows to entities. A query's two dates
 * go through formatDate. A row is first copied by field name, then the fields whose source has
 * another name or form are filled in, the status through statusOf and the texts through
 * displayText.
 */
#include "data/mapper/connection_history_data_mapper.h"

#include "data/mapper/same_fields.h"
#include "shared/utils/display_text.h"

namespace orlix {

namespace {

ConnectionHistoryStatus statusOf(const ConnectionHistoryData &data)
{
    // The isActive flag counts just when the status is absent; a status that is present wins even
    // if the flag disagrees.
    if (!data.status)
        return data.isActive ? ConnectionHistoryStatus::active : ConnectionHistoryStatus::success;
    switch (*data.status) {
    case ConnectionHistoryStatusData::active:
        return ConnectionHistoryStatus::active;
    case ConnectionHistoryStatusData::success:
        return ConnectionHistoryStatus::success;
    case ConnectionHistoryStatusData::failed:
        return ConnectionHistoryStatus::problem;
    case ConnectionHistoryStatusData::pending:
        return ConnectionHistoryStatus::pending;
    case ConnectionHistoryStatusData::unknown:
        break;
    }
    return ConnectionHistoryStatus::unknown;
}

} // namespace

ConnectionHistoryQueryData ConnectionHistoryQueryDataMapper::toData(const ConnectionHistoryQueryModel &model)
{
    return ConnectionHistoryQueryData{model.page, kRowsPerPage, formatDate(model.dateFrom), formatDate(model.dateTo)};
}

std::optional<QString> ConnectionHistoryQueryDataMapper::formatDate(const std::optional<QDateTime> &moment)
{
    // An invalid moment has no calendar date; it limits nothing.
    if (!moment || !moment->date().isValid())
        return std::nullopt;
    // QDate's own formats pad the year to four digits ("0987").
    const QDate day = moment->date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

ConnectionHistoryModel ConnectionHistoryDataMapper::toModel(const ConnectionHistoryData &data)
{
    using M = ConnectionHistoryModel;
    M model = copyOfSameFields<M, &M::id, &M::status, &M::countryCode, &M::countryName, &M::ip, &M::startedAt,
                               &M::protocol, &M::deviceName>(data);
    // Each row gets id 0, so the id cannot tell rows apart.
    model.id = 0;
    model.status = statusOf(data);
    // A text of exactly two characters is taken for a code: "de" gives "DE", while "Germany"
    // leaves the code empty and still serves as the name below.
    model.countryCode = data.serverCountry.size() == 2 ? data.serverCountry.toUpper() : QString();
    model.countryName = displayText(data.serverCountry, kMaxShownName);
    model.ip = displayText(data.userIp, kMaxShownLabel);
    model.startedAt = data.date;
    // The record's message supplies the protocol and its platform the device name, so neither can
    // be copied by name.
    model.protocol = displayText(data.message, kMaxShownName);
    model.deviceName = displayText(data.platform, kMaxShownName);
    return model;
}

} // namespace orlix
