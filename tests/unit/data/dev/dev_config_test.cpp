/*
 * Checks how DevConfig picks the backend address from the flavour, the override and port kept in
 * AppPreferences, and an address given at launch, and how it keeps the log switch. Each test gets
 * a fresh preferences file and a fake keychain, and writes through store() or through DevConfig's
 * own methods. These calls are asynchronous, so runSync brings each to its result before the test
 * reads back.
 */
#include "data/dev/dev_config.h"
#include "data/preference/app_preferences.h"
#include "shared/config/flavor.h"
#include "shared/log/log.h"
#include "support/fake_keychain.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orlix {
namespace {

class DevConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without its folder.
        ASSERT_TRUE(dir_.isValid());
        // The log switch is shared by the whole process; without a reset here and in TearDown one
        // test's setting would reach the next.
        Log::resetForTesting();
        preferences_ = std::make_shared<AppPreferences>(KeyValueStore::load(dir_.filePath("prefs.json")),
                                                        std::make_shared<test::FakeKeychain>());
    }
    void TearDown() override { Log::resetForTesting(); }

    // Each call gives a new DevConfig over the same preferences, so values stored through one
    // object are there for the next.
    DevConfig make(Flavor flavor = Flavor::production) { return DevConfig(preferences_, flavor); }
    // Writes both keys each time, so a table row inherits neither address nor port from the row
    // before it.
    void store(const QString &url, const QString &port)
    {
        ASSERT_TRUE(test::runSync(preferences_->saveSpParam(PrefKeys::devOverrideUrl, url)));
        ASSERT_TRUE(test::runSync(preferences_->saveSpParam(PrefKeys::devOverridePort, port)));
    }

    // Declared before preferences_ and so destroyed after it: the folder outlives the fixture's
    // hold on the store inside it.
    QTemporaryDir dir_;
    std::shared_ptr<AppPreferences> preferences_;
};

TEST_F(DevConfigTest, WithoutOverrideTheFlavourDecidesTheBase)
{
    EXPECT_EQ(make(Flavor::production).effectiveBaseUrl(), ApiBases::production());
    EXPECT_TRUE(make(Flavor::production).isUsingProdServer());
    EXPECT_EQ(make(Flavor::develop).effectiveBaseUrl(), ApiBases::development());
    EXPECT_FALSE(make(Flavor::develop).isUsingProdServer());
}

TEST_F(DevConfigTest, EffectiveBaseUrlCombinesOverrideAndPort)
{
    struct Case {
        const char *url;
        const char *port;
        const char *expected;
    };
    // A usable port replaces the one in the address: 18080 with an override of 8080 gives 8080. A
    // port that is the scheme's default, 443 for https or 80 for http, is left out of the result.
    // 70000 lies above the highest port, 65535, and -1 below zero, so both are ignored and the
    // address keeps its 9000.
    const Case cases[] = {
        {"https://h.example/api", "8443", "https://h.example:8443/api"},
        // Not a number: the address's own port, which for https is the default and is not written.
        {"https://h.example/api", "abc", "https://h.example/api"},
        {"https://h.example:9000/api", "abc", "https://h.example:9000/api"},
        // No port override: the address exactly as stored, odd spelling included.
        {"https://H.example:9000/api/", "", "https://H.example:9000/api/"},
        {"https://h.example/api", "443", "https://h.example/api"},
        {"http://h.example/api", "80", "http://h.example/api"},
        {"http://127.0.0.1:18080/api", "8080", "http://127.0.0.1:8080/api"},
        {"https://h.example:9000/api", "70000", "https://h.example:9000/api"},
        {"https://h.example:9000/api", "-1", "https://h.example:9000/api"},
        // Unparsable: given back as stored.
        {"http://[::1/api", "8443", "http://[::1/api"},
    };
    for (const auto &c : cases) {
        store(QString::fromUtf8(c.url), QString::fromUtf8(c.port));
        EXPECT_EQ(make().effectiveBaseUrl(), QString::fromUtf8(c.expected)) << c.url << " + " << c.port;
    }
}

