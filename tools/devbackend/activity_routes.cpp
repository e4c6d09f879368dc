/*
 * Serves the stored connection history, cut to an optional period of days, and lets the client
 * list and end its device sessions. The history is filtered first and paged afterwards, so a page
 * is taken from the matching rows only. Ending sessions changes the account's stored list, so
 * later listings show the result; both ways of ending them spare the current one.
 */
#include "account_area.h"
#include "dev_backend_server.h"
#include "reply_shapes.h"

#include <QDate>
#include <QStringList>

namespace orlix::devbackend {

namespace {

// "2024-03-07", and also "987-01-05": the client does not pad the year.
std::optional<QDate> dayOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    // A negative year such as "-5-01-02" splits into four parts and is refused here, as is an
    // empty text, which gives one.
    if (parts.size() != 3)
        return std::nullopt;
    bool yearOk = false, monthOk = false, dayOk = false;
    const QDate day(parts[0].toInt(&yearOk), parts[1].toInt(&monthOk), parts[2].toInt(&dayOk));
    // Month and day need two digits, so "2024-3-07" is refused although its numbers are readable.
    // isValid() catches dates that do not exist, such as "2024-02-30".
    if (!yearOk || !monthOk || !dayOk || parts[1].size() != 2 || parts[2].size() != 2 || !day.isValid())
        return std::nullopt;
    return day;
}

// The optional bound named `key`: none when absent, a 400 when unreadable.
std::expected<std::optional<QDate>, ApiReply> boundOf(const ApiRequest &request, const QString &key)
{
    const std::optional<QString> text = queryValue(request.query, key);
    if (!text)
        return std::optional<QDate>();
    const std::optional<QDate> day = dayOf(*text);
    // The key becomes part of the error, for example "error.bad_date_from". A bound that is
    // present but empty counts as unreadable, not as absent.
    if (!day)
        return std::unexpected(ApiReply::error(400, QStringLiteral("error.bad_") + key));
    return day;
}

} // namespace

// The connection history with its period of days, and the device sessions.
void addActivityRoutes(DevBackendServer &server, AccountArea &area)
{
    area.route(server, QStringLiteral("GET"), "/user/connection_history",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   const auto from = boundOf(request, QStringLiteral("date_from"));
                   if (!from)
                       return from.error();
                   const auto to = boundOf(request, QStringLiteral("date_to"));
                   if (!to)
                       return to.error();
                   QList<Json> rows;
                   for (const Json &row : std::as_const(data.history)) {
                       // The first ten characters are the day: "2024-04-09T20:00:00Z" becomes 9
                       // April, so the time of day plays no part in the filter.
                       const QDate day = QDate::fromString(
                           QString::fromStdString(row.value("date", std::string())).left(10), Qt::ISODate);
                       // Both bounds are inclusive: with each set to 2024-04-09 the two rows of
                       // that day remain. The outer value was checked above, the inner one is the
                       // optional bound, and a start after the end matches nothing.
                       if ((*from && day < **from) || (*to && day > **to))
                           continue;
                       rows.append(row);
                   }
                   return pageOf(rows, request.query);
               });

    area.route(server, QStringLiteral("GET"), "/user/sessions",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   return pageOf(data.sessions, request.query);
               });

    // Ending this device's own session here would sign it out behind its
    // back; the backend refuses that.
    area.route(server, QStringLiteral("DELETE"), "/user/sessions/{id}",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   const std::optional<qint64> id = pathId(request.path);
                   // Having the id in the loop condition sends a path without a readable number
                   // straight to the 404 at the end.
                   for (qsizetype i = 0; id && i < data.sessions.size(); ++i) {
                       const Json &session = data.sessions.at(i);
                       if (session.value("_id", qint64(-1)) != *id)
                           continue;
                       if (session.value("is_current", false))
                           return ApiReply::error(400, QStringLiteral("error.current_session"));
                       // `session` refers into the list and is no longer valid after this removal,
                       // so the handler returns without touching it or the index again.
                       data.sessions.removeAt(i);
                       return ApiReply::ok(Json::object());
                   }
                   return ApiReply::error(404, QStringLiteral("error.not_found"));
               });

    area.route(server, QStringLiteral("DELETE"), "/user/sessions",
               [](const ApiRequest &, const BackendUser &, AccountAreaData &data) {
                   const qsizetype before = data.sessions.size();
                   // Sessions without "is_current" count as not current and go too. On the fresh
                   // demo set this removes 12, 13 and 14 and reports 3; a second call reports 0.
                   data.sessions.removeIf([](const Json &session) { return !session.value("is_current", false); });
                   return ApiReply::ok(Json{{"_status", "OK"}, {"removed", before - data.sessions.size()}});
               });
}

} // namespace orlix::devbackend
