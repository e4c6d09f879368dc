#include "integration/engine/fake_engine_knobs.h"
#include "integration/engine/process_host_fixture.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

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

    // A selector "proxy" of `count` direct members, each answering after `delayMs`.
    QByteArray bigSelector(int count, int delayMs) const
    {
        QJsonObject document = QJsonDocument::fromJson(config()).object();
        QJsonArray outbounds;
        QJsonArray members;
        QJsonObject delays;
        for (int i = 0; i < count; ++i) {
            const QString tag = QStringLiteral("m%1").arg(i);
            members.append(tag);
            outbounds.append(QJsonObject{{"type", "direct"}, {"tag", tag}});
            delays.insert(tag, delayMs);
        }
        outbounds.prepend(QJsonObject{{"type", "selector"}, {"tag", "proxy"}, {"outbounds", members}});
        document["outbounds"] = outbounds;
        QJsonObject knobs = test::fakeEngineKnobsOf(document);
        knobs["delays"] = delays;
        document["$schema"] = test::fakeEngineKnobs(knobs);
        return QJsonDocument(document).toJson();
    }
    // A call straight to the running engine's control API, with its secret.
    std::pair<int, QJsonObject> askEngine(const QString &path)
    {
        QFile file(host_->configPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject clash =
            QJsonDocument::fromJson(file.readAll()).object()["experimental"].toObject()["clash_api"].toObject();
        QNetworkRequest request(QUrl(QStringLiteral("http://") + clash["external_controller"].toString() + path));
        request.setRawHeader("Authorization", "Bearer " + clash["secret"].toString().toUtf8());
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(request);
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20s));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return {status, body};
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

// sing-box gives a selector's members one shared deadline and tests ten at a
// time, dropping the history of every member still untested when it passes.
TEST(SelectorTestTimeout, FiveSecondsPerTenMembersWithinTheTestCycle)
{
    const struct {
        qsizetype members;
        std::chrono::milliseconds timeout;
    } cases[] = {{0, 5s}, {1, 5s}, {10, 5s}, {11, 10s}, {25, 15s}, {90, 45s}, {91, 45s}, {1000, 45s}};
    for (const auto &c : cases)
        EXPECT_EQ(ProcessEngineHost::selectorTestTimeout(c.members), c.timeout) << c.members;
}

TEST_P(ProcessEngineHostTiming, EveryMemberOfABigSelectorKeepsItsDelay)
{
    connectWith(bigSelector(25, 1800));
    const int before = events_.groups.size();
    EXPECT_EQ(failureCode("urlTest", QVariantMap{{"groupTag", "proxy"}}), QString()) << lastFailure_.toStdString();
    ASSERT_TRUE(waitUntil([&] { return events_.groups.size() > before; }));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(item("proxy", QStringLiteral("m%1").arg(i))["urlTestDelayMs"].toInt(), 1800) << i;
}

// What the host guards against, as the engine (and the fake) does it.
TEST_P(ProcessEngineHostTiming, TheEnginesSharedDeadlineDropsTheLastMembers)
{
    connectWith(bigSelector(25, 1800));
    const auto [status, results] = askEngine(QStringLiteral("/group/proxy/delay?url=&timeout=5000"));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(results.size(), 20); // two rounds of ten fit into 5 s, the third does not
    EXPECT_FALSE(results.contains("m24"));
    EXPECT_EQ(askEngine(QStringLiteral("/group/proxy/delay?url=")).first, 400); // no time-out
}

TEST_P(ProcessEngineHostTiming, AnEngineThatDiesAfterItsApiAnswersFailsItsStart)
{
    // sing-box 1.10: the control API answers before the TUN inbound starts.
    QJsonObject document =
        QJsonDocument::fromJson(config(QJsonObject{{"start_delay_ms", 150}, {"tun_permitted", false}})).object();
    document["inbounds"] = QJsonArray{QJsonObject{{"type", "tun"}, {"tag", "tun-in"}}};
    host_ = makeHost(enginePlaying("1.10.7", "with_gvisor,with_clash_api"));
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

TEST_P(ProcessEngineHostTiming, AnEngineThatDoesNotCloseInItsOwnTimeEndsItselfWithAFatalLine)
{
    stopGrace_ = 3000ms;
    host_ = makeHost();
    initialize(*host_);
    call("connect",
         QVariantMap{
             {"config", QString::fromUtf8(config(QJsonObject{{"close_delay_ms", 5000}, {"close_limit_ms", 300}}))}});
    ASSERT_TRUE(waitForState(2));
    call("disconnect");
    ASSERT_TRUE(waitForState(0, 2s)); // well before the host's own grace ran out
    QFile log(host_->engineLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("FATAL[0000] sing-box did not close!")) << text.toStdString();
    EXPECT_FALSE(text.contains("\x1b[")); // run with --disable-color
}

INSTANTIATE_TEST_SUITE_P(Engines, ProcessEngineHostTiming, ::testing::Values("fake"),
                         [](const auto &) { return std::string("Fake"); });

} // namespace
} // namespace orlix::platform
