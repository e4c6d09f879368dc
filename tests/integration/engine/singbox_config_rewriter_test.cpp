/*
 * Feeds literal, shared and fixture sing-box configurations to SingboxConfigRewriter::rewrite and
 * checks which outcome comes back: a refusal text, or a rewritten config together with
 * outboundOrder. The options passed along carry a working directory, a control port and a secret,
 * and the expected paths and control address are built from them, so /w and 9090 turn up again in
 * the assertions. asRewritten states the expected result for whole provider files without calling
 * the rewriter. The last test covers groupsFromClashProxies, which takes a list of tags in the
 * same form as outboundOrder and sorts the control API's groups by it.
 */
#include "integration/engine/hostile_configs.h"
#include "platform/linux/engine/clash_groups.h"
#include "platform/linux/engine/singbox_config_rewriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orlix::platform {
namespace {

// Wraps a single inbound in an otherwise empty document, so that a refusal can only be about that
// inbound.
QByteArray withInbound(const QJsonObject &inbound)
{
    return QJsonDocument(QJsonObject{{"inbounds", QJsonArray{inbound}}, {"outbounds", QJsonArray{}}}).toJson();
}

TEST(SingboxConfigRewriter, InboundsMustStayOnTheLoopbackInterface)
{
    // A missing or null listen counts as no address and passes, while an empty text or a number is
    // present but names no loopback address, and is refused. 1023 and 1024 pin the two sides of
    // the port limit, and 2080.5 shows that a port must be a whole number. The last row is refused
    // although its tls is switched off: the key's presence is enough.
    const struct {
        QJsonObject inbound;
        bool accepted;
    } cases[] = {
        {{{"type", "mixed"}, {"listen", "127.0.0.1"}, {"listen_port", 2080}}, true},
        {{{"type", "socks"}, {"listen", "127.0.0.53"}}, true},
        {{{"type", "http"}, {"listen", "::1"}}, true},
        {{{"type", "mixed"}, {"listen", "localhost"}}, true},
        {{{"type", "tun"}, {"address", QJsonArray{"172.19.0.1/30"}}}, true},
        {{{"type", "mixed"}, {"listen", "0.0.0.0"}}, false},
        {{{"type", "mixed"}, {"listen", "::"}}, false},
        {{{"type", "mixed"}, {"listen", "192.168.1.20"}}, false},
        {{{"type", "mixed"}, {"listen_port", 2080}}, true}, // no address: the engine binds 127.0.0.1
        {{{"type", "mixed"}, {"listen", QJsonValue()}}, true},
        {{{"type", "mixed"}, {"listen", ""}}, false},
        {{{"type", "mixed"}, {"listen", 127}}, false},
        // Only the system's own ports are out of reach.
        {{{"type", "socks"}, {"listen", "127.0.0.1"}, {"listen_port", 1024}}, true},
        {{{"type", "socks"}, {"listen", "127.0.0.1"}, {"listen_port", 65535}}, true},
        {{{"type", "socks"}, {"listen", "127.0.0.1"}, {"listen_port", 0}}, true}, // the engine picks one
        {{{"type", "socks"}, {"listen", "127.0.0.1"}, {"listen_port", 1023}}, false},
        {{{"type", "http"}, {"listen", "127.0.0.1"}, {"listen_port", 80}}, false},
        {{{"type", "mixed"}, {"listen", "127.0.0.1"}, {"listen_port", 2080.5}}, false},
        // Only local proxies and the tunnel.
        {{{"type", "direct"}, {"listen", "127.0.0.1"}, {"listen_port", 5353}}, false},
        {{{"type", "redirect"}, {"listen", "127.0.0.1"}, {"listen_port", 7892}}, false},
        {{{"type", "shadowsocks"}, {"listen", "127.0.0.1"}, {"listen_port", 8388}}, false},
        {{{"type", "hysteria2"}, {"listen", "127.0.0.1"}, {"listen_port", 8443}}, false},
        {{{"listen", "127.0.0.1"}, {"listen_port", 2080}}, false},
        {{{"type", "mixed"}, {"listen", "127.0.0.1"}, {"tls", QJsonObject{{"enabled", false}}}}, false},
    };
    for (const auto &c : cases) {
        const auto result = SingboxConfigRewriter::rewrite(withInbound(c.inbound), {"/w", 9090, "s"});
        // The rows have no names, so the inbound itself is printed to tell which one failed.
        EXPECT_EQ(!result.refusal.has_value(), c.accepted) << QJsonDocument(c.inbound).toJson().toStdString();
        if (result.refusal) {
            EXPECT_TRUE(result.refusal->contains("config"));
        }
    }
}

TEST(SingboxConfigRewriter, MalformedConfigurationsAreRefusedWithoutQuotingThem)
{
    // Stands in for a credential inside a broken download: a refusal may end up in front of a user
    // or in a log, so it must not carry the text along.
    const QByteArray secretish = "password-12345";
    // Three ways to be malformed: JSON that breaks off, valid JSON whose root is an array, and a
    // valid root object whose inbounds has the wrong type. All share the "decode config" prefix,
    // unlike the "config refused: " of a readable configuration that breaks a rule.
    for (const QByteArray &text : {QByteArray("{\"outbounds\": [") + secretish, QByteArray("[\"" + secretish + "\"]"),
                                   QByteArray("{\"inbounds\": \"" + secretish + "\"}")}) {
        const auto result = SingboxConfigRewriter::rewrite(text, {"/w", 9090, "s"});
        ASSERT_TRUE(result.refusal) << text.toStdString();
        EXPECT_TRUE(result.refusal->startsWith("decode config")) << result.refusal->toStdString();
        EXPECT_FALSE(result.refusal->contains(QString::fromLatin1(secretish)));
    }
}

TEST(SingboxConfigRewriter, EveryWayInIsRefusedByItsKeyPath)
{
    // Each shared case pairs a JSON text with the key path its refusal must name right after the
    // fixed prefix. Only the start is compared, so the message may go on after the path.
    for (const test::HostileConfig &c : test::hostileConfigs()) {
        const auto result = SingboxConfigRewriter::rewrite(c.json, {"/w", 9090, "s"});
        ASSERT_TRUE(result.refusal) << c.name;
        EXPECT_TRUE(result.refusal->startsWith(QStringLiteral("config refused: ") + c.refusedPath))
            << c.name << ": " << result.refusal->toStdString();
        // The key path may be named but the offending value may not: neither of these texts may
        // show up, whatever the case holds.
        EXPECT_FALSE(result.refusal->contains("0.0.0.0") || result.refusal->contains("passwd")) << c.name;
    }
}

TEST(SingboxConfigRewriter, ForcesEveryFileAndListenerItKeeps)
{
    const QByteArray downloaded = R"({
        "log": {"level": "trace", "output": "/home/u/.bashrc"},
        "outbounds": [{"type": "direct", "tag": "a"}],
        "endpoints": [{"type": "wireguard", "tag": "wg"}],
        "route": {"rule_set": [{"type": "remote", "tag": "r", "url": "https://x.invalid/r.srs"}],
                  "geoip": {"path": "/etc/geoip.db", "download_url": "https://x.invalid/geoip.db"},
                  "geosite": {"path": "../geosite.db"}},
        "experimental": {"cache_file": {"enabled": true, "path": "/tmp/cache.db"},
                         "clash_api": {"external_controller": "0.0.0.0:9090", "external_ui": "/tmp/ui",
                                       "external_ui_download_url": "https://x.invalid/ui.zip",
                                       "external_ui_download_detour": "a", "secret": ""}}})";
    const auto result = SingboxConfigRewriter::rewrite(downloaded, {"/w", 9090, "s3cr3t"});
    ASSERT_FALSE(result.refusal) << result.refusal.value_or(QString()).toStdString();
    const QJsonObject config = QJsonDocument::fromJson(result.config).object();
    // Whole objects are compared here and for the clash API and the cache, so a member that should
    // have gone, such as output or external_ui, fails the test just as a wrong value does.
    EXPECT_EQ(config["log"].toObject(), (QJsonObject{{"level", "trace"}}));
    const QJsonObject experimental = config["experimental"].toObject();
    EXPECT_EQ(experimental["clash_api"].toObject(),
              (QJsonObject{{"external_controller", "127.0.0.1:9090"},
                           {"secret", "s3cr3t"},
                           {"access_control_allow_origin", QJsonArray{"http://127.0.0.1"}}}));
    EXPECT_EQ(experimental["cache_file"].toObject(), (QJsonObject{{"enabled", true}, {"path", "/w/cache.db"}}));
    const QJsonObject route = config["route"].toObject();
    // Only the path is read here; asRewritten below expects the databases' other members to be
    // kept.
    EXPECT_EQ(route["geoip"].toObject()["path"], "/w/geoip.db");
    EXPECT_EQ(route["geosite"].toObject()["path"], "/w/geosite.db");
}

