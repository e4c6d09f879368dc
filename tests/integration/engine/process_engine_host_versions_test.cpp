/*
 * Checks how the host deals with the engine version and build tags it finds: which it refuses,
 * which features an accepted engine still rejects, and how a finished start is told from a failed
 * one. A shell script in the test's folder runs the fake with the version and tags to play, and
 * useEngine puts a new, initialized host over it. Most calls that may be refused go through
 * failure, which turns a thrown error into its code and details. Loops over versions share one
 * working folder and one event record, so state left by one round can reach the next.
 */
#include "integration/engine/process_host_fixture.h"
#include "platform/linux/engine/engine_version.h"

#include <gtest/gtest.h>

// The sing-box users really have: whatever version and build they installed.
// The fake plays each (its own --version and --tags, through a small wrapper
// in the test's folder), refusing what that engine refuses.

namespace orlix::platform {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using test::waitUntil;

// The two lists differ in with_clash_api alone, so a changed result can be put down to that tag.
const QString kAllTags = QStringLiteral("with_gvisor,with_quic,with_utls,with_clash_api");
const QString kNoClashApi = QStringLiteral("with_gvisor,with_quic,with_utls");

class ProcessEngineHostVersions : public ProcessEngineHostContract {
protected:
    void useEngine(const QString &version, const QString &tags)
    {
        // The new host is built before the assignment destroys the old one. events_ is left as it
        // is, so a test that reads events over several rounds has to clear them itself.
        host_ = makeHost(enginePlaying(version, tags));
        initialize(*host_);
    }

    // The code and details of a failed call; empty when it succeeded.
    std::pair<QString, QString> failure(const QString &method, const QVariant &arguments = {})
    {
        // Only the host's own errors are caught; the runtime_error that call throws after 30 s
        // without an answer still fails the test.
        try {
            call(method, arguments);
        } catch (const PlatformError &error) {
            return {error.code(), error.detailsText()};
        }
        return {};
    }

