#pragma once

#include "data/client/envelopes/response_envelopes.h"
#include "domain/entity/pagination_model.h"

#include <QList>

#include <optional>

namespace orlix {

// A page from already converted entities and the envelope's "_meta": each
// number the meta lacks (or the whole meta) counts as 0.
template <typename T>
PaginationModel<T> paginationOf(QList<T> items, const std::optional<Meta> &meta)
{
    const Meta numbers = meta.value_or(Meta{});
    return PaginationModel<T>{numbers.maxResults.value_or(0), numbers.page.value_or(0), numbers.total.value_or(0),
                              std::move(items)};
}

// A page of an item-array reply, each item converted by `toModel`, in order.
template <typename R, typename Convert>
auto paginationOf(const ItemArrayResponse<R> &response, Convert toModel)
{
    using T = std::decay_t<decltype(toModel(std::declval<const R &>()))>;
    QList<T> items;
    items.reserve(response.items.size());
    for (const R &item : response.items)
        items.append(toModel(item));
    return paginationOf(std::move(items), response.meta);
}

} // namespace orlix
