/*
 * Reads the three paging counts of a list reply, writes them back as JSON or text, and hashes
 * them. All three go through one reader that takes a number only if it fits an int, so one bad
 * count fails the whole read, while an absent one is carried along and printed as null.
 */
#include "data/client/envelopes/meta.h"

#include "data/client/envelopes/json_shape.h"
#include "shared/exceptions/error_categories.h"
#include "shared/json/json.h"

#include <cmath>
#include <limits>

namespace orlix {

namespace {

using envelope_detail::presentMember;
using envelope_detail::throwTypeMismatch;

std::optional<int> readCount(const Json &json, const QString &where, const char *key)
{
    const Json *value = presentMember(json, key);
    if (!value)
        return std::nullopt;
    const QString what = QStringLiteral("\"%1\".\"%2\"").arg(where, QLatin1String(key));
    if (!value->is_number())
        throwTypeMismatch(what, *value, QStringLiteral("a number"));
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    // The JSON library stores unsigned, signed and floating numbers separately, so each is
    // range-checked in its own type before the cast. An unsigned 3000000000 is above 2147483647
    // and falls through to the throw instead of wrapping to a negative int.
    if (value->is_number_unsigned()) {
        const auto number = value->get<Json::number_unsigned_t>();
        if (number <= static_cast<Json::number_unsigned_t>(high))
            return static_cast<int>(number);
    } else if (value->is_number_integer()) {
        const auto number = value->get<Json::number_integer_t>();
        if (number >= low && number <= high)
            return static_cast<int>(number);
    } else {
        // Truncation precedes the range test, so 2147483647.9 becomes 2147483647 and is accepted.
        // The test must precede the cast, because casting an out-of-range double to int is
        // undefined.
        const double number = std::trunc(value->get<double>());
        if (std::isfinite(number) && number >= low && number <= high)
            return static_cast<int>(number);
    }
    throw TypeError(what + QStringLiteral(" is a number out of the integer range"));
}

Json countJson(const std::optional<int> &count)
{
    return count ? Json(*count) : Json(nullptr);
}

QString countText(const std::optional<int> &count)
{
    return count ? QString::number(*count) : QStringLiteral("null");
}

} // namespace

Meta Meta::fromJson(const Json &json, const QString &where)
{
    if (!json.is_object())
        throwTypeMismatch(QLatin1Char('"') + where + QLatin1Char('"'), json, QStringLiteral("an object"));
    // Braced initialisation runs left to right, so with several bad counts the error names
    // "max_results" first.
    return Meta{readCount(json, where, "max_results"), readCount(json, where, "page"), readCount(json, where, "total")};
}

Json Meta::toJson() const
{
    Json json = Json::object();
    json["max_results"] = countJson(maxResults);
    json["page"] = countJson(page);
    json["total"] = countJson(total);
    return json;
}

QString Meta::toString() const
{
    return QStringLiteral("Meta(maxResults: %1, page: %2, total: %3)")
        .arg(countText(maxResults), countText(page), countText(total));
}

// An absent count contributes -4294967296, below the smallest int, so it is hashed differently
// from a count of 0 or -1.
size_t qHash(const Meta &meta, size_t seed) noexcept
{
    // A value no int can take stands for an absent count.
    const auto part = [](const std::optional<int> &count) { return count ? qint64(*count) : qint64(-1) << 32; };
    return qHashMulti(seed, part(meta.maxResults), part(meta.page), part(meta.total));
}

} // namespace orlix
