#pragma once

#include "data/model/connection_history_data.h"
#include "domain/entity/connection_history_model.h"

#include <QDateTime>

#include <optional>

namespace orlix {

struct ConnectionHistoryQueryDataMapper {
    // Always 25 rows a page, whatever the model asks for.
    static constexpr qint64 kRowsPerPage = 25;

    static ConnectionHistoryQueryData toData(const ConnectionHistoryQueryModel &model);
    // The calendar date in the moment's own time zone as year-MM-dd, the year
    // in plain digits (987-01-05); nothing (or an invalid moment) stays nothing.
    static std::optional<QString> formatDate(const std::optional<QDateTime> &moment);
};

struct ConnectionHistoryDataMapper {
    static ConnectionHistoryModel toModel(const ConnectionHistoryData &data);
};

} // namespace orlix