// The command line's backend is for the run it was given to: it wins over
// the stored override and leaves it stored as it was.
TEST_F(DevConfigTest, ALaunchBaseStandsInForTheStoredOverrideWithoutReplacingIt)
{
    store(QStringLiteral("https://stored.example/api"), QString());
    const DevConfig launched(preferences_, Flavor::production, QStringLiteral("http://127.0.0.1:18080/api"));
    EXPECT_EQ(launched.baseUrlOverride(), QStringLiteral("http://127.0.0.1:18080/api"));
    EXPECT_EQ(launched.effectiveBaseUrl(), QStringLiteral("http://127.0.0.1:18080/api"));
    // The flavour is production here, yet the launch address decides the answer.
    EXPECT_FALSE(launched.isUsingProdServer());
    // A config made without a launch address still finds the stored one, which shows that the
    // launch address was not written to the preferences.
    EXPECT_EQ(make().effectiveBaseUrl(), QStringLiteral("https://stored.example/api"));
}

TEST_F(DevConfigTest, ProdServerIsJudgedByHost)
{
    // Taking the host from ApiBases keeps the test valid when the production address changes.
    const QString prodHost = QUrl(ApiBases::production()).host();
    // Port and path both differ from a plain production address; the matching host alone makes the
    // answer true.
    store(QStringLiteral("https://%1:8443/other").arg(prodHost), QString());
    EXPECT_TRUE(make().isUsingProdServer());
    store(QStringLiteral("https://elsewhere.example/api"), QString());
    EXPECT_FALSE(make().isUsingProdServer());
    // An address that cannot be parsed has no host to match, and the production flavour does not
    // step in for it.
    store(QStringLiteral("http://[::1/api"), QString());
    EXPECT_FALSE(make().isUsingProdServer());
}

TEST_F(DevConfigTest, SwitchToOppositeServerTogglesAndClearsThePort)
{
    DevConfig config = make();
    // Only a port is stored, so the flavour makes production the starting point. The first switch
    // stores the development base and drops 8443, the second stores production. A port left behind
    // would follow the user to the other server and show up in the last comparison.
    store(QString(), QStringLiteral("8443"));
    EXPECT_EQ(test::runSync(config.switchToOppositeServer()), ApiBases::development());
    EXPECT_EQ(config.baseUrlOverride(), ApiBases::development());
    EXPECT_EQ(config.portOverride(), QString());
    EXPECT_EQ(test::runSync(config.switchToOppositeServer()), ApiBases::production());
    EXPECT_EQ(config.effectiveBaseUrl(), ApiBases::production());
}

TEST_F(DevConfigTest, AnEmptyOverrideTurnsItOff)
{
    DevConfig config = make();
    test::runSync(config.setBaseUrl(QStringLiteral("https://h.example/api")));
    EXPECT_EQ(config.effectiveBaseUrl(), QStringLiteral("https://h.example/api"));
    // An empty address counts as no override, so the flavour decides again; make() uses production
    // by default.
    test::runSync(config.setBaseUrl(QString()));
    EXPECT_EQ(config.baseUrlOverride(), QString());
    EXPECT_EQ(config.effectiveBaseUrl(), ApiBases::production());
}

TEST_F(DevConfigTest, LogSwitchIsStoredAndApplied)
{
    DevConfig config = make();
    test::runSync(config.init());
    // Nothing is stored yet, so init() leaves the log off.
    EXPECT_FALSE(Log::enabled());
    test::runSync(config.setLogsEnabled(true));
    EXPECT_TRUE(Log::enabled());
    EXPECT_TRUE(preferences_->getBoolParam());

    // Switching the log off by hand imitates a new process. The preferences are then loaded again
    // from prefs.json, so the log can only come back on if the setting reached the file and init()
    // applies it.
    Log::setEnabled(false);
    // A later launch applies what was stored.
    DevConfig relaunched(std::make_shared<AppPreferences>(KeyValueStore::load(dir_.filePath("prefs.json")),
                                                          std::make_shared<test::FakeKeychain>()),
                         Flavor::production);
    test::runSync(relaunched.init());
    EXPECT_TRUE(Log::enabled());
}

} // namespace
} // namespace orlix
