/*
 * Drives a VpnStore over a facade with a recording backend and checks how the two share state: the
 * server strategy, a raised auto-connect request, the connection status, the settings and the
 * traffic bar. The strategy is written with store() before makeFacade(), and the facade has to
 * exist before makeStore(). A request travels as a flag on the facade: a live store lowers the
 * flag as it takes the request, and the connection then comes up while the test drives events. One
 * test needs none of this and calls autoConnectedCountryOf directly on hand-made server lists.
 */
#include "app/stores/auto_connected_country.h"
#include "unit/app/stores/vpn_store_harness.h"

namespace orlix::test {
namespace {

class VpnStoreStateTest : public VpnStoreHarness {};

TEST_F(VpnStoreStateTest, AStoreMadeWhileLoadingTakesTheRecommendationOnceLoaded)
{
    // The first argument is the recommended strategy. The store is made before initDataMainFlow()
    // has run, so it starts with the override off and no servers, and has to pick up both when
    // loading ends.
    store(true, false);
    makeFacade();
    makeStore();
    EXPECT_TRUE(vpnStore->isLoadingInitVPN());
    EXPECT_FALSE(vpnStore->autoServerOverride().value());
    EXPECT_TRUE(vpnStore->freeVPNServers().value().isEmpty());

    runSync(facade->initDataMainFlow());
    EXPECT_FALSE(vpnStore->isLoadingInitVPN());
    EXPECT_TRUE(vpnStore->isRecommended());
    EXPECT_TRUE(vpnStore->autoServerOverride().value());
    EXPECT_TRUE(vpnStore->isAutoServerSelected());
    EXPECT_EQ(vpnStore->freeVPNServers().value(), facade->freeServers().value());
    EXPECT_EQ(vpnStore->filteredFreeServers().value(), facade->freeServers().value());
    EXPECT_EQ(vpnStore->selectedVPNServer().value(), autoServer());

    // Later changes of the strategy reach the override only through the
    // store's own actions.
    runSync(vpnStore->setServerSelectionStrategy(false));
    EXPECT_FALSE(vpnStore->isRecommended());
    EXPECT_TRUE(vpnStore->isLastSelected());
    EXPECT_TRUE(vpnStore->autoServerOverride().value());
    // A second load must not copy the strategy again: it is now the chosen server, and copying it
    // would turn the override off.
    runSync(facade->initDataMainFlow());
    EXPECT_TRUE(vpnStore->autoServerOverride().value());
}

TEST_F(VpnStoreStateTest, ARequestRaisedBeforeTheStoreIsTakenAtOnceAndOnlyOnce)
{
    for (const bool recommended : {true, false}) {
        SCOPED_TRACE(recommended ? "recommended" : "chosen server");
        // The store goes before the facade it was built on. The recorded calls are emptied so that
        // the count of "start" below covers this pass alone.
        vpnStore.reset();
        facade.reset();
        backend->calls.clear();
        store(recommended, false);
        makeFacade();
        runSync(facade->initDataMainFlow());
        // No store exists yet, so the flag stays up on the facade. The next store has to find it
        // while being made, not through a change it is told of later.
        facade->setAutoConnectRequested(true);
        makeStore();
        EXPECT_FALSE(facade->autoConnectRequested().value());
        EXPECT_EQ(vpnStore->autoServerOverride().value(), recommended);
        driveUntil([this] { return facade->vpnStatus() == VPNStatus::connected; });
        EXPECT_EQ(facade->vpnStatus(), VPNStatus::connected);
        EXPECT_EQ(backend->count(QStringLiteral("start")), 1);
        // The first number is the automatic flag: 1 with zero ids in the recommended pass, 0 with
        // ids 1 and 101 for the chosen server.
        EXPECT_TRUE(
            backend->calls.contains(recommended ? QStringLiteral("start 1 0 0") : QStringLiteral("start 0 1 101")))
            << backend->calls.join(u',').toStdString();
        // Takes the connection down before the next pass drops this facade. A failed ASSERT ends
        // the test here, so no pass begins with a disconnect still running.
        const Pending<bool> down(facade->disconnectRequest());
        drive(down);
        ASSERT_TRUE(down.done());
    }
}

TEST_F(VpnStoreStateTest, AStoreOfAnEarlierShellNeverActsAgain)
{
    loadAndMakeStore(true);
    // The facade outlives the first store, so whatever that store had left attached to it would
    // answer the request too, and the count of "start" would be 2.
    vpnStore.reset();
    makeStore();
    facade->setAutoConnectRequested(true);
    EXPECT_FALSE(facade->autoConnectRequested().value());
    driveUntil([this] { return facade->vpnStatus() == VPNStatus::connected; });
    EXPECT_EQ(backend->count(QStringLiteral("start")), 1) << backend->calls.join(u',').toStdString();
}

TEST_F(VpnStoreStateTest, TwoLiveStoresTakeOneRequestOnce)
{
    loadAndMakeStore(true);
    // Both stores are alive on one facade and see the same flag. The one that takes the request
    // lowers it, and the other must then start nothing.
    VpnStore second(dependencies());
    facade->setAutoConnectRequested(true);
    EXPECT_FALSE(facade->autoConnectRequested().value());
    driveUntil([this] { return facade->vpnStatus() == VPNStatus::connected; });
    EXPECT_EQ(backend->count(QStringLiteral("start")), 1) << backend->calls.join(u',').toStdString();
}

TEST_F(VpnStoreStateTest, TheStoreFollowsTheConnectionAndTheSettings)
{
    loadAndMakeStore();
    EXPECT_EQ(vpnStore->stateVpn().value(), VPNStatus::disconnected);
    EXPECT_TRUE(vpnStore->currentConnectCountryCode().isEmpty());
    connectThroughStore();
    EXPECT_EQ(vpnStore->stateVpn().value(), VPNStatus::connected);
    EXPECT_EQ(vpnStore->currentConnectCountryCode(), QStringLiteral("DE"));
    EXPECT_EQ(vpnStore->currentConnectCountryIp(), QStringLiteral("203.0.113.11"));
    EXPECT_EQ(vpnStore->connectCountryId().value(), 1);
    EXPECT_FALSE(vpnStore->outboundOptions().value().isEmpty());

    EXPECT_FALSE(vpnStore->isKillSwitch());
    // Only the key is passed, no value: the call flips the setting, here from false to true.
    runSync(vpnStore->setSettingsParameters(SettingsPrefKey::isKillSwitch));
    EXPECT_TRUE(vpnStore->isKillSwitch());
    // The text is checked in three pieces, so line breaks and commas count as well as values. It
    // ends with a newline and four spaces after the address.
    EXPECT_TRUE(vpnStore->toString().startsWith(QStringLiteral("isKillSwitch: true,\nisAutoconnect: false,\n")));
    EXPECT_TRUE(vpnStore->toString().contains(QStringLiteral(",\nstateVpn: VPNStatus.connected,\n")));
    EXPECT_TRUE(vpnStore->toString().endsWith(QStringLiteral("currentConnectCountryIp: 203.0.113.11\n    ")));
}

// The country's name is made from its code, "Land AT" for "AT", so the name alone tells which list
// entry a lookup picked.
ServerModel inCountry(qint64 id, qint64 countryId, const char *iso)
{
    ServerModel server = catalogueServer(id, countryId, iso, "203.0.113.50");
    server.country.name = QStringLiteral("Land ") + QString::fromLatin1(iso);
    return server;
}

TEST(AutoConnectedCountry, TheConnectionFindsItsCountryByIdOrCode)
{
    // Country id 7 stands in both premium and owned under different codes, so the name shows which
    // list won: "Land AT" for premium, "Land CH" for owned. The lists are searched in the order
    // they are passed.
    const QList<ServerModel> free{inCountry(1, 3, "FR")};
    const QList<ServerModel> premium{inCountry(2, 7, "AT"), inCountry(3, 9, "DE")};
    const QList<ServerModel> owned{inCountry(4, 7, "CH")};
    struct Case {
        const char *name;
        qint64 id;
        const char *code;
        qint64 expectedCountry;
        const char *expectedName;
    };
    const QList<Case> cases{
        {"the id finds the first of premium", 7, "de", 7, "Land AT"},
        {"a code alone, in any case", 0, "de", 9, "Land DE"},
        {"an id alone", 3, "", 3, "Land FR"},
        {"nothing matches: the connection's own values", 12, "it", 12, "it"},
        {"id 0 and no code: nothing matches", 0, "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServerCountryModel country =
            autoConnectedCountryOf({&free, &premium, &owned}, c.id, QString::fromLatin1(c.code));
        EXPECT_EQ(country.id, c.expectedCountry);
        EXPECT_EQ(country.name, QString::fromLatin1(c.expectedName));
    }
    // Only the free list is given, so id 7 and "de" match nothing and a country is made from the
    // arguments. The code fills both the iso name and the flag icon, in the letter case it came
    // in.
    const ServerCountryModel made = autoConnectedCountryOf({&free}, 7, QStringLiteral("de"));
    EXPECT_EQ(made.isoName, QStringLiteral("de"));
    EXPECT_EQ(made.flagPathIcon, QStringLiteral("de"));
    EXPECT_FALSE(made.withVpn);
    EXPECT_TRUE(made.names.isEmpty());
}

TEST_F(VpnStoreStateTest, TheAutoConnectedCountryLastsWhileConnectedAutomatically)
{
    loadAndMakeStore(true);
    EXPECT_EQ(vpnStore->autoConnectedCountry().value(), emptyConnectedCountry());
    connectThroughStore();
    ASSERT_EQ(vpnStore->stateVpn().value(), VPNStatus::connected);
    // Country id 1 and "DE": the first free server's country.
    EXPECT_EQ(vpnStore->autoConnectedCountry().value(), facade->freeServers().value().first().country);
    // Pressed while connected, the same action disconnects. The country has to fall back to the
    // empty one with it, not keep the last value.
    const Pending<void> pressing(vpnStore->actionConnectVpn());
    drive(pressing);
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(vpnStore->autoConnectedCountry().value(), emptyConnectedCountry());
}

TEST_F(VpnStoreStateTest, TheTrafficBarShowsForALimitedQuotaOnAServerThatIsNotPrivate)
{
    loadAndMakeStore();
    ServerModel owned = catalogueServer(301, 3, "CH", "203.0.113.31");
    owned.isPrivate = true;
    const ServerModel shared = catalogueServer(201, 2, "NL", "203.0.113.21");
    struct Case {
        bool limited;
        bool onPrivate;
        bool shown;
    };
    // All four pairs are run, so neither flag decides alone: a limited quota on a private server
    // hides the bar just as an unlimited one on a shared server does.
    for (const Case &c :
         {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(QStringLiteral("limited %1, private %2").arg(c.limited).arg(c.onPrivate).toStdString());
        account->limited = c.limited;
        // Account and server change under a live store that is not made again, so the answer has
        // to come from their present state.
        facade->selectServer(c.onPrivate ? owned : shared);
        EXPECT_EQ(vpnStore->shouldShowTrafficQuota(), c.shown);
    }
    // With no account to ask, the store must still answer, and the answer is false.
    VpnStore withoutAccount(VpnStoreDependencies{facade, nullptr, nullptr, dialogs, texts, &time});
    EXPECT_FALSE(withoutAccount.shouldShowTrafficQuota());
}

} // namespace
} // namespace orlix::test
