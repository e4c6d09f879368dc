/*
 * Builds made-up account data for a development backend and puts token checking in front of the
 * handlers that use it. A handler registered through AccountArea::route first has its request
 * authenticated; only then is the account's data looked up, being created from the demo builders
 * if the account is new, and handed over by reference. Changes a handler makes therefore stay for
 * that account's later requests until clear() drops them. The free functions at the end are shared
 * helpers for reading ids and filters from requests, ordering items and shaping replies.
 */
#include "account_area.h"

#include "authenticate.h"
#include "dev_backend_server.h"
#include "reply_shapes.h"
#include "routes.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace orlix::devbackend {

namespace {

constexpr auto kCreated = "2024-01-15T10:00:00Z";
constexpr auto kUpdated = "2024-06-01T08:30:00Z";

// The two id members and the two type members differ on purpose in value, so a reader that takes
// the wrong one gets a visibly wrong number. For id 41, type 1 and price 4.99 the result has "_id"
// 41, "id" 141, "type_" 1, "type" 11 and "fake_price" 9.98.
Json tariff(int id, int type, const char *name, double price)
{
    // The second feature item has no "icon", so a reader of "features_items" meets both an item
    // with one and an item without.
    Json english{
        {"desc", name},
        {"extra_desc", ""},
        {"language_id", 1},
        {"logo", ""},
        {"features", Json::array({"No logs", "All servers"})},
        {"features_items", Json::array({Json{{"text", "No logs"}, {"icon", "shield"}}, Json{{"text", "All servers"}}})},
        {"price_desc", "per month"}};
    return Json{{"_created", kCreated},
                {"_updated", kUpdated},
                {"_id", id},
                {"id", id + 100},
                {"active", true},
                {"currency", "EUR"},
                {"desc", name},
                {"duration", 30},
                {"fake_price", price * 2},
                {"features", Json::array({"No logs"})},
                {"price", price},
                {"total_price", price},
                {"type_", type},
                {"type", type + 10},
                {"number_of_vpn_connects", 5},
                {"translations", Json::array({english})}};
}

// Derives the nested tariff from the same id and type, so plan 41 carries tariff "_id" 41 and
// invoice 410. The id is narrowed to int for the tariff, so it has to stay within int's range.
Json plan(qint64 id, int userId, int type, int state, const char *name, double price)
{
    return Json{{"_created", kCreated},
                {"_id", id},
                {"_updated", kUpdated},
                {"expire_date", "2025-01-15T10:00:00Z"},
                {"invoice_id", id * 10},
                {"start_date", "2024-01-15T10:00:00Z"},
                {"state", state},
                {"type_", type},
                {"user_id", userId},
                {"approved", true},
                {"auto_renewal", false},
                {"plan", tariff(int(id), type, name, price)},
                {"number_of_vpn_connects", 5}};
}

// Days of connections, two a day, newest first, in every shape the client
// has to read: each status, none at all, an unknown one, country codes and
// names, a missing duration.
QList<Json> historyRows(int days)
{
    // Both tables are indexed with k % 5 below, so they must keep five entries each, or the
    // modulus has to change with them. Row 0 takes no status, which means "success" first appears
    // at k = 3 and "throttled" at k = 4.
    const char *statuses[] = {"success", "failed", "pending", "success", "throttled"};
    const char *countries[] = {"de", "nl", "Netherlands", "jp", "usa"};
    QList<Json> rows;
    const QDate newest(2024, 4, 10);
    for (int k = 0; k < 2 * days; ++k) {
        // Integer division puts two rows on one day: k = 0 and 1 fall on 10 April, k = 2 and 3 on
        // 9 April. The even row gets 20:00 and the odd one 08:00, which keeps the list newest
        // first without sorting. With days at zero or below the loop does not run and the history
        // is empty.
        const QDate day = newest.addDays(-(k / 2));
        Json row{{"date", QStringLiteral("%1T%2:00:00Z")
                              .arg(day.toString(Qt::ISODate), k % 2 == 0 ? QStringLiteral("20") : QStringLiteral("08"))
                              .toStdString()},
                 {"duration_seconds", 600 + k * 60 + 0.5},
                 {"is_active", false},
                 {"message", k % 3 == 0 ? "wireguard" : "vless"},
                 {"platform", "desktop"},
                 {"server_country", countries[k % 5]},
                 {"user_ip", "203.0.113.7"}};
        // Only the newest row is changed this way. The duration was already set when the row was
        // built, so it has to be erased again; the next row, k = 1, keeps its 660.5 seconds.
        if (k == 0) {
            row["is_active"] = true; // running now: no status, no duration yet
            row.erase("duration_seconds");
        } else {
            row["status"] = statuses[k % 5];
        }
        rows.append(std::move(row));
    }
    return rows;
}

// Ids in this set refer to one another, so change them together: messages name their ticket by
// "ticket_id", and the user's own id is written into the plans, invitees, coupons and messages.
// The ticket and message ids lie below 1000, where nextId starts.
AccountAreaData demoData(const BackendUser &user, AccountDemoSizes sizes)
{
    AccountAreaData data;
    // The active subscription is an add-on, not a main plan, so the client
    // has to choose among the account's plans (and picks the premium one).
    data.activeSubscription = plan(40, user.id, 4, 1, "Private server", 3.0);
    // The order matters: the account reply takes the last entry as "_last_plan", which makes that
    // plan 43, the one with state 0.
    data.activePlans = {plan(41, user.id, 1, 1, "Basic", 4.99), plan(42, user.id, 3, 1, "Premium", 9.99),
                        plan(43, user.id, 2, 0, "Family (expired)", 14.99)};
    data.history = historyRows(sizes.historyDays);
    // Session 11 is the only one marked current. Session 13 has no "is_current" at all, and the
    // session routes read that as false, so it can be ended like 12 and 14.
    data.sessions = {Json{{"_id", 11},
                          {"browser", ""},
                          {"platform", "Linux"},
                          {"device_type", "Desktop"},
                          {"is_current", true},
                          {"last_seen_at", "2024-04-10T20:00:00Z"}},
                     Json{{"_id", 12},
                          {"browser", "Safari"},
                          {"platform", "iOS"},
                          {"device_type", "Phone"},
                          {"is_current", false},
                          {"last_seen_at", "2024-04-09T08:00:00Z"}},
                     Json{{"_id", 13},
                          {"browser", "Edge"},
                          {"platform", "Windows"},
                          {"device_type", "   "},
                          {"last_seen_at", "2024-03-01T12:00:00Z"}},
                     // Nothing known of this one, not even when it was seen.
                     Json{{"_id", 14},
                          {"browser", ""},
                          {"platform", " "},
                          {"device_type", ""},
                          {"is_current", false},
                          {"last_seen_at", "yesterday"}}};
    // Invitees are dated one day apart, from 1 January for i = 0 to 30 January for i = 29, so they
    // are stored oldest first, unlike the history.
    for (int i = 0; i < 30; ++i) {
        const QString created = QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate) + QStringLiteral("T09:00:00Z");
        Json invitee{{"_id", 100 + i},
                     {"_created", created.toStdString()},
                     {"_updated", created.toStdString()},
                     {"user_id", user.id},
                     {"invited_user_id", 500 + i},
                     {"invited_username", QStringLiteral("friend%1@orlixvpn.invalid").arg(i).toStdString()},
                     {"invited_user_created", created.toStdString()}};
        // Every third invitee has paid, which gives ten of the thirty (i = 0, 3, up to 27). The
        // others lack both members instead of holding false and 0, so readers must cope with their
        // absence.
        if (i % 3 == 0) {
            invitee["has_paid_invoice"] = true;
            invitee["paid_amount"] = 5;
        }
        data.invitees.append(std::move(invitee));
    }
    // The first one's usage count is a real number, as the backend sometimes
    // writes it.
    for (int i = 0; i < sizes.coupons; ++i) {
        // The number is padded with zeros to four digits, so i = 1 gives "CPN0001" and i = 12
        // gives "CPN0012". Larger numbers simply get longer, so the codes stay distinct.
        const QString code =
            i == 0 ? QStringLiteral("DEMO123") : QStringLiteral("CPN%1").arg(i, 4, 10, QLatin1Char('0'));
        data.coupons.append(Json{{"_id", 1 + i},
                                 {"_created", kCreated},
                                 {"_updated", kUpdated},
                                 {"code", code.toStdString()},
                                 {"user_id", user.id},
                                 {"active", true},
                                 {"usage_count", i == 0 ? Json(2.0) : Json(0)}});
    }
    // Ticket 31 alone has "change_state_date", and its priority is the real number 2.0 where the
    // others hold integers. The list is not in order of date or priority, so a sort on either has
    // a visible effect.
    data.tickets = {Json{{"_id", 31},
                         {"_created", "2024-04-01T10:00:00Z"},
                         {"_updated", "2024-04-02T11:00:00Z"},
                         {"name", "Cannot connect from the office"},
                         {"change_state_date", "2024-04-01T10:00:00Z"},
                         {"last_message_date", "2024-04-02T11:00:00Z"},
                         {"state", 1},
                         {"priority", 2.0},
                         {"department", 1}},
                    Json{{"_id", 32},
                         {"_created", "2024-02-01T10:00:00Z"},
                         {"_updated", "2024-02-03T10:00:00Z"},
                         {"name", "Refund for the yearly plan"},
                         {"last_message_date", "2024-02-03T10:00:00Z"},
                         {"state", 3},
                         {"priority", 1},
                         {"department", 2}},
                    Json{{"_id", 33},
                         {"_created", "2024-03-18T09:00:00Z"},
                         {"_updated", "2024-03-20T16:45:00Z"},
                         {"name", "The app crashes after the update"},
                         {"last_message_date", "2024-03-20T16:45:00Z"},
                         {"state", 1},
                         {"priority", 4},
                         {"department", 1}},
                    Json{{"_id", 34},
                         {"_created", "2024-03-01T08:00:00Z"},
                         {"_updated", "2024-03-02T08:30:00Z"},
                         {"name", "How many devices does the family plan cover?"},
                         {"last_message_date", "2024-03-02T08:30:00Z"},
                         {"state", 2},
                         {"priority", 3},
                         {"department", 3}}};
    // Replies from the support side have "user_id" 0 and an "admin_id"; the user's own messages
    // have the account's id and no "admin_id". Only message 302 carries "unread".
    data.messages = {Json{{"_id", 301},
                          {"_created", "2024-04-01T10:00:00Z"},
                          {"_updated", "2024-04-01T10:00:00Z"},
                          {"text", "The app stops at connecting."},
                          {"user_id", user.id},
                          {"ticket_id", 31}},
                     Json{{"_id", 302},
                          {"_created", "2024-04-02T11:00:00Z"},
                          {"_updated", "2024-04-02T11:00:00Z"},
                          {"text", "Please try another protocol."},
                          {"unread", true},
                          {"user_id", 0},
                          {"admin_id", 7},
                          {"ticket_id", 31}},
                     Json{{"_id", 303},
                          {"_created", "2024-02-01T10:00:00Z"},
                          {"_updated", "2024-02-03T10:00:00Z"},
                          {"text", "I would like a refund."},
                          {"user_id", user.id},
                          {"ticket_id", 32}},
                     Json{{"_id", 304},
                          {"_created", "2024-03-18T09:00:00Z"},
                          {"_updated", "2024-03-18T09:00:00Z"},
                          {"text", "Since the last update the app closes as soon as I press connect. "
                                   "It happens every time, on both of my computers."},
                          {"user_id", user.id},
                          {"ticket_id", 33}},
                     Json{{"_id", 305},
                          {"_created", "2024-03-19T07:05:00Z"},
                          {"_updated", "2024-03-19T07:05:00Z"},
                          {"text", "Thank you for the report. Which version do you have?"},
                          {"user_id", 0},
                          {"admin_id", 7},
                          {"ticket_id", 33}},
                     Json{{"_id", 306},
                          {"_created", "2024-03-20T16:45:00Z"},
                          {"_updated", "2024-03-20T16:45:00Z"},
                          {"text", "The newest one."},
                          {"user_id", user.id},
                          {"ticket_id", 33}},
                     Json{{"_id", 307},
                          {"_created", "2024-03-01T08:00:00Z"},
                          {"_updated", "2024-03-02T08:30:00Z"},
                          {"text", "Does the family plan cover five devices?"},
                          {"user_id", user.id},
                          {"ticket_id", 34}}};
    return data;
}

} // namespace

