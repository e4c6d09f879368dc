// The VPN settings kept on this device: defaults, the stored servers' round
// trip and what a damaged stored server reads as.
#include "data/preference/app_preferences.h"
#include "data/repositories/user_repository_impl.h"
#include "domain/use_cases/settings/settings_use_cases.h"
#include "support/fake_keychain.h"
#include "support/run_sync.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orlix {
namespace {

using test::runSync;

// A server with an id below zero and little more than its names set. It shows that the round trip
// keeps a negative id, non-Latin text and fields left at their defaults.
ServerModel automaticServer()
{
    ServerModel server;
    server.id = -1;
    server.country.names = {{QStringLiteral("EN"), QStringLiteral("Fastest")},
                            {QStringLiteral("RU"), QStringLiteral("Быстрейший")}};
    return server;
}

// The counterpart with values in many more fields, nested country included, so that one dropped
// while writing or reading makes the comparison with the original fail.
ServerModel germanServer()
{
    ServerModel server;
    server.id = 42;
    server.ip = QStringLiteral("198.51.100.4");
    server.isPrivate = true;
    server.activeClients = 7;
    server.flagPathIcon = QStringLiteral("DE");
    server.country.id = 1;
    server.country.names = {{QStringLiteral("EN"), QStringLiteral("Germany")},
                            {QStringLiteral("RU"), QStringLiteral("Германия")}};
    server.country.isoName = QStringLiteral("DE");
    server.country.withVpn = true;
    return server;
}

// Fixture that builds the chain from file to store to preferences to repository by hand. The tests
// keep a pointer to every stage, so they can write through one and look at the result in another.
class UserRepositoryImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = KeyValueStore::load(dir.filePath(QStringLiteral("prefs.json")));
        preferences = std::make_shared<AppPreferences>(store, std::make_shared<test::FakeKeychain>());
        // The first argument is null, so tests here may call only repository members that work on
        // the preferences alone.
        repository = std::make_shared<UserRepositoryImpl>(nullptr, preferences);
    }

    // Writes raw text under the key the repository reads, going round its encoder, which is how
    // text it would not write itself gets into the store.
    void storeServerText(const QString &text)
    {
        // A fatal failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(store->setString(settingsPrefKeyName(SettingsPrefKey::lastSelectedServer), text));
    }

    // First member, so it is destroyed last and the file's directory is still there while the
    // store is released.
    QTemporaryDir dir;
    std::shared_ptr<KeyValueStore> store;
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<UserRepositoryImpl> repository;
};

TEST_F(UserRepositoryImplTest, FreshInstallationReadsTheDefaults)
{
    EXPECT_FALSE(FetchKillSwitchUseCase(repository).execute());
    EXPECT_FALSE(FetchAutoConnectUseCase(repository).execute());
    EXPECT_FALSE(FetchLastSelectedUseCase(repository).execute());
    // The one flag that is on by default, so a wipe or a missing key has to read as true here and
    // as false for the others.
    EXPECT_TRUE(FetchRecommendedUseCase(repository).execute());
    EXPECT_EQ(FetchLastSelectedServerUseCase(repository).execute(), std::nullopt);
    EXPECT_EQ(FetchLastConnectedServerUseCase(repository).execute(), std::nullopt);
}

TEST_F(UserRepositoryImplTest, FlagsAreKeptUnderTheirOwnKeys)
{
    EXPECT_TRUE(runSync(SaveKillSwitchUseCase(repository).execute(true)));
    EXPECT_TRUE(runSync(SaveRecommendedUseCase(repository).execute(false)));
    EXPECT_TRUE(repository->getKillSwitch());
    EXPECT_FALSE(repository->getAutoConnect());
    EXPECT_FALSE(repository->getRecommended());
    // The keys are spelled out rather than taken from settingsPrefKeyName, so a renamed key fails
    // here. Values saved under the old name would no longer be found after such a change.
    EXPECT_EQ(store->getBool(QStringLiteral("isKillSwitch")), true);
    EXPECT_EQ(store->getBool(QStringLiteral("isRecommended")), false);
}