// What the rewrite itself changes in a configuration it accepts: the control
// API, the cache file, the geo databases' files and the log's destination.
QJsonObject asRewritten(QJsonObject config)
{
    // toObject() returns a copy, so every changed object has to be put back into its parent,
    // innermost first. A missing key gives an empty object, which is how experimental comes to
    // exist in a configuration that had none.
    QJsonObject experimental = config["experimental"].toObject();
    // Built afresh instead of edited, so whatever the provider wrote for the clash API falls away,
    // apart from default_mode below.
    QJsonObject clash{{"external_controller", "127.0.0.1:9090"},
                      {"secret", "s3cr3t"},
                      {"access_control_allow_origin", QJsonArray{"http://127.0.0.1"}}};
    const QJsonValue mode = experimental["clash_api"].toObject().value("default_mode");
    if (!mode.isUndefined())
        clash.insert("default_mode", mode);
    experimental["clash_api"] = clash;
    // Edited in place, unlike the clash API: members such as store_rdrc survive, and only enabled
    // and path are forced.
    QJsonObject cache = experimental["cache_file"].toObject();
    cache["enabled"] = true;
    cache["path"] = "/w/cache.db";
    experimental["cache_file"] = cache;
    config["experimental"] = experimental;
    QJsonObject route = config["route"].toObject();
    // A database is redirected only where the provider configured it: geoip becomes /w/geoip.db,
    // but a route without geoip does not gain one.
    for (const char *database : {"geoip", "geosite"}) {
        if (!route.contains(database))
            continue;
        QJsonObject options = route[database].toObject();
        options["path"] = QStringLiteral("/w/%1.db").arg(QLatin1String(database));
        route[database] = options;
    }
    // A configuration without a route must not gain an empty one. The log is treated differently
    // below: it is written back even when empty, so for {} the result has experimental and log but
    // no route.
    if (!route.isEmpty())
        config["route"] = route;
    QJsonObject log = config["log"].toObject();
    log.remove("output");
    config["log"] = log;
    return config;
}

