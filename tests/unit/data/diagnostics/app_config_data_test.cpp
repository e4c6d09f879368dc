/*
 * Checks how the app configuration is decoded from JSON, written back, mapped to RemoteAppConfig
 * and judged for expiry once cached. Decoding is strict about the time to live and about value
 * types, but lenient about unknown words and absent sections, and separate tests cover the two
 * sides. The expiry tests skip the decoder: they build a CachedAppConfig by hand and pass in fixed
 * times, so they do not depend on the clock.
 */
#include "data/mapper/app_config_data_mapper.h"
#include "data/model/app_config_data.h"
#include "shared/exceptions/error_categories.h"

#include <gtest/gtest.h>

#include <limits>

namespace orlix {
namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

TEST(AppConfigDataTest, TimeToLiveMustBeAnIntegerAboveZero)
{
    // The number has to be written as an integer: 3600.0 is refused although its value is whole,
    // because the parser keeps it as a floating-point number. 18446744073709551615 is 2^64 - 1, an
    // integer that fits an unsigned 64-bit value but not qint64. A missing key is refused like a
    // null one.
    const char *refused[] = {
        R"({"config_ttl_sec": 0})",      R"({"config_ttl_sec": -5})",
        R"({"config_ttl_sec": 3600.5})", R"({"config_ttl_sec": "3600"})",
        R"({"config_ttl_sec": null})",   R"({})",
        R"({"config_ttl_sec": 3600.0})", R"({"config_ttl_sec": true})",
        R"({"config_ttl_sec": 1e300})",  R"({"config_ttl_sec": 18446744073709551615})",
    };
    for (const char *text : refused) {
        // The failure line is reached only when nothing was thrown. Just FormatError is caught, so
        // an exception of an unrelated type escapes the loop and fails the test.
        try {
            AppConfigData::fromJson(parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const FormatError &error) {
            EXPECT_STREQ(error.what(), "Invalid app configuration") << text;
        }
    }
    EXPECT_EQ(AppConfigData::fromJson(parse(R"({"config_ttl_sec": 3600})")).configTtlSec, 3600);
    EXPECT_EQ(AppConfigData::fromJson(parse(R"({"config_ttl_sec": 10000000000000000})")).configTtlSec,
              10'000'000'000'000'000);
    // The largest qint64 is accepted unchanged: decoding sets no upper limit, and the cap of a
    // century comes later, in effectiveTtlSec().
    EXPECT_EQ(AppConfigData::fromJson(parse(R"({"config_ttl_sec": 9223372036854775807})")).configTtlSec,
              std::numeric_limits<qint64>::max());
}

TEST(AppConfigDataTest, SectionsTakeTheirDefaults)
{
    // Without a logs section logging stays off.
    const AppConfigData bare = AppConfigData::fromJson(parse(R"({"config_ttl_sec": 60})"));
    EXPECT_EQ(bare.update.status, AppUpdateStatus::none);
    EXPECT_FALSE(bare.logs.enabled);
    EXPECT_EQ(bare.logs.level, ClientLogLevel::error);
    EXPECT_EQ(bare.features, Json::object());
    EXPECT_FALSE(bare.logsOverrideUntil);

    // An empty logs section is not the same as none: its presence turns logging on, and the other
    // fields take their defaults.
    const AppConfigData emptyLogs = AppConfigData::fromJson(parse(R"({"config_ttl_sec": 60, "logs": {}})"));
    AppLogsData expected;
    expected.enabled = true;
    EXPECT_EQ(emptyLogs.logs, expected);
    // The defaults are also spelled out as numbers, because the comparison with a default
    // AppLogsData would still hold if a default were changed by mistake.
    EXPECT_EQ(emptyLogs.logs.batchMaxBytes, 262144);
    EXPECT_EQ(emptyLogs.logs.batchMaxEntries, 500);
    EXPECT_EQ(emptyLogs.logs.bufferMaxBytes, 5242880);
    EXPECT_EQ(emptyLogs.logs.flushIntervalSec, 300);
    EXPECT_EQ(emptyLogs.logs.flushThresholdEntries, 200);
    EXPECT_TRUE(emptyLogs.logs.httpBodiesOnError);

    // An explicit null counts as an absent section, so logging is off here, unlike with the empty
    // object.
    const AppConfigData nullLogs = AppConfigData::fromJson(parse(R"({"config_ttl_sec": 60, "logs": null})"));
    EXPECT_FALSE(nullLogs.logs.enabled);
}

TEST(AppConfigDataTest, LenientValuesAndTheirResults)
{
    struct Case {
        const char *text;
        // The rows look at fields of different types, so each brings its own check.
        std::function<bool(const AppConfigData &)> holds;
    };
    // An unknown word falls back: status "beta" gives none, level "trace" gives error, and the
    // logs section still counts as enabled. Fractions are cut, not rounded: 12.9 gives 12 and
    // 250.9 gives 250. Features that are not an object become an empty one, and a features object
    // keeps its key order, b before a. An override end that is not a readable date is dropped.
    const Case cases[] = {
        {R"({"config_ttl_sec":1,"update":{"status":"beta"}})",
         [](const AppConfigData &c) { return c.update.status == AppUpdateStatus::none; }},
        {R"({"config_ttl_sec":1,"update":{"status":"required"}})",
         [](const AppConfigData &c) { return c.update.status == AppUpdateStatus::requiredUpdate; }},
        {R"({"config_ttl_sec":1,"update":{"latest_build":12.9}})",
         [](const AppConfigData &c) { return c.update.latestBuild == 12; }},
        {R"({"config_ttl_sec":1,"logs":{"level":"trace"}})",
         [](const AppConfigData &c) { return c.logs.level == ClientLogLevel::error && c.logs.enabled; }},
        {R"({"config_ttl_sec":1,"logs":{"level":"warn","enabled":false}})",
         [](const AppConfigData &c) { return c.logs.level == ClientLogLevel::warn && !c.logs.enabled; }},
        {R"({"config_ttl_sec":1,"logs":{"batch_max_entries":250.9}})",
         [](const AppConfigData &c) { return c.logs.batchMaxEntries == 250; }},
        {R"({"config_ttl_sec":1,"features":[1,2]})",
         [](const AppConfigData &c) { return c.features == Json::object(); }},
        {R"({"config_ttl_sec":1,"features":{"b":1,"a":{"x":[true]}}})",
         [](const AppConfigData &c) { return jsonText(c.features) == R"({"b":1,"a":{"x":[true]}})"; }},
        {R"({"config_ttl_sec":1,"logs_override_until":"soon"})",
         [](const AppConfigData &c) { return !c.logsOverrideUntil; }},
        {R"({"config_ttl_sec":1,"logs_override_until":5})",
         [](const AppConfigData &c) { return !c.logsOverrideUntil; }},
        {R"({"config_ttl_sec":1,"logs_override_until":"2026-12-17T10:00:00Z"})",
         [](const AppConfigData &c) {
             return c.logsOverrideUntil == QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);
         }},
        {R"({"config_ttl_sec":1,"links":{"sign_up":"https://x.invalid/s"}})",
         [](const AppConfigData &c) { return c.links.signUp == QStringLiteral("https://x.invalid/s"); }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds(AppConfigData::fromJson(parse(c.text)))) << c.text;
}

TEST(AppConfigDataTest, ValuesOfTheWrongTypeFailTheWholeDecode)
{
    // The type matters here, not the value: an unknown status word is tolerated above, but a
    // status of 5 refuses the whole configuration, even though the update section may be left out.
    // 1e30 is a number, yet too large for an integer field, so it fails where 12.9 would be cut.
    const char *refused[] = {
        R"([])",
        R"({"config_ttl_sec":1,"update":"none"})",
        R"({"config_ttl_sec":1,"update":{"status":5}})",
        R"({"config_ttl_sec":1,"update":{"latest_build":"12"}})",
        R"({"config_ttl_sec":1,"update":{"min_build":1e30}})",
        R"({"config_ttl_sec":1,"logs":[]})",
        R"({"config_ttl_sec":1,"logs":{"enabled":"yes"}})",
        R"({"config_ttl_sec":1,"logs":{"level":1}})",
        R"({"config_ttl_sec":1,"logs":{"buffer_max_bytes":"5"}})",
        R"({"config_ttl_sec":1,"links":{"site":1}})",
        R"({"config_ttl_sec":1,"links":true})",
    };
    // The exception's type is left open here, unlike in the time to live test, which expects
    // FormatError.
    for (const char *text : refused)
        EXPECT_ANY_THROW(AppConfigData::fromJson(parse(text))) << text;
}

TEST(AppConfigDataTest, WriterPutsEveryKeyAndReadsBackTheSame)
{
    // The two raw strings are adjacent literals, which the compiler joins into one JSON text.
    const AppConfigData read = AppConfigData::fromJson(parse(
        R"({"config_ttl_sec":3600,"update":{"status":"optional","min_build":7},"logs":{"level":"debug"},)"
        R"("links":{"plans":"https://p.invalid/"},"features":{"f":1},"logs_override_until":"2026-12-17T10:00:00.250Z"})"));
    const Json written = read.toJson();
    // Comparing text pins the key order as well as the values. Fields absent from the input are
    // written too, as null or as their default: batch_max_bytes was not given and appears as
    // 262144. The 250 milliseconds of the override end must survive.
    EXPECT_EQ(jsonText(written),
              R"({"update":{"status":"optional","changelog":null,"latest_build":null,"latest_version":null,)"
              R"("min_build":7,"min_version":null,"store_url":null},"logs":{"enabled":true,"level":"debug",)"
              R"("batch_max_bytes":262144,"batch_max_entries":500,"buffer_max_bytes":5242880,"flush_interval_sec":300,)"
              R"("flush_threshold_entries":200,"http_bodies_on_error":true},"links":{"cabinet":null,)"
              R"("plans":"https://p.invalid/","sign_up":null,"sign_in":null,"forgot_password":null,"terms":null,)"
              R"("privacy":null,"rules":null,"site":null},"features":{"f":1},"config_ttl_sec":3600,)"
              R"("logs_override_until":"2026-12-17T10:00:00.250Z"})");
    // The nulls just written must read back as absent values, or the round trip would not be
    // equal.
    EXPECT_EQ(AppConfigData::fromJson(written), read);

    const RemoteAppConfig model = AppConfigDataMapper::toModel(read);
    EXPECT_EQ(model.ttl, 3600);
    EXPECT_EQ(model.update.status, AppUpdateStatus::optional);
    EXPECT_EQ(model.links.plans, QStringLiteral("https://p.invalid/"));
    // Only the start of the text is compared, so later fields can change without breaking this
    // test.
    EXPECT_TRUE(model.toString().startsWith(QStringLiteral("RemoteAppConfig(update: AppUpdateConfig(")));
}

TEST(CachedAppConfigTest, ExpiryRules)
{
    const QDateTime fetched = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    CachedAppConfig cached{RemoteAppConfig{}, fetched};
    cached.config.ttl = 3600;
    // The end itself already counts as expired: with 3600 seconds to live the copy holds at 3599
    // and has ended at 3600.
    EXPECT_FALSE(cached.isExpired(fetched));
    EXPECT_FALSE(cached.isExpired(fetched.addSecs(3599)));
    EXPECT_TRUE(cached.isExpired(fetched.addSecs(3600)));
    EXPECT_TRUE(cached.isExpired(fetched.addMSecs(-1))); // the clock was set back
    // The earlier of the two ends wins: the override runs out after 100 seconds, long before the
    // 3600 of the time to live, and so it also sets validUntil().
    cached.config.logsOverrideUntil = fetched.addSecs(100);
    EXPECT_FALSE(cached.isExpired(fetched.addSecs(99)));
    EXPECT_TRUE(cached.isExpired(fetched.addSecs(100)));
    EXPECT_EQ(cached.validUntil(), fetched.addSecs(100));
}

// Whatever time to live the backend sends, the configuration ends on a real
// date: one below a minute counts as a minute, one beyond a century as a
// century (it outlasts the run; as milliseconds it would overflow a date).
TEST(CachedAppConfigTest, TimeToLiveTable)
{
    const QDateTime fetched = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // Taken from the class, so the table follows a change of the limit.
    constexpr qint64 kCentury = CachedAppConfig::kMaxTtlSec;
    struct Case {
        qint64 ttl;
        qint64 counted;
    };
    // 10'000'000'000'000'000 seconds is 10^19 milliseconds, above the qint64 maximum of about 9.22
    // * 10^18. A tenth of that still fits as milliseconds but is far beyond a century, so it is
    // capped as well. Zero and -1 are raised to 60 like 1, not treated as already expired.
    const Case cases[] = {
        {0, 60},
        {1, 60},
        {3600, 3600},
        {1'000'000'000'000'000, kCentury},
        {10'000'000'000'000'000, kCentury},
        {std::numeric_limits<qint64>::max(), kCentury},
        {-1, 60},
    };
    for (const Case &c : cases) {
        // Adds the row's time to live to failure messages, since the checks below look alike for
        // each row.
        SCOPED_TRACE(c.ttl);
        CachedAppConfig cached{RemoteAppConfig{}, fetched};
        cached.config.ttl = c.ttl;
        EXPECT_EQ(cached.effectiveTtlSec(), c.counted);
        // Stops the test at an invalid date, before the comparisons below could give misleading
        // results.
        ASSERT_TRUE(cached.validUntil().isValid());
        EXPECT_EQ(cached.validUntil(), fetched.addSecs(c.counted));
        // The shortest counted time is 60 seconds, so at 59 no row has expired, not even the one
        // with -1.
        EXPECT_FALSE(cached.isExpired(fetched.addSecs(59)));
        // At 3600 seconds the rows counted as 60 or 3600 have ended, while those capped at a
        // century have not.
        EXPECT_EQ(cached.isExpired(fetched.addSecs(3600)), c.counted <= 3600);
        // Fifty years lies between the longest ordinary row and the cap, so only the capped rows
        // still hold.
        EXPECT_EQ(cached.isExpired(fetched.addYears(50)), c.counted < kCentury);
        EXPECT_TRUE(cached.isExpired(fetched.addSecs(c.counted)));
    }
}

} // namespace
} // namespace orlix
