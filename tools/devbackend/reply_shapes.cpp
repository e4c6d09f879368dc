/*
 * Holds the reply forms and query reading that the route handlers share. Paging reads its two
 * numbers from the query, refuses bad ones, and asks a callback for just the items on the page.
 */
#include "reply_shapes.h"

#include <QUrlQuery>

namespace orlix::devbackend {

namespace {

constexpr int kDefaultPageSize = 25;
constexpr int kMaxPageSize = 20000;

// A whole number from `low` to `high`, or none.
std::optional<int> boundedNumber(const QString &text, int low, int high)
{
    bool ok = false;
    // Text that is not a number, or one too large for an int, clears ok and so ends as none, like
    // a number out of range.
    const int number = text.toInt(&ok, 10);
    if (!ok || number < low || number > high)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<QString> queryValue(const QString &query, const QString &key)
{
    const QUrlQuery parsed(query);
    // Tested apart because queryItemValue gives an empty string for a missing key too; "page=" has
    // to count as present, and is then refused as a bad number.
    if (!parsed.hasQueryItem(key))
        return std::nullopt;
    return parsed.queryItemValue(key, QUrl::FullyDecoded);
}

ApiReply pageOf(qsizetype total, const std::function<Json(qsizetype)> &itemAt, const QString &query)
{
    int page = 1;
    int pageSize = kDefaultPageSize;
    if (const auto text = queryValue(query, QStringLiteral("page"))) {
        const auto number = boundedNumber(*text, 1, 1'000'000);
        if (!number)
            return ApiReply::error(400, QStringLiteral("error.bad_page"));
        page = *number;
    }
    if (const auto text = queryValue(query, QStringLiteral("max_results"))) {
        const auto number = boundedNumber(*text, 1, kMaxPageSize);
        if (!number)
            return ApiReply::error(400, QStringLiteral("error.bad_max_results"));
        pageSize = *number;
    }
    Json list = Json::array();
    // Widened before multiplying: page 1000000 of 20000 items starts at 19999980000, beyond 32
    // bits.
    const qint64 first = qint64(page - 1) * pageSize;
    // With 7 items, page 2 of 3 covers indexes 3 to 5 and page 3 only index 6. A page past the end
    // gives an empty list with the true total, not an error.
    for (qint64 i = first; i < total && i < first + pageSize; ++i)
        list.push_back(itemAt(qsizetype(i)));
    Json meta = Json::object();
    meta["page"] = page;
    meta["max_results"] = pageSize;
    meta["total"] = total;
    Json body = Json::object();
    body["_items"] = std::move(list);
    body["_meta"] = std::move(meta);
    return ApiReply::ok(std::move(body));
}

ApiReply pageOf(const QList<Json> &items, const QString &query)
{
    // Holding the list by reference is enough, as the callback runs only during this call.
    return pageOf(
        items.size(), [&items](qsizetype i) { return items.at(i); }, query);
}

ApiReply issuesReply(const Json &issues)
{
    ApiReply reply = ApiReply::error(422, QStringLiteral("error.validation"));
    reply.body["_issues"] = issues;
    return reply;
}

} // namespace orlix::devbackend
