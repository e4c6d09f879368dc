/*
 * Serves the VPN part of a development backend from an invented server catalogue and per-account
 * state held in memory. addVpnRoutes fills the catalogue first, since the steps after it read it
 * and two of the routes are added once per server. Apart from the status and subscription routes,
 * a handler authenticates the caller before it reads or changes anything, and passes a failure
 * reply on as it is. Starting a session picks a server and answers with a link under /sub/, where
 * the same backend serves that server's engine configuration.
 */
#include "authenticate.h"
#include "dev_backend_server.h"
#include "reply_shapes.h"
#include "routes.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <vector>

namespace orlix::devbackend {

namespace {

// Fixed stamps, so a server record does not change from run to run.
constexpr auto kCreated = "2024-02-01T09:00:00Z";
constexpr auto kUpdated = "2024-06-10T12:00:00Z";

// Where the engine configurations are served; not under the API prefix, as a
// subscription address is a capability of its own.
const QString kSubscriptionPrefix = QStringLiteral("/sub/");

struct Server {
    int id;
    int countryId;
    const char *iso;
    std::string ip;
    bool free;
    bool privateServer;
};

// Two servers in Germany, one in the Netherlands, one private one in Japan,
// and a crowd of free ones in France for the paging.
QList<Server> makeServers(int frenchServers)
{
    QList<Server> made{{101, 1, "DE", "203.0.113.11", true, false},
                       {102, 1, "DE", "203.0.113.12", false, false},
                       {201, 2, "NL", "203.0.113.21", true, false},
                       {401, 4, "JP", "203.0.113.41", false, true}};
    // 198.18.0.0/15 holds them all: the crowd is bounded by its option.
    for (int i = 0; i < frenchServers; ++i)
        made.append(Server{5001 + i, 7, "FR",
                           QStringLiteral("198.18.%1.%2").arg(i / 200).arg(i % 200 + 1).toStdString(), true, false});
    return made;
}

// Made once, before any route is added.
QList<Server> catalogue;

// Hands out the catalogue itself and not a copy, so Server pointers taken from it hold until the
// catalogue is assigned again.
const QList<Server> &servers()
{
    return catalogue;
}

// Whether a server passes the "where" filter of a list query: the members
// "active", "for_free_use", "private" and "ip" that are present must match.
bool matchesWhere(const Server &server, const Json &where)
{
    // A member that is absent or not a boolean does not filter: {"private": "yes"} lets all
    // servers through, {"private": true} leaves only 401.
    const auto flag = [&where](const char *key, bool value) {
        const auto found = where.find(key);
        return found == where.end() || !found->is_boolean() || found->get<bool>() == value;
    };
    const auto ip = where.find("ip");
    if (ip != where.end() && ip->is_string() && ip->get<std::string>() != server.ip)
        return false;
    // Each server counts as active, so {"active": false} matches none.
    return flag("active", true) && flag("for_free_use", server.free) && flag("private", server.privateServer);
}

// Returns a pointer into the catalogue, or null for an unknown id. The id stays 64 bits wide
// because it can come straight from request JSON; narrowing it first could wrap a huge number onto
// a real id.
const Server *serverById(qint64 id)
{
    for (const Server &server : servers()) {
        if (server.id == id)
            return &server;
    }
    return nullptr;
}

// Only is_favorite depends on the account; the rest comes from the server or is constant.
Json serverItem(const Server &server, bool favourite)
{
    return Json{{"_id", server.id},
                {"_created", kCreated},
                {"_updated", kUpdated},
                {"active", true},
                {"country_id", server.countryId},
                {"domain", QStringLiteral("node-%1.orlixvpn.invalid").arg(server.id).toStdString()},
                {"ip", server.ip},
                {"desc", ""},
                {"_country", countryRecord(server.countryId)},
                {"active_clients", 3},
                {"max_clients", 100},
                {"proto", 1},
                {"bandwidth_limit", 0},
                {"for_free_use", server.free},
                {"private", server.privateServer},
                {"is_favorite", favourite},
                {"alive", true},
                {"app_state", true},
                {"active_sessions", 3}};
}

// An engine configuration the engines accept: a selector over two proxies
// with an automatic group, and a direct way out.
Json engineConfiguration(const Server &server)
{
    // For Germany the tags are de-1 and de-2. Both proxies lead to the same address and differ in
    // protocol and port, so the groups can tell them apart only by tag.
    const std::string first = QStringLiteral("%1-1").arg(QString::fromLatin1(server.iso).toLower()).toStdString();
    const std::string second = QStringLiteral("%1-2").arg(QString::fromLatin1(server.iso).toLower()).toStdString();
    Json outbounds = Json::array();
    // Groups refer to outbounds by tag, so the names listed here must match the tags pushed below,
    // and the default must be one of the selector's own members.
    outbounds.push_back(Json{{"type", "selector"},
                             {"tag", "proxy"},
                             {"outbounds", Json::array({"auto", first, second, "direct"})},
                             {"default", "auto"}});
    outbounds.push_back(Json{{"type", "urltest"}, {"tag", "auto"}, {"outbounds", Json::array({first, second})}});
    outbounds.push_back(Json{{"type", "vless"}, {"tag", first}, {"server", server.ip}, {"server_port", 443}});
    outbounds.push_back(Json{{"type", "trojan"}, {"tag", second}, {"server", server.ip}, {"server_port", 8443}});
    outbounds.push_back(Json{{"type", "direct"}, {"tag", "direct"}});
    return Json{{"log", Json{{"level", "warn"}}}, {"outbounds", std::move(outbounds)}};
}

// The address the caller reached us at, for links back to this backend; only
// a loopback host is repeated, anything else becomes 127.0.0.1.
QString ownOrigin(const ApiRequest &request)
{
    static const QRegularExpression loopback(QStringLiteral(R"(\A(127\.0\.0\.1|localhost)(:\d{1,5})?\z)"));
    const QString host = QString::fromLatin1(request.header("Host"));
    return QStringLiteral("http://") + (loopback.match(host).hasMatch() ? host : QStringLiteral("127.0.0.1"));
}

// Absent, fractional and quoted values all give nullopt: 5 is taken, 5.0 and "5" are not.
std::optional<qint64> integerMember(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

// What the VPN area remembers per account: open sessions and favourites.
struct VpnState {
    // Ids of accounts with an open session. As a set it holds one entry however often an account
    // starts, so a single stop closes it.
    QSet<int> sessions;
    // From account id to the ids of its favourite servers.
    QHash<int, QSet<qint64>> favourites;
};

// Picks a server by the first rule that applies: auto set to true, then country with server id,
// then country alone. Without auto the country is required, so a server id by itself is a 400. The
// session is recorded only after a server was found, so a failed start leaves the state as it was.
ApiReply sessionStart(VpnState &state, const BackendUser &user, const ApiRequest &request)
{
    const std::optional<Json> body = request.jsonObject();
    if (!body)
        return ApiReply::error(400, QStringLiteral("error.bad_body"));
    const Server *chosen = nullptr;
    const auto automatic = body->find("auto");
    if (automatic != body->end() && automatic->is_boolean() && automatic->get<bool>()) {
        chosen = &servers().first();
    } else {
        const std::optional<qint64> countryId = integerMember(*body, "country_id");
        if (!countryId)
            return ApiReply::error(400, QStringLiteral("error.vpn.no_country"));
        // The two ids must agree: country 2 with server 101 ends in a 404, since 101 belongs to
        // country 1. A server id that is not an integer counts as absent and leads to the search
        // by country.
        if (const std::optional<qint64> serverId = integerMember(*body, "vpn_server_id")) {
            chosen = serverById(*serverId);
            if (chosen && chosen->countryId != *countryId)
                chosen = nullptr;
        } else {
            // Country 1 stops at 101. Private servers are not passed over, so country 4 gives 401.
            for (const Server &server : servers()) {
                if (server.countryId == *countryId) {
                    chosen = &server;
                    break;
                }
            }
        }
    }
    if (!chosen)
        return ApiReply::error(404, QStringLiteral("error.vpn.no_server"));
    state.sessions.insert(user.id);
    const QString subscription = ownOrigin(request) + kSubscriptionPrefix + QString::number(chosen->id);
    return ApiReply::ok(Json{{"protocol", "vless"},
                             {"ip", chosen->ip},
                             {"country_code", chosen->iso},
                             {"sub_url", subscription.toStdString()},
                             {"user_ip", "198.51.100.7"},
                             {"vpn_server_id", chosen->id},
                             {"country_id", chosen->countryId}});
}

} // namespace

// The handlers keep accounts by reference, so it must outlive the routes added here.
void addVpnRoutes(DevBackendServer &server, BackendState &accounts, int frenchServers)
{
    catalogue = makeServers(frenchServers);
    // Owned jointly by the handlers that capture it, so it lives as long as they do.
    auto state = std::make_shared<VpnState>();
    const QString api = kApiPrefix;

    server.route(QStringLiteral("GET"), api + QStringLiteral("/system/status"), [](const ApiRequest &) {
        return ApiReply::ok(Json{{"status", "ok"}});
    });

    server.route(QStringLiteral("POST"), api + QStringLiteral("/network/start"),
                 [&accounts, state](const ApiRequest &request) {
                     const std::expected<BackendUser, ApiReply> user = authenticate(accounts, request);
                     return user ? sessionStart(*state, *user, request) : user.error();
                 });

    // Like the real backend: stopping a session that is not open is a 400.
    server.route(QStringLiteral("POST"), api + QStringLiteral("/network/stop"),
                 [&accounts, state](const ApiRequest &request) {
                     const std::expected<BackendUser, ApiReply> user = authenticate(accounts, request);
                     if (!user)
                         return user.error();
                     // remove() tells whether the account was in the set, which makes the check
                     // and the removal one step.
                     if (!state->sessions.remove(user->id))
                         return ApiReply::error(400, QStringLiteral("error.vpn.not_connected"));
                     return ApiReply::ok(Json{{"_status", "OK"}});
                 });

    server.route(
        QStringLiteral("POST"), api + QStringLiteral("/network/test_speed"), [&accounts](const ApiRequest &request) {
            const std::expected<BackendUser, ApiReply> user = authenticate(accounts, request);
            if (!user)
                return user.error();
            const std::optional<Json> body = request.jsonObject();
            // A missing or non-integer id ends in the same 404 as an unknown server.
            const std::optional<qint64> id = body ? integerMember(*body, "vpn_server_id") : std::nullopt;
            const Server *found = id ? serverById(*id) : nullptr;
            if (!found)
                return ApiReply::error(404, QStringLiteral("error.vpn.no_server"));
            // The figures follow from the id, so a server measures the same each time: 101 gives
            // 20101 up and 80101 down.
            return ApiReply::ok(Json{{"upload", 20000 + found->id}, {"download", 80000 + found->id}, {"unit", "Kbps"}});
        });

    server.route(QStringLiteral("GET"), api + QStringLiteral("/network_node"),
                 [&accounts, state](const ApiRequest &request) {
                     const std::expected<BackendUser, ApiReply> user = authenticate(accounts, request);
                     if (!user)
                         return user.error();
                     QList<const Server *> matching;
                     // value() gives an empty set for an account without favourites and, unlike
                     // operator[], adds no entry for it.
                     const QSet<qint64> favourites = state->favourites.value(user->id);
                     // An empty object filters nothing, which is what a query without "where"
                     // needs.
                     Json where = Json::object();
                     if (const std::optional<QString> text = queryValue(request.query, QStringLiteral("where"))) {
                         where = Json::parse(text->toStdString(), nullptr, false);
                         // Parsing without exceptions turns malformed text into a discarded value,
                         // which is not an object either, so it shares this 400 with valid JSON of
                         // another kind.
                         if (!where.is_object())
                             return ApiReply::error(400, QStringLiteral("error.bad_where"));
                     }
                     for (const Server &entry : servers()) {
                         if (matchesWhere(entry, where))
                             matching.append(&entry);
                     }
                     // Filtering comes before paging, so the count handed over is that of the
                     // matches. The callback refers to locals of this handler and must not be kept
                     // beyond the call.
                     return pageOf(
                         matching.size(),
                         [&matching, &favourites](qsizetype i) {
                             return serverItem(*matching.at(i), favourites.contains(matching.at(i)->id));
                         },
                         request.query);
                 });

    server.route(QStringLiteral("POST"), api + QStringLiteral("/favorites/servers"),
                 [&accounts, state](const ApiRequest &request) {
                     const std::expected<BackendUser, ApiReply> user = authenticate(accounts, request);
                     if (!user)
                         return user.error();
                     const std::optional<Json> body = request.jsonObject();
                     const std::optional<qint64> id = body ? integerMember(*body, "server_id") : std::nullopt;
                     // Checked before storing, so that favourites hold only ids from the
                     // catalogue.
                     if (!id || !serverById(*id))
                         return ApiReply::error(404, QStringLiteral("error.vpn.no_server"));
                     state->favourites[user->id].insert(*id);
                     return ApiReply::ok(Json{{"_status", "OK"}});
                 });

    for (const Server &entry : servers()) {
        // Copied out so that the handlers hold a plain number and no reference into the catalogue.
        const qint64 id = entry.id;
        server.route(QStringLiteral("DELETE"), api + QStringLiteral("/favorites/servers/") + QString::number(id),
                     [&accounts, state, id](const ApiRequest &request) {
                         const std::expected<BackendUser, ApiReply> user = authenticate(accounts, request);
                         if (!user)
                             return user.error();
                         // Removing a server that was not a favourite succeeds too, unlike
                         // stopping a session that is not open.
                         state->favourites[user->id].remove(id);
                         return ApiReply::ok(Json{{"_status", "OK"}});
                     });
        // The id was read from the catalogue, so serverById finds it as long as the catalogue
        // still holds that server.
        server.route(QStringLiteral("GET"), kSubscriptionPrefix + QString::number(id),
                     [id](const ApiRequest &) { return ApiReply::ok(engineConfiguration(*serverById(id))); });
    }
}

} // namespace orlix::devbackend
