#pragma once

#include "shared/json/json_fwd.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace orlix {

// The paging part of a list reply: {"max_results": 25, "page": 1, "total": 7}.
struct Meta {
    std::optional<int> maxResults;
    std::optional<int> page;
    std::optional<int> total;

    // Each count from any JSON number, cut toward zero; a missing or null key
    // leaves it absent. Throws TypeError when `json` is not an object, a count
    // is not a number, or a count does not fit an int; `where` is the key the
    // object was read from, for that message.
    static Meta fromJson(const Json &json, const QString &where = QStringLiteral("_meta"));
    // All three keys, null for an absent count.
    Json toJson() const;
    // "Meta(maxResults: 25, page: 1, total: null)"
    QString toString() const;

    bool operator==(const Meta &) const = default;
};

size_t qHash(const Meta &meta, size_t seed = 0) noexcept;

} // namespace orlix
