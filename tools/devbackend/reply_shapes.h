#pragma once

#include "api_exchange.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orlix::devbackend {

// One page of a list, as the backend writes it:
// {"_items": [...], "_meta": {"page": p, "max_results": n, "total": t}}.
// "page" (from 1) and "max_results" (1 to 20000) come from the query; a value
// that is not such a number is a 400. The items are taken in the order given.
ApiReply pageOf(const QList<Json> &items, const QString &query);
// The same page of `total` items, of which only those on the page are made:
// a catalogue of thousands is not built whole for every request.
ApiReply pageOf(qsizetype total, const std::function<Json(qsizetype)> &itemAt, const QString &query);

// A 422 with the backend's field problems: the error envelope plus
// "_issues" {field: text}.
ApiReply issuesReply(const Json &issues);

// The country list's record of that id, as "/nation" serves it; servers carry
// it as their "_country". An unknown id gives a record of the id alone.
Json countryRecord(int id);

// A decoded query parameter; none when it is absent.
std::optional<QString> queryValue(const QString &query, const QString &key);

} // namespace orlix::devbackend