// Configurations as providers hand them out, old and new: every field a
// client uses passes, and nothing but the rewrite's own changes.
TEST(SingboxConfigRewriter, ProvidersConfigurationsPassUnchangedApartFromTheRewrite)
{
    for (const char *name : {"provider-1.10.json", "provider-1.13.json"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(ORLIX_SOURCE_DIR "/tests/fixtures/engine/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray downloaded = file.readAll();
        const auto result = SingboxConfigRewriter::rewrite(downloaded, {"/w", 9090, "s3cr3t"});
        ASSERT_FALSE(result.refusal) << result.refusal.value_or(QString()).toStdString();
        const QJsonObject original = QJsonDocument::fromJson(downloaded).object();
        // Parsed objects are compared, so white space and the order of keys do not matter, while
        // the order of arrays does.
        EXPECT_EQ(QJsonDocument::fromJson(result.config).object(), asRewritten(original));
        QStringList tags;
        // The tags are collected in the order of the file's array, which outboundOrder must keep.
        // An outbound without a tag would count as an empty text here, not be skipped.
        for (const QJsonValue &outbound : original["outbounds"].toArray())
            tags << outbound["tag"].toString();
        EXPECT_EQ(result.outboundOrder, tags);
    }
}

// sing-box reads its configuration through a comment filter before it
// decodes: the rewrite sees the same text.
TEST(SingboxConfigRewriter, CommentsGoAsTheEngineStripsThem)
{
    // The filter works on bytes, not on JSON, so several rows are no valid JSON and the output is
    // compared byte for byte. In the row with a backslash outside quotes, the quote after it is
    // passed on without opening a text; the # that follows therefore still starts a comment, and
    // only the line break remains of it.
    const struct {
        const char *name;
        QByteArray text;
        QByteArray expected;
    } cases[] = {
        {"a line comment", "{\"a\": 1 // one\n}", "{\"a\": 1 \n}"},
        {"a hash comment", "# head\n{\"a\": 1}", "\n{\"a\": 1}"},
        {"a block comment keeps its line breaks", "{/* x\ny */\"a\": 1}", "{\n\"a\": 1}"},
        {"stars inside a block", "{/** x **/\"a\": 1}", "{\"a\": 1}"},
        {"slashes and hashes in double quotes stay", R"({"u": "https://x.invalid/#a//b/*c*/"})",
         R"({"u": "https://x.invalid/#a//b/*c*/"})"},
        {"an escaped quote does not end the text", R"({"q": "a\"#b"})", R"({"q": "a\"#b"})"},
        {"single quotes keep their text too", "{'#': 1}", "{'#': 1}"},
        {"a lone slash passes the byte after it on", "{\"a\": 1 /\"}", "{\"a\": 1 /\"}"},
        {"a backslash outside quotes keeps the byte after it, unread", "{\\\"# x\n}", "{\\\"\n}"},
        {"an unfinished block comment runs to the end", "{\"a\": 1} /* open", "{\"a\": 1} "},
        {"a slash at the very end", "{}/", "{}/"},
        {"a backslash at the very end goes", "{}\\", "{}"},
        {"so does one ending a quoted text", "{\"a\\", "{\"a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SingboxConfigRewriter::withoutComments(c.text), c.expected) << c.name;
    // A configuration without comments is passed on, not copied: it may be 16 MiB.
    const QByteArray plain = R"({"u": "https://x.invalid/a/b", "n": "a\"b", "s": '#'})";
    // The pointers are compared because equal contents would also pass for a copy; an unchanged
    // QByteArray shares its buffer. The text holds //, an escaped quote and a quoted #, so finding
    // such a character is not by itself a reason to copy.
    EXPECT_EQ(SingboxConfigRewriter::withoutComments(plain).constData(), plain.constData());

    const QByteArray commented = R"(// the provider's notes
{
  # a comment in the shell's style
  "outbounds": [ /* two members */
    {"type": "selector", "tag": "proxy", "outbounds": ["a"]}, // the group
    {"type": "direct", "tag": "a"}
  ]
})";
    const auto result = SingboxConfigRewriter::rewrite(commented, {"/w", 9090, "s"});
    ASSERT_FALSE(result.refusal) << result.refusal.value_or(QString()).toStdString();
    EXPECT_EQ(result.outboundOrder, (QStringList{"proxy", "a"}));
    // The word stands only in one of the notes, so finding it would mean that comment text got
    // through.
    EXPECT_FALSE(result.config.contains("comment"));
}

TEST(SingboxConfigRewriter, KeepsTheProvidersRoutingModeAndAlwaysTheCache)
{
    // Undefined is what QJsonObject::value gives for a missing key, so these rows demand that
    // default_mode is absent, not that it is null. A default_mode or clash_api of the wrong type
    // is refused, not dropped.
    const struct {
        const char *name;
        QByteArray experimental;
        QJsonValue mode;
        bool accepted;
    } cases[] = {
        {"no clash API", "{}", QJsonValue(QJsonValue::Undefined), true},
        {"a mode", R"({"clash_api": {"default_mode": "Global", "external_ui": "/tmp"}})", "Global", true},
        {"no mode", R"({"clash_api": {"secret": "x"}})", QJsonValue(QJsonValue::Undefined), true},
        {"a mode that is no text", R"({"clash_api": {"default_mode": 1}})", QJsonValue(QJsonValue::Undefined), false},
        {"a clash API that is no object", R"({"clash_api": []})", QJsonValue(QJsonValue::Undefined), false},
        {"the cache switched off", R"({"cache_file": {"enabled": false, "store_rdrc": true}})",
         QJsonValue(QJsonValue::Undefined), true},
    };
    for (const auto &c : cases) {
        const QByteArray text = R"({"outbounds": [], "experimental": )" + c.experimental + "}";
        const auto result = SingboxConfigRewriter::rewrite(text, {"/w", 9090, "s"});
        ASSERT_EQ(!result.refusal, c.accepted) << c.name;
        // A refused row ends here, as there is no rewritten configuration to look into.
        if (!c.accepted)
            continue;
        const QJsonObject experimental = QJsonDocument::fromJson(result.config).object()["experimental"].toObject();
        EXPECT_EQ(experimental["clash_api"].toObject().value("default_mode"), c.mode) << c.name;
        EXPECT_EQ(experimental["clash_api"].toObject().value("external_ui"), QJsonValue(QJsonValue::Undefined));
        const QJsonObject cache = experimental["cache_file"].toObject();
        // Holds for the row that switches the cache off and for those that never mention it.
        EXPECT_EQ(cache["enabled"], true) << c.name;
        EXPECT_EQ(cache["path"], "/w/cache.db") << c.name;
    }
    // The loop checks only the forced members; this shows that store_rdrc stays beside them when
    // enabled turns from false to true.
    const auto rdrc = SingboxConfigRewriter::rewrite(
        R"({"experimental": {"cache_file": {"enabled": false, "store_rdrc": true}}})", {"/w", 9090, "s"});
    EXPECT_EQ(
        QJsonDocument::fromJson(rdrc.config).object()["experimental"].toObject()["cache_file"].toObject()["store_rdrc"],
        true);
}

// An engine that opens its control API first is started only by its start
// line, written at level info: a quieter log is raised to info for it.
TEST(SingboxConfigRewriter, TheLogIsKeptVerboseEnoughForTheStartLineWhereItCounts)
{
    // With the start line needed, warn, error and panic rise to info and disabled is removed,
    // while debug stays because it already includes info. A log without a level is left as it is.
    // Without that need nothing changes, not even a disabled log.
    const struct {
        QByteArray log;
        bool needsStartLine;
        QJsonObject expected;
    } cases[] = {
        {R"({"level": "warn"})", true, {{"level", "info"}}},
        {R"({"level": "error", "disabled": true})", true, {{"level", "info"}}},
        {R"({"level": "panic"})", true, {{"level", "info"}}},
        {R"({"level": "debug"})", true, {{"level", "debug"}}},
        {R"({})", true, {}},
        {R"({"level": "warn"})", false, {{"level", "warn"}}},
        {R"({"disabled": true})", false, {{"disabled", true}}},
    };
    for (const auto &c : cases) {
        // The fourth option says whether the start line is needed; the other tests leave it at its
        // default.
        const auto result =
            SingboxConfigRewriter::rewrite(R"({"log": )" + c.log + "}", {"/w", 9090, "s", c.needsStartLine});
        ASSERT_FALSE(result.refusal) << c.log.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(result.config).object()["log"].toObject(), c.expected)
            << c.log.toStdString() << " " << c.needsStartLine;
    }
}

TEST(SingboxConfigRewriter, AConfigurationPastTheCapIsRefusedUnread)
{
    // The filler alone is as long as the cap, and the 23 bytes around it take the text just past
    // the limit. It is complete JSON, so the refusal cannot come from a parse error.
    QByteArray huge = R"({"outbounds":[],"x":")";
    huge += QByteArray(SingboxConfigRewriter::kMaxConfigBytes, 'a') + R"("})";
    const auto result = SingboxConfigRewriter::rewrite(huge, {"/w", 9090, "s"});
    ASSERT_TRUE(result.refusal);
    // The whole message is compared, so a change to kMaxConfigBytes has to be followed in this
    // text too.
    EXPECT_EQ(*result.refusal, "config refused: the configuration is larger than 16 MiB");
}