TEST_F(UserRepositoryImplTest, StoredServersReadBackEqual)
{
    // Two different servers go under the two keys, so a mix-up of selected and connected would
    // show in the comparisons below.
    EXPECT_TRUE(runSync(SaveLastSelectedServerUseCase(repository).execute(automaticServer())));
    EXPECT_TRUE(runSync(SaveLastConnectedServerUseCase(repository).execute(germanServer())));
    EXPECT_EQ(FetchLastSelectedServerUseCase(repository).execute(), automaticServer());
    EXPECT_EQ(FetchLastConnectedServerUseCase(repository).execute(), germanServer());
    // Also after the store is loaded again from its file.
    UserRepositoryImpl reloaded(nullptr, std::make_shared<AppPreferences>(KeyValueStore::load(store->filePath()),
                                                                          std::make_shared<test::FakeKeychain>()));
    EXPECT_EQ(reloaded.getLastConnectedServer(), germanServer());
    const QString text = store->getString(QStringLiteral("lastConnectedServer")).value_or(QString());
    // Pins the stored form itself: compact, with the id first and an unset text field written as
    // an empty string rather than left out.
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"id":42,"created":"")"))) << text.toStdString();
    // The member isPrivate is stored under the shorter key "private".
    EXPECT_TRUE(text.contains(QStringLiteral(R"("private":true)"))) << text.toStdString();
}

// One stored text and the name its test gets. The name becomes part of the test's name, so it may
// hold only letters and digits and must be unique in the list.
struct StoredText {
    const char *name;
    const char *text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case is not printed by its name.
void PrintTo(const StoredText &c, std::ostream *out)
{
    *out << c.name;
}

class DamagedServerTest : public UserRepositoryImplTest, public ::testing::WithParamInterface<StoredText> {};

TEST_P(DamagedServerTest, ReadsAsNoServerAndStaysStored)
{
    const QString text = QString::fromUtf8(GetParam().text);
    storeServerText(text);
    EXPECT_EQ(repository->getLastSelectedServer(), std::nullopt);
    // Reading must not repair, replace or remove what it can't understand: the same text is still
    // there afterwards.
    EXPECT_EQ(store->getString(QStringLiteral("lastSelectedServer")), text);
}

// The cases range from text that does not parse, such as an object cut off after its id, to valid
// JSON of the wrong shape. A number as a country name fails the whole server and not just that
// name, "4" is not converted to 4, and 1e300 is a valid JSON number that no integer id can hold.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedServerTest,
                         ::testing::Values(StoredText{"Empty", ""}, StoredText{"JsonNull", "null"},
                                           StoredText{"JsonList", "[]"}, StoredText{"NotJson", "not json"},
                                           StoredText{"Truncated", R"({"id":4)"},
                                           StoredText{"NameNotAText", R"({"country":{"names":{"EN":1}}})"},
                                           StoredText{"IdAsText", R"({"id":"4"})"},
                                           StoredText{"IdOutOfRange", R"({"id":1e300})"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserRepositoryImplTest, StoredServerWithoutCountryHasTheDefaultCountry)
{
    // A country left out and a country that is null must read alike, while a damaged one, as in
    // the cases above, gives no server at all.
    for (const char *text : {R"({"id":5})", R"({"id":5,"country":null})"}) {
        storeServerText(QString::fromUtf8(text));
        const std::optional<ServerModel> server = repository->getLastSelectedServer();
        // The text is added to the message because both rounds of the loop fail on the same line.
        ASSERT_TRUE(server) << text;
        EXPECT_EQ(server->id, 5);
        EXPECT_EQ(server->country, ServerCountryModel{});
    }
}

TEST_F(UserRepositoryImplTest, SignOutWipeBringsBackTheDefaults)
{
    ASSERT_TRUE(runSync(repository->saveKillSwitch(true)));
    ASSERT_TRUE(runSync(repository->saveAutoConnect(true)));
    ASSERT_TRUE(runSync(repository->saveLastSelected(true)));
    // Saved as false since the default is true; had true been saved, the check after the wipe
    // would pass even if nothing was removed.
    ASSERT_TRUE(runSync(repository->saveRecommended(false)));
    ASSERT_TRUE(runSync(repository->saveLastSelectedServer(germanServer())));
    ASSERT_TRUE(runSync(repository->saveLastConnectedServer(germanServer())));
    // The wipe goes to the preferences directly, so the repository passes only if it reads from
    // them again and keeps no copy of its own.
    runSync(preferences->clearCurrentUserData());
    EXPECT_FALSE(repository->getKillSwitch());
    EXPECT_FALSE(repository->getAutoConnect());
    EXPECT_FALSE(repository->getLastSelected());
    EXPECT_TRUE(repository->getRecommended());
    EXPECT_EQ(repository->getLastSelectedServer(), std::nullopt);
    EXPECT_EQ(repository->getLastConnectedServer(), std::nullopt);
}

} // namespace
} // namespace orlix