// Keeps a reference to the state, not a copy, so the state must outlive this object.
AccountArea::AccountArea(BackendState &state, AccountDemoSizes sizes) : state_(state), sizes_(sizes) {}

// The reference points into the hash. Adding another account may move the entries and clear()
// destroys them, so use it within one request and do not store it.
AccountAreaData &AccountArea::of(const BackendUser &user)
{
    auto found = data_.find(user.id);
    if (found == data_.end())
        found = data_.insert(user.id, demoData(user, sizes_));
    return *found;
}

void AccountArea::route(DevBackendServer &server, const QString &method, const char *path, Handler handler)
{
    // The handler is copied into the closure, but the area is captured as a bare `this`, so the
    // area must live as long as the server can still call its routes.
    server.route(method, kApiPrefix + QLatin1String(path), [this, handler](const ApiRequest &request) {
        const std::expected<BackendUser, ApiReply> user = authenticate(state_, request);
        // Returning here, before of() runs, means a refused request creates no account data.
        if (!user)
            return user.error();
        return handler(request, *user, of(*user));
    });
}

// Takes what follows the last slash, so a path ending in "/sessions/12" gives 12. A path with a
// trailing slash leaves an empty text, which does not parse and gives no id.
std::optional<qint64> pathId(const QString &path)
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    bool ok = false;
    const qint64 id = last.toLongLong(&ok, 10);
    // toLongLong reads a leading sign as part of the number, so "+12" and "-12" would parse; they
    // are turned away here. Letters and numbers too large for 64 bits already leave `ok` false.
    if (!ok || last.startsWith(QLatin1Char('+')) || last.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return id;
}

