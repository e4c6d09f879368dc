/*
 * Presses a VpnStore's connect button, server rows and automatic row against fakes, and checks the
 * engine calls, dialogs, account calls and status that follow. A test loads the facade and store
 * with loadAndMakeStore, starts an action as a Pending task or through runSync, and moves it on
 * with drive, driveUntil or pass before it reads the result. Held calls, answers and network links
 * must be set before the press they are to affect. A server choice is checked in the stored
 * settings as well as in the store, since a switch has to reach both.
 */
#include "unit/app/stores/vpn_store_harness.h"

#include "shared/json/json.h"

namespace orlix::test {
namespace {

class VpnStoreConnectTest : public VpnStoreHarness {
protected:
    // What the settings file holds.
    ServerModel storedLastSelected()
    {
        processEvents();
        runSync(facade->fetchSettingsParameters(SettingsPrefKey::lastSelectedServer));
        return facade->lastSelectedServer().value();
    }
};

// Two holds split one attempt into two windows: the held connectivity check leaves the status at
// disconnected, the held start leaves it at connecting. A press in the first window is dropped,
// one in the second cancels the attempt.
TEST_F(VpnStoreConnectTest, TheSecondPressWaitsWhileDisconnectedAndCancelsOnceConnecting)
{
    loadAndMakeStore();
    connectivity->hold = true;
    backend->holdOn(QStringLiteral("start"));
    const Pending<void> first(vpnStore->actionConnectVpn());
    processEvents();
    ASSERT_EQ(vpnStore->stateVpn().value(), VPNStatus::disconnected);
    const Pending<void> ignored(vpnStore->actionConnectVpn());
    EXPECT_TRUE(ignored.done());
    connectivity->release();
    driveUntil([this] { return backend->count(QStringLiteral("start")) == 1; });
    ASSERT_EQ(vpnStore->stateVpn().value(), VPNStatus::connecting);
    const Pending<void> cancel(vpnStore->actionConnectVpn());
    // The gate opens only after the cancelling press. Opened earlier, the attempt could reach
    // connected, and the press would then be an ordinary disconnect.
    backend->openGate();
    drive(first);
    drive(cancel);
    EXPECT_TRUE(first.done());
    EXPECT_TRUE(cancel.done());
    EXPECT_EQ(backend->count(QStringLiteral("start")), 1);
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::disconnected);
    EXPECT_FALSE(vpnStore->isDisconnecting());
}

TEST_F(VpnStoreConnectTest, APressWhileDisconnectingDoesNothingAndOneInErrorConnectsAgain)
{
    loadAndMakeStore();
    connectThroughStore();
    backend->holdOn(QStringLiteral("stop"));
    const Pending<void> disconnecting(vpnStore->actionConnectVpn());
    // The stop is held, so the task cannot be driven to its end here; the wait is for the status
    // alone.
    driveUntil([this] { return vpnStore->stateVpn().value() == VPNStatus::disconnecting; });
    ASSERT_EQ(vpnStore->stateVpn().value(), VPNStatus::disconnecting);
    const Pending<void> ignored(vpnStore->actionConnectVpn());
    EXPECT_TRUE(ignored.done());
    backend->openGate();
    drive(disconnecting);
    EXPECT_EQ(backend->count(QStringLiteral("stop")), 1);
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::disconnected);

    // A refused start leaves the error status; the next press connects.
    const RemoteResult<VpnConfigModel> working = backend->start;
    backend->start =
        RemoteResult<VpnConfigModel>(std::unexpected(remoteFailure(RemoteExceptionKind::serverUndefined, 500)));
    // The helper asserts that the press did not fail, so a refused start has to end as a status
    // and not as an exception from the task.
    connectThroughStore();
    ASSERT_EQ(vpnStore->stateVpn().value(), VPNStatus::error);
    backend->start = working;
    connectThroughStore();
    EXPECT_EQ(vpnStore->stateVpn().value(), VPNStatus::connected);
}

TEST_F(VpnStoreConnectTest, AUserDisconnectKeepsTheAddressUntilTheUsersOwnIsBack)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "no network");
        vpnStore.reset();
        facade.reset();
        account->calls.clear();
        connectivity->links = {platform::ConnectivityResult::wifi};
        loadAndMakeStore();
        connectThroughStore();
        // The link changes only after the connect, so both rounds connect over wifi and differ in
        // the disconnect alone.
        connectivity->links =
            online ? QList{platform::ConnectivityResult::wifi} : QList{platform::ConnectivityResult::none};
        QStringList seen;
        QProperty<QString> address;
        address.setBinding([this] { return facade->connectIpServer().value(); });
        // The notifier notes which account calls had been made at the moment the address changed.
        // It lives only as long as watch does, so watch has to outlast the press.
        QPropertyNotifier watch =
            address.addNotifier([&] { seen << QStringLiteral("address cleared after ") + account->calls.join(u'+'); });
        const Pending<void> pressing(vpnStore->actionConnectVpn());
        drive(pressing);
        ASSERT_TRUE(pressing.done());
        EXPECT_EQ(account->calls, (online ? QStringList{"personal", "quota"} : QStringList{}));
        // A single entry means a single change. Online it reads "address cleared after
        // personal+quota", so the address stayed until both calls were made; without a network no
        // call is made and nothing follows "after ".
        EXPECT_EQ(seen, QStringList{QStringLiteral("address cleared after ") + account->calls.join(u'+')});
        EXPECT_TRUE(vpnStore->currentConnectCountryIp().isEmpty());
        EXPECT_FALSE(vpnStore->isDisconnecting());
    }
}

