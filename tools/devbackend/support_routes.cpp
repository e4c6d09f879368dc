/*
 * Serves support tickets and the messages under them from the account data the area passes in.
 * Tickets can be searched by name, read one by one and created together with a first message;
 * messages are listed and added by ticket id. Tickets and messages draw their ids from one counter
 * and are tied together by the message's "ticket_id". Bodies are checked in full before anything
 * is stored, and a new message also moves its ticket's dates.
 */
#include "account_area.h"
#include "dev_backend_server.h"
#include "reply_shapes.h"

#include <QRegularExpression>

namespace orlix::devbackend {

namespace {

// The "name" filter of the ticket search: ilike("pattern"), where the
// pattern's backslashes and quotes come escaped with a backslash and "%"
// stands for any text. None when the value has another shape.
std::optional<QRegularExpression> nameFilter(const Json &value)
{
    // Inside the quotes a character is either plain or a backslash with whatever follows it, so a
    // bare quote in the middle breaks the match. The dot option lets that following character be a
    // line break.
    static const QRegularExpression shape(QStringLiteral(R"re(\Ailike\("((?:[^"\\]|\\.)*)"\)\z)re"),
                                          QRegularExpression::DotMatchesEverythingOption);
    if (!value.is_string())
        return std::nullopt;
    const auto match = shape.match(QString::fromStdString(value.get<std::string>()));
    if (!match.hasMatch())
        return std::nullopt;
    const QString escaped = match.captured(1);
    QString pattern;
    // Turns the filter into a regular expression one character at a time. For %50\%% the first "%"
    // becomes ".*", "50" stays, the escaped "%" becomes a literal one and the last becomes ".*",
    // so "Save 50% now" matches.
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        QChar c = escaped.at(i);
        if (c == QLatin1Char('\\') && i + 1 < escaped.size()) {
            c = escaped.at(++i);
            // An escaped character is taken literally, whatever it is; this is how a "%" can be
            // searched for as text.
            pattern += QRegularExpression::escape(QString(c));
        } else if (c == QLatin1Char('%')) {
            pattern += QStringLiteral(".*");
        } else {
            // Escaped so that characters such as "." or "(" in a ticket name do not act as regular
            // expression syntax.
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    // Anchored to the whole name: "invoice" finds only a ticket of just that name, in any case,
    // while "%invoice%" finds it anywhere in the text.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// Points into the list itself, so the result holds only until the tickets are changed; null when
// no ticket has the id.
const Json *ticketOf(const AccountAreaData &data, qint64 id)
{
    for (const Json &ticket : data.tickets) {
        if (ticket.value("_id", qint64(-1)) == id)
            return &ticket;
    }
    return nullptr;
}

bool withinRange(const Json &value, int low, int high)
{
    // The type test has to come first, since reading a number from a text or null value would
    // throw.
    return value.is_number_integer() && value.get<qint64>() >= low && value.get<qint64>() <= high;
}

// Gathers the problems of all four fields. Texts made only of spaces count as missing.
Json ticketIssues(const Json &body)
{
    Json issues = Json::object();
    const std::optional<QString> name = textMember(body, "name");
    if (!name || name->trimmed().isEmpty())
        issues["name"] = "required field";
    const std::optional<QString> text = textMember(body, "text");
    if (!text || text->trimmed().isEmpty())
        issues["text"] = "required field";
    // A missing priority becomes null here and fails the range test, so missing, text, 2.5 and 5
    // all get the same message.
    if (!withinRange(body.value("priority", Json()), 1, 4))
        issues["priority"] = "unallowed value";
    if (!withinRange(body.value("department", Json()), 1, 4))
        issues["department"] = "unallowed value";
    return issues;
}

} // namespace

// Tickets and their messages; a new ticket carries its first message.
void addSupportRoutes(DevBackendServer &server, AccountArea &area)
{
    area.route(server, QStringLiteral("GET"), "/support",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   // There are two layers to unwrap: the outer one fails with the reply to send,
                   // the inner one is empty when there is no filter to apply.
                   const auto where = whereOf(request);
                   if (!where)
                       return where.error();
                   QList<Json> items = data.tickets;
                   if (*where) {
                       const Json &filter = **where;
                       // Only a filter on the name alone is supported; any other key is refused,
                       // so a client does not mistake an unfiltered list for a filtered one.
                       if (filter.size() != 1 || !filter.contains("name"))
                           return ApiReply::error(400, QStringLiteral("error.bad_where"));
                       const std::optional<QRegularExpression> name = nameFilter(filter["name"]);
                       if (!name)
                           return ApiReply::error(400, QStringLiteral("error.bad_where"));
                       // Removes from the copy made above, so the account's tickets stay complete.
                       items.removeIf([&](const Json &ticket) {
                           return !name->match(QString::fromStdString(ticket.value("name", std::string()))).hasMatch();
                       });
                   }
                   if (const auto sort = queryValue(request.query, QStringLiteral("sort")))
                       sortItems(items, *sort);
                   return pageOf(items, request.query);
               });

    area.route(server, QStringLiteral("GET"), "/support/{id}",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   const std::optional<qint64> id = pathId(request.path);
                   // A path without a usable id and an id that no ticket has end in the same 404.
                   const Json *ticket = id ? ticketOf(data, *id) : nullptr;
                   if (!ticket)
                       return ApiReply::error(404, QStringLiteral("error.not_found"));
                   return ApiReply::ok(*ticket);
               });

    area.route(server, QStringLiteral("POST"), "/support",
               [](const ApiRequest &request, const BackendUser &user, AccountAreaData &data) {
                   const std::optional<Json> body = request.jsonObject();
                   if (!body)
                       return ApiReply::error(400, QStringLiteral("error.bad_body"));
                   if (const Json issues = ticketIssues(*body); !issues.empty())
                       return issuesReply(issues);
                   const qint64 id = data.nextId++;
                   // Read once, so the ticket and its first message carry the same time.
                   const std::string now = nowText();
                   data.tickets.append(Json{{"_id", id},
                                            {"_created", now},
                                            {"_updated", now},
                                            {"name", (*body)["name"]},
                                            {"change_state_date", now},
                                            {"last_message_date", now},
                                            {"state", 1},
                                            {"priority", (*body)["priority"]},
                                            {"department", (*body)["department"]}});
                   // The message takes the next id from the same counter: if the ticket got 40,
                   // the message gets 41 and the counter stands at 42. The reply names the
                   // ticket's id.
                   data.messages.append(Json{{"_id", data.nextId++},
                                             {"_created", now},
                                             {"_updated", now},
                                             {"text", (*body)["text"]},
                                             {"user_id", user.id},
                                             {"ticket_id", id}});
                   return created(id);
               });

    area.route(server, QStringLiteral("GET"), "/support_message",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   const auto where = whereOf(request);
                   if (!where)
                       return where.error();
                   // The ticket id is required here: with no filter, or one without "ticket_id",
                   // this is null and the request is a 400 instead of a list of all messages.
                   const Json ticketId = *where ? (**where).value("ticket_id", Json()) : Json();
                   if (!ticketId.is_number_integer())
                       return ApiReply::error(400, QStringLiteral("error.bad_where"));
                   // Checked apart from the messages so that an unknown ticket is a 404, while a
                   // known one without messages gives an empty page.
                   if (!ticketOf(data, ticketId.get<qint64>()))
                       return ApiReply::error(404, QStringLiteral("error.not_found"));
                   QList<Json> items;
                   // std::as_const keeps the loop from detaching the implicitly shared list, which
                   // would copy it just for reading.
                   for (const Json &message : std::as_const(data.messages)) {
                       if (message.value("ticket_id", Json()) == ticketId)
                           items.append(message);
                   }
                   if (const auto sort = queryValue(request.query, QStringLiteral("sort")))
                       sortItems(items, *sort);
                   return pageOf(items, request.query);
               });

    area.route(server, QStringLiteral("POST"), "/support_message",
               [](const ApiRequest &request, const BackendUser &user, AccountAreaData &data) {
                   const std::optional<Json> body = request.jsonObject();
                   if (!body)
                       return ApiReply::error(400, QStringLiteral("error.bad_body"));
                   const std::optional<QString> text = textMember(*body, "text");
                   const Json ticketId = body->value("ticket_id", Json());
                   Json issues = Json::object();
                   if (!text || text->trimmed().isEmpty())
                       issues["text"] = "required field";
                   if (!ticketId.is_number_integer())
                       issues["ticket_id"] = "must be of integer type";
                   // Form problems are answered before the ticket is looked up; the lookup needs
                   // the id to be an integer already.
                   if (!issues.empty())
                       return issuesReply(issues);
                   const Json *found = ticketOf(data, ticketId.get<qint64>());
                   if (!found)
                       return ApiReply::error(404, QStringLiteral("error.not_found"));
                   const qint64 id = data.nextId++;
                   const std::string now = nowText();
                   data.messages.append(Json{{"_id", id},
                                             {"_created", now},
                                             {"_updated", now},
                                             {"text", text->toStdString()},
                                             {"user_id", user.id},
                                             {"ticket_id", ticketId}});
                   Json &ticket = const_cast<Json &>(*found);
                   // Takes the message's own time, so sorting tickets by "last_message_date"
                   // follows the newest message. The ticket's "state" is left as it was.
                   ticket["last_message_date"] = now;
                   ticket["_updated"] = now;
                   return ApiReply{201, Json{{"_id", id}, {"_created", now}, {"_updated", now}, {"_status", "OK"}}, {}};
               });
}

} // namespace orlix::devbackend