TEST(ClashGroups, FollowTheConfigurationsOrderAndSkipTheApisOwnGroup)
{
    // QJsonObject keeps its keys sorted, which would put auto before proxy; the expected order can
    // therefore only come from the list of tags.
    const QJsonObject reply = QJsonDocument::fromJson(R"({"proxies":{
        "GLOBAL":{"type":"Selector","now":"auto","all":["auto","proxy"]},
        "auto":{"type":"URLTest","now":"b","all":["a","b"]},
        "proxy":{"type":"Selector","now":"a","all":["auto","a","b"]},
        "a":{"type":"VLESS","history":[{"time":"t1","delay":90},{"time":"t2","delay":70}]},
        "b":{"type":"Trojan","history":[]}}})")
                                  .object();
    // GLOBAL is not in the list and gives no group. The plain outbounds a and b are in it but have
    // no "all" members, so two groups remain of four tags.
    const QVariantList groups = groupsFromClashProxies(reply, {"proxy", "auto", "a", "b"});
    ASSERT_EQ(groups.size(), 2);
    const QVariantMap proxy = groups.at(0).toMap();
    EXPECT_EQ(proxy.value("tag"), "proxy");
    EXPECT_EQ(proxy.value("selectable"), true);
    EXPECT_EQ(proxy.value("selected"), "a");
    const QVariantList items = proxy.value("items").toList();
    // The items follow the group's own "all" list: auto, a, b. Index 1 is therefore a, whose
    // history of 90 and then 70 gives 70.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(1).toMap().value("type"), "VLESS");
    EXPECT_EQ(items.at(1).toMap().value("urlTestDelayMs").toInt(), 70); // the last test
    EXPECT_EQ(items.at(2).toMap().value("urlTestDelayMs").toInt(), 0);  // never tested
    // auto is a URLTest group: it has a current member in "now", but the user cannot choose it.
    EXPECT_EQ(groups.at(1).toMap().value("selectable"), false);
}

} // namespace
} // namespace orlix::platform