std::string nowText()
{
    // The UTC time makes Qt end the text in "Z", with whole seconds, the same shape as the demo
    // dates. Such texts sort by time when compared as plain strings.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

// The key is taken by value because the leading minus is cut off it. With "-priority" the demo
// tickets come out as 33, 34, 31, 32, for the priorities 4, 3, 2.0 and 1; integers and real
// numbers compare by value.
void sortItems(QList<Json> &items, QString key)
{
    const bool descending = key.startsWith(QLatin1Char('-'));
    if (descending)
        key.remove(0, 1);
    const std::string member = key.toStdString();
    // The stable sort keeps items with equal values, and those that lack the member, in their
    // earlier order, so repeated requests page through the same sequence.
    std::stable_sort(items.begin(), items.end(), [&](const Json &a, const Json &b) {
        const auto left = a.find(member);
        const auto right = b.find(member);
        // This test comes before the direction is looked at, which is why items without the member
        // go last both ways. If both lack it the result is false, as a strict ordering requires.
        if (left == a.end() || right == b.end())
            return left != a.end() && right == b.end();
        // Descending swaps the operands. Negating the ascending result would call equal items
        // smaller than each other and break the ordering std::stable_sort relies on.
        return descending ? *right < *left : *left < *right;
    });
}

// The result has three outcomes: an error to send back, success with no filter, and success with
// an object. Callers have to test the outer value before the inner one.
std::expected<std::optional<Json>, ApiReply> whereOf(const ApiRequest &request)
{
    const std::optional<QString> text = queryValue(request.query, QStringLiteral("where"));
    if (!text || text->isEmpty())
        return std::optional<Json>();
    const std::string raw = text->toStdString();
    Json where = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
    // Without exceptions a syntax error comes back as a discarded value, so it has to be tested
    // for. Valid JSON of another kind, such as [1] or 5, is refused as well.
    if (where.is_discarded() || !where.is_object())
        return std::unexpected(ApiReply::error(400, QStringLiteral("error.bad_where")));
    return std::optional<Json>(std::move(where));
}

ApiReply created(qint64 id)
{
    return ApiReply{201, Json{{"_id", id}, {"_status", "OK"}}, {}};
}

} // namespace orlix::devbackend