TEST_F(VpnStoreConnectTest, AFailedRefreshIsLoggedAndTheDisconnectStillCounts)
{
    loadAndMakeStore();
    connectThroughStore();
    account->fails = true;
    QStringList reasons;
    Log::setOnError([&reasons](const ErrorObject &, const std::optional<StackTrace> &,
                               const std::optional<QString> &reason, bool) { reasons << reason.value_or(QString()); });
    const Pending<void> pressing(vpnStore->actionConnectVpn());
    drive(pressing);
    ASSERT_TRUE(pressing.done());
    EXPECT_FALSE(pressing.failed());
    // The fake records the personal call before it throws, and the quota is still asked for, so
    // the first failure does not cut the refresh short.
    EXPECT_EQ(account->calls, (QStringList{"personal", "quota"}));
    EXPECT_TRUE(reasons.contains(QStringLiteral("[VpnStore] User data refresh failed after VPN disconnect")))
        << reasons.join(u'|').toStdString();
    EXPECT_TRUE(vpnStore->currentConnectCountryIp().isEmpty());
}

TEST_F(VpnStoreConnectTest, ASwitchAnsweredNoChangesNothing)
{
    loadAndMakeStore();
    connectThroughStore();
    const ServerModel before = storedLastSelected();
    dialogs->confirm = false;
    const ServerModel other = facade->freeServers().value().at(1);
    const Pending<void> selecting(vpnStore->selectVpnServer(other));
    drive(selecting);
    ASSERT_TRUE(selecting.done());
    EXPECT_EQ(dialogs->shown,
              QStringList{"Are you sure you want to switch? | The selected country will be: Country NL"});
    EXPECT_EQ(dialogs->buttons, QStringList{"Yes / No"});
    EXPECT_EQ(dialogs->dismissible, QList<bool>{false});
    EXPECT_EQ(storedLastSelected(), before);
    EXPECT_EQ(backend->count(QStringLiteral("stop")), 0);
    EXPECT_EQ(vpnStore->stateVpn().value(), VPNStatus::connected);
}

TEST_F(VpnStoreConnectTest, ASwitchAnsweredYesShowsConnectingUntilTheNewTunnelIsUp)
{
    loadAndMakeStore();
    connectThroughStore();
    dialogs->confirm = true;
    ServerModel other = facade->freeServers().value().at(1);
    // With an EN name on the country the dialog shows that name; the unchanged server in the test
    // above is shown as "Country NL".
    other.country.names.insert(QStringLiteral("EN"), QStringLiteral("The Netherlands"));
    recordShownStatus();
    const Pending<void> selecting(vpnStore->selectVpnServer(other));
    drive(selecting);
    ASSERT_TRUE(selecting.done());
    EXPECT_FALSE(selecting.failed()) << selecting.errorText().toStdString();
    EXPECT_EQ(dialogs->shown,
              QStringList{"Are you sure you want to switch? | The selected country will be: The Netherlands"});
    // The old tunnel's disconnecting and disconnected do not reach the shown status. Recording
    // starts after the first connect, so the list holds the switch and nothing before it.
    EXPECT_EQ(shownStatus, (QList{VPNStatus::connecting, VPNStatus::connected}));
    EXPECT_EQ(storedLastSelected(), other);
    EXPECT_EQ(backend->calls.last(), QStringLiteral("start 0 2 201"));
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::connected);
    EXPECT_FALSE(vpnStore->autoServerOverride().value());
}

TEST_F(VpnStoreConnectTest, WithoutAViewASwitchIsNotConfirmed)
{
    loadAndMakeStore();
    connectThroughStore();
    texts->viewUp = false;
    // The dialog would say yes if it were asked, so only the absence of a view can stop the
    // switch.
    dialogs->confirm = true;
    const Pending<void> selecting(vpnStore->selectVpnServer(facade->freeServers().value().at(1)));
    drive(selecting);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(backend->count(QStringLiteral("stop")), 0);
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::connected);
}

