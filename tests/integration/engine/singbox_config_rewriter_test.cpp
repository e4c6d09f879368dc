#include "integration/engine/hostile_configs.h"
#include "platform/linux/engine/clash_groups.h"
#include "platform/linux/engine/singbox_config_rewriter.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orlix::platform {
namespace {

QByteArray withInbound(const QJsonObject &inbound)
{
    return QJsonDocument(QJsonObject{{"inbounds", QJsonArray{inbound}}, {"outbounds", QJsonArray{}}}).toJson();
}

TEST(SingboxConfigRewriter, InboundsMustStayOnTheLoopbackInterface)
{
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
        {{{"type", "mixed"}, {"listen_port", 2080}}, false}, // no address: every interface
        {{{"type", "mixed"}, {"listen", 127}}, false},
    };
    for (const auto &c : cases) {
        const auto result = SingboxConfigRewriter::rewrite(withInbound(c.inbound), {"/w", 9090, "s"});
        EXPECT_EQ(!result.refusal.has_value(), c.accepted) << QJsonDocument(c.inbound).toJson().toStdString();
        if (result.refusal) {
            EXPECT_TRUE(result.refusal->contains("config"));
        }
    }
}

TEST(SingboxConfigRewriter, MalformedConfigurationsAreRefusedWithoutQuotingThem)
{
    const QByteArray secretish = "password-12345";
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
    for (const test::HostileConfig &c : test::hostileConfigs()) {
        const auto result = SingboxConfigRewriter::rewrite(c.json, {"/w", 9090, "s"});
        ASSERT_TRUE(result.refusal) << c.name;
        EXPECT_TRUE(result.refusal->startsWith(QStringLiteral("config refused: ") + c.refusedPath))
            << c.name << ": " << result.refusal->toStdString();
        EXPECT_FALSE(result.refusal->contains("0.0.0.0") || result.refusal->contains("passwd")) << c.name;
    }
}

TEST(SingboxConfigRewriter, ForcesEveryFileAndListenerItKeeps)
{
    const QByteArray downloaded = R"({
        "log": {"level": "trace", "output": "/home/u/.bashrc"},
        "outbounds": [{"type": "direct", "tag": "a"}],
        "endpoints": [{"type": "wireguard", "tag": "wg"}],
        "services": [{"type": "resolved", "listen": "127.0.0.53", "listen_port": 53}],
        "route": {"rule_set": [{"type": "local", "tag": "l", "path": "rules/l.srs"},
                               {"type": "remote", "tag": "r", "url": "https://x.invalid/r.srs"}],
                  "geoip": {"path": "/etc/geoip.db", "download_url": "https://x.invalid/geoip.db"},
                  "geosite": {"path": "../geosite.db"}},
        "experimental": {"debug": {"listen": "127.0.0.1:6060"},
                         "cache_file": {"enabled": true, "path": "/tmp/cache.db"},
                         "clash_api": {"external_controller": "0.0.0.0:9090", "external_ui": "/tmp/ui",
                                       "external_ui_download_url": "https://x.invalid/ui.zip",
                                       "external_ui_download_detour": "a", "secret": ""}}})";
    const auto result = SingboxConfigRewriter::rewrite(downloaded, {"/w", 9090, "s3cr3t"});
    ASSERT_FALSE(result.refusal) << result.refusal.value_or(QString()).toStdString();
    const QJsonObject config = QJsonDocument::fromJson(result.config).object();
    EXPECT_EQ(config["log"].toObject(), (QJsonObject{{"level", "trace"}}));
    const QJsonObject experimental = config["experimental"].toObject();
    EXPECT_EQ(experimental["clash_api"].toObject(),
              (QJsonObject{{"external_controller", "127.0.0.1:9090"},
                           {"secret", "s3cr3t"},
                           {"access_control_allow_origin", QJsonArray{"http://127.0.0.1"}}}));
    EXPECT_EQ(experimental["cache_file"].toObject()["path"], "/w/cache.db");
    EXPECT_EQ(experimental["debug"].toObject()["listen"], "127.0.0.1:6060");
    const QJsonObject route = config["route"].toObject();
    EXPECT_EQ(route["geoip"].toObject()["path"], "/w/geoip.db");
    EXPECT_EQ(route["geosite"].toObject()["path"], "/w/geosite.db");
    EXPECT_EQ(route["rule_set"].toArray()[0].toObject()["path"], "rules/l.srs");
}

TEST(SingboxConfigRewriter, AConfigurationPastTheCapIsRefusedUnread)
{
    QByteArray huge = R"({"outbounds":[],"x":")";
    huge += QByteArray(SingboxConfigRewriter::kMaxConfigBytes, 'a') + R"("})";
    const auto result = SingboxConfigRewriter::rewrite(huge, {"/w", 9090, "s"});
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(*result.refusal, "config refused: the configuration is larger than 16 MiB");
}

TEST(ClashGroups, FollowTheConfigurationsOrderAndSkipTheApisOwnGroup)
{
    const QJsonObject reply = QJsonDocument::fromJson(R"({"proxies":{
        "GLOBAL":{"type":"Selector","now":"auto","all":["auto","proxy"]},
        "auto":{"type":"URLTest","now":"b","all":["a","b"]},
        "proxy":{"type":"Selector","now":"a","all":["auto","a","b"]},
        "a":{"type":"VLESS","history":[{"time":"t1","delay":90},{"time":"t2","delay":70}]},
        "b":{"type":"Trojan","history":[]}}})")
                                  .object();
    const QVariantList groups = groupsFromClashProxies(reply, {"proxy", "auto", "a", "b"});
    ASSERT_EQ(groups.size(), 2);
    const QVariantMap proxy = groups.at(0).toMap();
    EXPECT_EQ(proxy.value("tag"), "proxy");
    EXPECT_EQ(proxy.value("selectable"), true);
    EXPECT_EQ(proxy.value("selected"), "a");
    const QVariantList items = proxy.value("items").toList();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(1).toMap().value("type"), "VLESS");
    EXPECT_EQ(items.at(1).toMap().value("urlTestDelayMs").toInt(), 70); // the last test
    EXPECT_EQ(items.at(2).toMap().value("urlTestDelayMs").toInt(), 0);  // never tested
    EXPECT_EQ(groups.at(1).toMap().value("selectable"), false);
}

} // namespace
} // namespace orlix::platform
