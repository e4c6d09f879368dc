/*
 * Checks how the VPN settings service loads, changes and stores its values, using real preferences
 * in a temporary folder and a fake keychain. The service holds defaults until fetch has read a key
 * from storage, so fetching comes before the checks on loaded values. Saving finishes in the event
 * loop, which is why processEvents runs before the repository is read back.
 */
#include "app/services/vpn_settings/vpn_settings_service.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/user_repository_impl.h"
#include "support/fake_keychain.h"
#include "support/run_sync.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orlix {
namespace {

using test::processEvents;
using test::runSync;

// Builds preferences, repository and service anew for each test, over a file in a folder of its
// own, so nothing stored carries over.
class VpnSettingsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath("prefs.json")),
                                                       std::make_shared<test::FakeKeychain>());
        // The settings need only the preferences of the user repository.
        repository = std::make_shared<UserRepositoryImpl>(nullptr, preferences);
        // The service works on the same repository the tests hold, so a test can compare the value
        // the service publishes with the one that was stored.
        settings = std::make_unique<VpnSettingsService>(VpnSettingsUseCases::over(repository));
    }
    // Goes through the shared list of keys, so a setting missing from that list would keep its
    // default here.
    void fetchAll()
    {
        for (SettingsPrefKey key : kAllSettingsPrefKeys)
            settings->fetch(key);
    }
    // The id is enough to tell the servers in these tests apart; the other fields keep their
    // defaults.
    static ServerModel server(qint64 id)
    {
        ServerModel model;
        model.id = id;
        return model;
    }

    // Declared first and therefore destroyed last, so the folder outlives the preferences that
    // store in it.
    QTemporaryDir dir;
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<UserRepositoryImpl> repository;
    std::unique_ptr<VpnSettingsService> settings;
};

TEST_F(VpnSettingsServiceTest, AFreshInstallationRecommendsAServer)
{
    EXPECT_FALSE(settings->isRecommended().value()); // until loaded
    fetchAll();
    // Runs after the load, because it judges the pair of flags that the load brings in.
    runSync(settings->normalizeServerSelectionStrategy());
    EXPECT_TRUE(settings->isRecommended().value());
    EXPECT_FALSE(settings->isLastSelected().value());
    EXPECT_FALSE(settings->isKillSwitch().value());
    EXPECT_FALSE(settings->isAutoconnect().value());
    EXPECT_EQ(settings->lastSelectedServer().value(), ServerModel{});
    EXPECT_EQ(settings->lastConnectedServer().value(), ServerModel{});
}

// With both flags false no strategy would be in force. The correction must reach storage as well
// as the service, or the next start would meet the same pair again.
TEST_F(VpnSettingsServiceTest, TwoFalseStrategyFlagsBecomeLastSelectedMode)
{
    runSync(repository->saveRecommended(false));
    runSync(repository->saveLastSelected(false));
    fetchAll();
    runSync(settings->normalizeServerSelectionStrategy());
    EXPECT_FALSE(settings->isRecommended().value());
    EXPECT_TRUE(settings->isLastSelected().value());
    EXPECT_FALSE(repository->getRecommended());
    EXPECT_TRUE(repository->getLastSelected());
}

TEST_F(VpnSettingsServiceTest, SavingAFlagTwiceEndsWhereItStarted)
{
    fetchAll();
    // Without a value, save flips the flag: false becomes true, and the second call makes it false
    // again. The new value can be read at once, before the event loop has run.
    settings->save(std::nullopt, SettingsPrefKey::isKillSwitch);
    EXPECT_TRUE(settings->isKillSwitch().value());
    settings->save(std::nullopt, SettingsPrefKey::isKillSwitch);
    processEvents();
    EXPECT_FALSE(settings->isKillSwitch().value());
    EXPECT_FALSE(repository->getKillSwitch());
}

TEST_F(VpnSettingsServiceTest, ChoosingAServerSelectsItAndStoresItForLater)
{
    fetchAll();
    settings->save(server(12), SettingsPrefKey::lastSelectedServer);
    processEvents();
    // A choice reaches selectedServer directly, while lastSelectedServer changes with the next
    // fetch.
    EXPECT_EQ(settings->selectedServer().value().id, 12);
    EXPECT_EQ(settings->lastSelectedServer().value().id, 0); // until the next load
    EXPECT_EQ(repository->getLastSelectedServer()->id, 12);
    settings->fetch(SettingsPrefKey::lastSelectedServer);
    EXPECT_EQ(settings->lastSelectedServer().value().id, 12);
}

TEST_F(VpnSettingsServiceTest, AnUnreadableStoredServerIsTheEmptyOne)
{
    // Goes past the repository to put text into storage that is no JSON. The fetch must then yield
    // the empty server and not throw.
    runSync(preferences->saveSettingsString(SettingsPrefKey::lastConnectedServer, "{not json"));
    settings->fetch(SettingsPrefKey::lastConnectedServer);
    EXPECT_EQ(settings->lastConnectedServer().value().id, 0);
}

TEST_F(VpnSettingsServiceTest, TheLastConnectedServerIsStoredOnceWhileItStaysTheSame)
{
    fetchAll();
    settings->saveLastConnected(server(5));
    processEvents();
    EXPECT_EQ(repository->getLastConnectedServer()->id, 5);
    // Overwrites the entry behind the service's back as a probe. A second write of server 5 would
    // bring it back; that it stays absent shows that the service compared the server with the one
    // it already had. Server 6 differs and is stored.
    runSync(preferences->saveSettingsString(SettingsPrefKey::lastConnectedServer, ""));
    settings->saveLastConnected(server(5)); // a traffic tick: nothing new to store
    processEvents();
    EXPECT_EQ(repository->getLastConnectedServer(), std::nullopt);
    settings->saveLastConnected(server(6));
    processEvents();
    EXPECT_EQ(settings->lastConnectedServer().value().id, 6);
    EXPECT_EQ(repository->getLastConnectedServer()->id, 6);
}

} // namespace
} // namespace orlix