    QByteArray withLog(const QByteArray &content, const QString &level) const
    {
        QJsonObject document = QJsonDocument::fromJson(content).object();
        // Replaces the whole log object, so the output path from config() goes too and only the
        // level is left.
        document["log"] = QJsonObject{{"level", level}};
        return QJsonDocument(document).toJson();
    }
    QByteArray withTun(const QJsonObject &knobs) const
    {
        QJsonObject document = QJsonDocument::fromJson(config(knobs)).object();
        // The TUN inbound takes the place of the loopback one, and its tag comes back in the
        // alerts as inbound/tun[tun-in]. The knobs lie elsewhere in the document and are kept.
        document["inbounds"] = QJsonArray{QJsonObject{{"type", "tun"}, {"tag", "tun-in"}}};
        return QJsonDocument(document).toJson();
    }
    QVariantMap content(const QByteArray &text) const { return {{"content", QString::fromUtf8(text)}}; }
    QVariantMap connectArguments(const QByteArray &text) const { return {{"config", QString::fromUtf8(text)}}; }
};

TEST_P(ProcessEngineHostVersions, AcceptsSupportedEnginesAndNamesWhatARefusedOneLacks)
{
    // Age is judged before tags: 1.9.7 without the Clash API is still reported as too old. From
    // 1.10.7 on the version passes and a missing tag is what refuses it.
    const struct {
        const char *version;
        QString tags;
        const char *refusal; // empty: accepted, checked and run
    } cases[] = {
        {"1.9.7", kAllTags, "ENGINE_TOO_OLD"},
        {"1.9.7", kNoClashApi, "ENGINE_TOO_OLD"},
        {"1.10.7", kAllTags, ""},
        {"1.10.7", kNoClashApi, "ENGINE_WITHOUT_CLASH_API"},
        {"1.11.15", kAllTags, ""},
        {"1.12.4", kAllTags, ""},
        {"1.12.4", kNoClashApi, "ENGINE_WITHOUT_CLASH_API"},
        {"1.13.0", kAllTags, ""},
        {"1.13.0", kNoClashApi, "ENGINE_WITHOUT_CLASH_API"},
        {"1.13.0", QString(), "ENGINE_WITHOUT_CLASH_API"}, // a plain `go install`: no Tags line at all
        {"1.14.0-alpha.3", kAllTags, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.tags.toStdString());
        useEngine(QString::fromLatin1(c.version), c.tags);
        EXPECT_EQ(call("getEngineVersion").toMap().value("version"), QString::fromLatin1(c.version));
        const auto checked = failure("checkConfig", content(config()));
        EXPECT_EQ(checked.first, QString::fromLatin1(c.refusal));
        const auto connected = failure("connect", connectArguments(config()));
        EXPECT_EQ(connected.first, QString::fromLatin1(c.refusal));
        if (*c.refusal) {
            EXPECT_EQ(checked.second, QString::fromLatin1(c.version)); // the version found, for the text
            EXPECT_EQ(host_->enginePid(), 0);
            continue;
        }
        // An accepted version has to run as well as pass the check. It is stopped again because
        // the next round replaces the host but keeps the same working folder.
        ASSERT_TRUE(waitForState(2));
        call("disconnect");
        ASSERT_TRUE(waitForState(0));
    }
}

TEST_P(ProcessEngineHostVersions, AnEngineThatNamesNoVersionIsRefused)
{
    const QString path = folder_.filePath("not-sing-box");
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'usage: something else'\n");
    script.close();
    // Without the execute bit the script could not be run at all, and the test would meet a
    // different failure from an answer that names no version.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    host_ = makeHost(path);
    initialize(*host_);
    // Asking for an unknown version is no error and gives an empty value; the refusal comes with
    // the calls that need the engine.
    EXPECT_EQ(call("getEngineVersion"), QVariant());
    EXPECT_EQ(failure("checkConfig", content(config())).first, "ENGINE_VERSION_UNKNOWN");
    EXPECT_EQ(failure("connect", connectArguments(config())).first, "ENGINE_VERSION_UNKNOWN");
}

TEST_P(ProcessEngineHostVersions, TheVersionIsReadAgainWhenTheBinaryChanges)
{
    const QString path = enginePlaying("1.9.7", kAllTags);
    host_ = makeHost(path);
    initialize(*host_);
    EXPECT_EQ(failure("checkConfig", content(config())).first, "ENGINE_TOO_OLD");
    // The user upgrades sing-box in place while the program runs.
    writeEngine(path, "1.12.4", kAllTags);
    // The same host is asked, without a new initialize. One that held on to its first reading
    // would still answer ENGINE_TOO_OLD.
    EXPECT_EQ(failure("checkConfig", content(config())).first, QString());
    ASSERT_TRUE(host_->engineVersion());
    EXPECT_EQ(host_->engineVersion()->text, "1.12.4");
}

// Since 1.11 a deprecated feature whose removal is the next release stops the
// engine: the user is told which feature, in the engine's own first line.
TEST_P(ProcessEngineHostVersions, ARefusedFeatureIsNamedByTheEnginesFirstLine)
{
    // Two additions are tried on both sides of their limit: a dns outbound passes on 1.11.15 and
    // is refused on 1.12.4, an address-only DNS server passes on 1.12.4 and is refused on 1.13.0.
    const struct {
        const char *version;
        QJsonObject add;
        const char *named; // empty: accepted
    } cases[] = {
        {"1.11.15", {{"outbounds", QJsonArray{QJsonObject{{"type", "dns"}, {"tag", "dns-out"}}}}}, ""},
        {"1.12.4",
         {{"outbounds", QJsonArray{QJsonObject{{"type", "dns"}, {"tag", "dns-out"}}}}},
         "legacy special outbounds is deprecated in sing-box 1.11.0 and will be removed in sing-box 1.13.0"},
        {"1.12.4", {{"dns", QJsonObject{{"servers", QJsonArray{QJsonObject{{"address", "1.1.1.1"}}}}}}}, ""},
        {"1.13.0",
         {{"dns", QJsonObject{{"servers", QJsonArray{QJsonObject{{"address", "1.1.1.1"}}}}}}},
         "legacy DNS servers is deprecated in sing-box 1.12.0 and will be removed in sing-box 1.14.0"},
        {"1.13.0",
         {{"dns", QJsonObject{{"servers", QJsonArray{QJsonObject{{"type", "udp"}, {"server", "1.1.1.1"}},
                                                     QJsonObject{{"type", "udp"}, {"server", "8.8.8.8"}}}}}}},
         "missing `route.default_domain_resolver`"},
        {"1.12.4", {{"route", QJsonObject{{"geoip", QJsonObject{}}}}}, "geoip database was removed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + QJsonDocument(c.add).toJson().toStdString());
        useEngine(QString::fromLatin1(c.version), kAllTags);
        QJsonObject document = QJsonDocument::fromJson(config()).object();
        for (auto it = c.add.begin(); it != c.add.end(); ++it) {
            // Extra outbounds are appended because the selector in config() still names a and b,
            // which replacing the list would remove. With dns-out the three become four. Other
            // keys are set whole.
            if (it.key() == QLatin1String("outbounds")) {
                QJsonArray outbounds = document["outbounds"].toArray();
                for (const QJsonValue &outbound : it.value().toArray())
                    outbounds.append(outbound);
                document["outbounds"] = outbounds;
            } else {
                document[it.key()] = it.value();
            }
        }
        const auto checked = failure("checkConfig", content(QJsonDocument(document).toJson()));
        if (!*c.named) {
            EXPECT_EQ(checked.first, QString());
            continue;
        }
        EXPECT_EQ(checked.first, "CHECK_CONFIG_FAILED");
        // The feature comes first; a removed one is named inside the decoder's line.
        EXPECT_TRUE(checked.second.startsWith(QString::fromLatin1(c.named)) ||
                    (checked.second.startsWith("decode config at") && checked.second.contains(c.named)))
            << checked.second.toStdString();
        EXPECT_FALSE(checked.second.contains(QChar(0x1b))); // --disable-color: no colour codes
    }
}

// 1.10 opens its control API before its inbounds: only its start line
// counts, so a start that fails after the settle is a failed start.
TEST_P(ProcessEngineHostVersions, OnTenOnlyTheStartLineCountsAndALaterFailureIsAFailedStart)
{
    useEngine("1.10.7", kAllTags);
    // The failure comes at 700 ms, well after the 300 ms settle set by makeHost, so a host that
    // went by the open API would have reported state 2 by then.
    call("connect", connectArguments(withTun(QJsonObject{{"start_delay_ms", 700}, {"tun_permitted", false}})));
    ASSERT_TRUE(waitUntil([&] { return host_->enginePid() == 0; }));
    ASSERT_TRUE(waitForState(0));
    test::processEvents();
    EXPECT_EQ(events_.states, (QVariantList{1, 0})); // never "started", though the API answered for 700 ms
    EXPECT_EQ(
        events_.alerts,
        QVariantList{"start service: start inbound/tun[tun-in]: configure tun interface: operation not permitted"});
}

TEST_P(ProcessEngineHostVersions, TheStartLineIsWrittenWhereverItCounts)
{
    const struct {
        const char *version;
        const char *level;
    } cases[] = {{"1.10.7", "warn"}, {"1.10.7", "error"}, {"1.12.4", "warn"}, {"1.13.0", "fatal"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.level);
        events_ = {};
        useEngine(QString::fromLatin1(c.version), kAllTags);
        call("connect", connectArguments(withLog(config(), QString::fromLatin1(c.level))));
        // On 1.10.7 state 2 depends on the start line, so with the level left at error this wait
        // would run out.
        ASSERT_TRUE(waitForState(2));
        QFile log(host_->engineLogPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // 1.10 needs the line, so the host raised the level; later ones start by their API.
        EXPECT_EQ(log.readAll().contains("sing-box started"), QByteArray(c.version) == "1.10.7");
        call("disconnect");
        ASSERT_TRUE(waitForState(0));
    }
}

TEST_P(ProcessEngineHostVersions, TunFailuresReachTheAlertInTheEnginesWords)
{
    for (const char *words : {"device or resource busy", "open /dev/net/tun: no such file or directory"}) {
        SCOPED_TRACE(words);
        // alerts.first() must belong to this round, so what the last one left is cleared before a
        // new host starts listening.
        events_ = {};
        useEngine("1.12.4", kAllTags);
        call("connect", connectArguments(withTun(QJsonObject{{"tun_failure", words}})));
        ASSERT_TRUE(waitForState(0));
        // The alert may arrive after the state has turned 0, so it gets a wait of its own.
        ASSERT_TRUE(waitUntil([&] { return !events_.alerts.isEmpty(); }));
        EXPECT_EQ(events_.alerts.first().toString(),
                  QStringLiteral("start service: start inbound/tun[tun-in]: configure tun interface: ") +
                      QLatin1String(words));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProcessEngineHostVersions, ::testing::Values("fake"),
                         [](const auto &) { return std::string("Fake"); });

} // namespace
} // namespace orlix::platform
