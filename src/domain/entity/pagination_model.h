#pragma once

#include "shared/record/record.h"

#include <QList>

namespace orlix {

// One page of a list reply: the numbers as the backend reports them (0 when
// it leaves one out) and the page's entities in reply order. A page may hold
// more or fewer items than maxResults; nothing checks them against each other.
template <typename T>
struct PaginationModel {
    qint64 maxResults = 0;
    qint64 page = 0;
    qint64 total = 0;
    QList<T> items;

    static constexpr auto fields()
    {
        using record::field;
        return std::tuple{field("maxResults", &PaginationModel::maxResults), field("page", &PaginationModel::page),
                          field("total", &PaginationModel::total), field("items", &PaginationModel::items)};
    }
    ORLIX_RECORD(PaginationModel)
};

} // namespace orlix
