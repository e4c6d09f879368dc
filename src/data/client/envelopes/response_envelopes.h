#pragma once

#include "data/client/envelopes/meta.h"

#include <QList>

#include <optional>

namespace orlix {

// {"status", "success", "errors", "message", "data": {…}}: only the record
// under "data" is kept; the other keys are checked for their type.
template <typename R>
struct DataResponse {
    std::optional<R> data;

    bool operator==(const DataResponse &) const = default;
};

// The same envelope without "data": nothing is kept.
struct DataWithoutDataResponse {
    bool operator==(const DataWithoutDataResponse &) const = default;
};

// {"data": [{…}], "meta": {…}}: "meta" is checked, not kept.
template <typename R>
struct DataListResponse {
    std::optional<QList<R>> data;

    bool operator==(const DataListResponse &) const = default;
};

// {"_items": [{…}], "_meta": {…}}: one page of a list.
template <typename R>
struct ItemArrayResponse {
    std::optional<Meta> meta;
    QList<R> items;

    bool operator==(const ItemArrayResponse &) const = default;
};

} // namespace orlix
