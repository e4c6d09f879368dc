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