TEST_F(VpnStoreConnectTest, ASelectionWhileDisconnectedOnlySelects)
{
    loadAndMakeStore(true);
    ASSERT_TRUE(vpnStore->autoServerOverride().value());
    const ServerModel other = facade->freeServers().value().at(1);
    // While the automatic choice is on, the id reads -1; the selection below turns it off and the
    // id becomes 201.
    EXPECT_EQ(vpnStore->selectedServerId(), -1);
    runSync(vpnStore->selectVpnServer(other));
    EXPECT_EQ(vpnStore->selectedVPNServer().value(), other);
    EXPECT_EQ(vpnStore->property("selectedServerId").toLongLong(), 201);
    EXPECT_EQ(storedLastSelected(), other);
    EXPECT_FALSE(vpnStore->autoServerOverride().value());
    EXPECT_FALSE(vpnStore->isAutoServerSelected());
    EXPECT_EQ(backend->count(QStringLiteral("start")), 0);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(vpnStore->stateVpn().value(), VPNStatus::disconnected);
}

TEST_F(VpnStoreConnectTest, AnAutomaticConnectWithoutServersOpensTheServerList)
{
    loadAndMakeStore(true);
    backend->start = RemoteResult<VpnConfigModel>(std::unexpected(
        remoteFailure(RemoteExceptionKind::serverDefined, 400, Json{{"message", "error.vpn.invalid_vpn_server"}})));
    // No argument leaves the choice to the stored recommended setting; the false passed further
    // down makes the same answer count as one for a chosen server.
    connectThroughStore();
    EXPECT_EQ(dialogs->snackBars, QStringList{"No servers are available. Select a country manually"});
    ASSERT_EQ(mainService->blocks.size(), 1);
    EXPECT_EQ(mainService->blocks.first(), qMakePair(SidebarItems::Servers, 1));

    // A chosen server answered the same way: the general text only.
    dialogs->snackBars.clear();
    mainService->blocks.clear();
    connectThroughStore(false);
    EXPECT_EQ(dialogs->snackBars,
              QStringList{"Unable to get the VPN settings. Select another server or try again later."});
    EXPECT_TRUE(mainService->blocks.isEmpty());
}

TEST_F(VpnStoreConnectTest, TheAutomaticRowWithNothingToChooseEndsAfterItsPause)
{
    catalogue->lists.insert(QStringLiteral("free"), {});
    loadAndMakeStore();
    // Id 0 stands for no server: the free list was emptied before the load, so there was nothing
    // to select.
    ASSERT_EQ(vpnStore->selectedVPNServer().value().id, 0);
    const Pending<void> row(vpnStore->autoConnected());
    EXPECT_TRUE(vpnStore->isAutoConnecting());
    const Pending<void> again(vpnStore->autoConnected());
    EXPECT_TRUE(again.done());
    // 1900 ms leaves the row running and 200 ms more, 2100 in all, ends it, so the pause lies
    // between the two.
    pass(1900ms);
    EXPECT_FALSE(row.done());
    pass(200ms);
    EXPECT_TRUE(row.done());
    EXPECT_FALSE(vpnStore->isAutoConnecting());
    EXPECT_EQ(backend->count(QStringLiteral("start")), 0);
}

TEST_F(VpnStoreConnectTest, TheAutomaticRowReconnectsToTheRecommendedServer)
{
    loadAndMakeStore();
    connectThroughStore();
    ASSERT_EQ(backend->calls.last(), QStringLiteral("start 0 1 101"));
    // The tunnel to 101 is up when the strategy turns automatic, so the row has to replace it: the
    // last start goes from "start 0 1 101" to "start 1 0 0", without the id 101.
    runSync(vpnStore->setServerSelectionStrategy(true));
    const Pending<void> row(vpnStore->autoConnected());
    drive(row, 5s);
    ASSERT_TRUE(row.done());
    EXPECT_FALSE(row.failed()) << row.errorText().toStdString();
    EXPECT_EQ(backend->calls.last(), QStringLiteral("start 1 0 0"));
    EXPECT_TRUE(vpnStore->isAutoServerSelected());
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::connected);
    EXPECT_FALSE(vpnStore->isAutoConnecting());
}

TEST_F(VpnStoreConnectTest, AStoreGoneWhileWaitingTouchesNothing)
{
    loadAndMakeStore();
    const Pending<void> row(vpnStore->autoConnected());
    // "203" counts as an address, so a delayed search is waiting beside the automatic row when the
    // store goes. Three seconds outlast both waits.
    vpnStore->setSearchText(QStringLiteral("203"));
    vpnStore.reset();
    pass(3s);
    EXPECT_TRUE(row.done());
    EXPECT_EQ(backend->count(QStringLiteral("start")), 0);
    EXPECT_TRUE(catalogue->searched.isEmpty());
}

} // namespace
} // namespace orlix::test
