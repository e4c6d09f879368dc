#include "integration/engine/process_host_fixture.h"

#include <gtest/gtest.h>

// Where sing-box's own timing matters to the host: its URL tests, its start
// order, its time to close; against the fake, which keeps that timing.

namespace orlix::platform {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using test::waitUntil;

class ProcessEngineHostTiming : public ProcessEngineHostContract {
protected:
    void adjust(ProcessEngineHostOptions &options) override
    {
        if (memberLimit_)
            options.urlTestMemberLimit = *memberLimit_;
        options.urlTestMargin = 1000ms;
        if (stopGrace_)
            options.stopGrace = *stopGrace_;
    }

    // A URLTest group "auto" of "a" and "b" behind the selector "proxy".
    QByteArray groupConfig(const QJsonObject &knobs) const
    {
        QJsonObject document = QJsonDocument::fromJson(config(knobs)).object();
        document["outbounds"] =
            QJsonArray{QJsonObject{{"type", "selector"}, {"tag", "proxy"}, {"outbounds", QJsonArray{"auto", "a", "b"}}},
                       QJsonObject{{"type", "urltest"}, {"tag", "auto"}, {"outbounds", QJsonArray{"a", "b"}}},
                       QJsonObject{{"type", "direct"}, {"tag", "a"}}, QJsonObject{{"type", "direct"}, {"tag", "b"}}};
        return QJsonDocument(document).toJson();
    }
    QVariantMap item(const QString &group, const QString &tag) const
    {
        for (const QVariant &g : events_.groups.last().toList()) {
            if (g.toMap()["tag"] != group)
                continue;
            for (const QVariant &i : g.toMap()["items"].toList())
                if (i.toMap()["tag"] == tag)
                    return i.toMap();
        }
        return {};
    }
    void connectWith(const QByteArray &content)
    {
        initialize(*host_);
        call("connect", QVariantMap{{"config", QString::fromUtf8(content)}});
        ASSERT_TRUE(waitForState(2));
        ASSERT_TRUE(waitUntil([&] { return !events_.groups.isEmpty(); }));
    }

    std::optional<std::chrono::milliseconds> memberLimit_;
    std::optional<std::chrono::milliseconds> stopGrace_;
};

TEST_P(ProcessEngineHostTiming, AUrlTestGroupGetsTheTimeItsEngineTakes)
{
    // One unreachable member: sing-box answers only after its own limit for
    // it, past the 10 s a plain call is given.
    connectWith(groupConfig(QJsonObject{{"delays", QJsonObject{{"a", 30}, {"b", -1}}}, {"member_limit_ms", 10500}}));
    const int before = events_.groups.size();
    EXPECT_EQ(failureCode("urlTest", QVariantMap{{"groupTag", "auto"}}), QString());
    ASSERT_TRUE(waitUntil([&] { return events_.groups.size() > before; }));
    EXPECT_EQ(item("auto", "a")["urlTestDelayMs"].toInt(), 30);
    EXPECT_EQ(item("auto", "b")["urlTestDelayMs"].toInt(), 0); // failed: no history
}

TEST_P(ProcessEngineHostTiming, AUrlTestThatRunsOutStillRefreshesTheGroups)
{
    memberLimit_ = 200ms; // the host waits 200 + 1000 ms; the engine takes 3 s
    host_ = makeHost();
    connectWith(groupConfig(QJsonObject{{"delays", QJsonObject{{"a", 40}, {"b", -1}}}, {"member_limit_ms", 3000}}));
    const int before = events_.groups.size();
    EXPECT_EQ(failureCode("urlTest", QVariantMap{{"groupTag", "auto"}}), "URL_TEST_FAILED");
    ASSERT_TRUE(waitUntil([&] { return events_.groups.size() > before; }));
    EXPECT_EQ(item("auto", "a")["urlTestDelayMs"].toInt(), 40); // what the engine had by then
    // While the engine's test runs it answers at once, with nothing.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureCode("urlTest", QVariantMap{{"groupTag", "auto"}}), QString());
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_P(ProcessEngineHostTiming, ASelectorsTestListsOnlyMembersThatAnswered)
{
    connectWith(groupConfig(QJsonObject{{"delays", QJsonObject{{"a", 20}, {"b", 100000}}}}));
    EXPECT_EQ(failureCode("urlTest", QVariantMap{{"groupTag", "proxy"}}), QString());
    ASSERT_TRUE(waitUntil([&] { return item("proxy", "a")["urlTestDelayMs"].toInt() == 20; }, 8s));
    EXPECT_EQ(item("proxy", "b")["urlTestDelayMs"].toInt(), 0);
}

TEST_P(ProcessEngineHostTiming, AnEngineThatDiesAfterItsApiAnswersFailsItsStart)
{
    // sing-box 1.10: the control API answers before the TUN inbound starts.
    QJsonObject document =
        QJsonDocument::fromJson(
            config(QJsonObject{{"api_before_inbounds", true}, {"start_delay_ms", 150}, {"tun_permitted", false}}))
            .object();
    document["inbounds"] = QJsonArray{QJsonObject{{"type", "tun"}, {"tag", "tun-in"}}};
    initialize(*host_);
    call("connect", QVariantMap{{"config", QString::fromUtf8(QJsonDocument(document).toJson())}});
    ASSERT_TRUE(waitUntil([&] { return host_->enginePid() == 0; }));
    ASSERT_TRUE(waitForState(0));
    test::processEvents();
    EXPECT_EQ(events_.states, (QVariantList{1, 0}));
    EXPECT_EQ(
        events_.alerts,
        QVariantList{"start service: start inbound/tun[tun-in]: configure tun interface: operation not permitted"});
}

TEST_P(ProcessEngineHostTiming, TheEngineIsGivenLongerThanItsOwnAllowanceToClose)
{
    EXPECT_GT(ProcessEngineHostOptions{}.stopGrace, 10s); // sing-box's own
    const struct {
        std::chrono::milliseconds grace;
        bool closedItself;
    } cases[] = {{1500ms, true}, {200ms, false}};
    for (const auto &c : cases) {
        stopGrace_ = c.grace;
        host_ = makeHost();
        initialize(*host_);
        call("connect", QVariantMap{{"config", QString::fromUtf8(config(QJsonObject{{"close_delay_ms", 600}}))}});
        ASSERT_TRUE(waitForState(2));
        call("disconnect");
        ASSERT_TRUE(waitForState(0, 3s));
        QFile log(host_->engineLogPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll().contains("sing-box closed"), c.closedItself) << c.grace.count();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProcessEngineHostTiming, ::testing::Values("fake"),
                         [](const auto &) { return std::string("Fake"); });

} // namespace
} // namespace orlix::platform
