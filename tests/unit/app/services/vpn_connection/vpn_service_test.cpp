/*
 * Starts the VPN facade against a simulated engine and fakes for the catalogue, the dialogs and
 * the session, and checks the loading flag, the selected server and the auto-connect request it
 * publishes. The order matters: stored settings and fake answers are prepared first, then
 * makeFacade starts the facade, then initDataMainFlow is run to its end. The fixture's members are
 * shared by all steps of a test, so a test that plays a second start drops the old facade before
 * it builds the next.
 */
#include "unit/app/services/vpn_connection/vpn_facade_harness.h"

#include <QPointer>

namespace orlix::test {
namespace {

using platform::SimulatedEngineScenario;

class VpnServiceTest : public VpnFacadeHarness {};

// Two callers arrive while the start is still running. Both must finish from the same run, which
// the single initialize call shows.
TEST_F(VpnServiceTest, EveryCallerWaitsOnTheOneInitialisation)
{
    makeFacade();
    EXPECT_TRUE(facade->isLoadingInitData().value());
    // Neither call is waited for here; both are begun while loading is still true, so that they
    // overlap.
    const Pending<void> mainFlow(facade->initDataMainFlow());
    const Pending<void> refresh(facade->refreshState());
    waitForInitialisation();
    drive(mainFlow);
    drive(refresh);
    ASSERT_TRUE(mainFlow.done());
    ASSERT_TRUE(refresh.done());
    EXPECT_EQ(host->calledMethods().count(QStringLiteral("initialize")), 1)
        << host->calledMethods().join(u',').toStdString();
    EXPECT_EQ(stateCalls, QList<bool>{false});
    EXPECT_FALSE(facade->isLoadingInitData().value());
    // The order counts too, because a list that fails keeps the later ones from being requested.
    EXPECT_EQ(catalogue->requested, (QStringList{"free", "premium", "private"}));
}

// How the selected server is chosen while the tunnel is down.
struct SelectionCase {
    const char *name;
    bool recommended;
    bool autoconnect;
    bool lastSelectedSet;
    bool lastConnectedSet;
    bool emptyFreeList;
    // The answer to the question if it is asked; false stands for a tap outside the dialog.
    bool confirm;
    qint64 expectedSelected; // 0: unchanged (empty)
    int expectedDialogs;
    // True needs three things: auto-connect switched on, a server to connect to, and either an
    // earlier connection or a confirmed question.
    bool expectedRequest;
};

TEST_F(VpnServiceTest, TheSelectedServerFollowsTheStrategyAndTheFirstConnectQuestion)
{
    // The id -1 belongs to the automatic server that a recommendation selects, 202 is the stored
    // last selection and 101 the one free server. A stored last connection skips the question but
    // still raises the request, as in "connected before". With no server at all the question is
    // not asked, although auto-connect is on.
    const QList<SelectionCase> cases{
        {"recommended, first auto-connect, confirmed", true, true, false, false, false, true, -1, 1, true},
        {"recommended, first auto-connect, tapped outside", true, true, false, false, false, false, -1, 1, false},
        {"recommended, connected before", true, true, false, true, false, false, -1, 0, true},
        {"auto-connect off", true, false, false, false, false, true, -1, 0, false},
        {"last selected wins without recommendation", false, true, true, true, false, false, 202, 0, true},
        {"first free server", false, false, false, false, false, false, 101, 0, false},
        {"nothing to choose", false, true, false, false, true, true, 0, 0, false},
    };
    for (const SelectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The facade goes before the folder it stores in. The folder is then made again at the
        // same path and the preferences are reopened, so no row sees what an earlier one saved.
        facade.reset();
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        openPreferences();
        store(c.recommended, c.autoconnect,
              c.lastSelectedSet ? std::optional(catalogueServer(202, 2, "NL", "203.0.113.22")) : std::nullopt,
              c.lastConnectedSet ? std::optional(catalogueServer(101, 1, "DE", "203.0.113.11")) : std::nullopt);
        if (c.emptyFreeList)
            catalogue->lists.insert(QStringLiteral("free"), {});
        dialogs->shown.clear();
        dialogs->confirm = c.confirm;
        makeFacade();
        runSync(facade->initDataMainFlow());
        EXPECT_EQ(facade->selectedServer().value().id, c.expectedSelected);
        EXPECT_EQ(dialogs->shown.size(), c.expectedDialogs);
        EXPECT_EQ(facade->autoConnectRequested().value(), c.expectedRequest);
        EXPECT_FALSE(facade->isLoadingInitData().value());
        // Puts the free server back, so that an emptied list stays within its own row.
        catalogue->lists.insert(QStringLiteral("free"), {catalogueServer(101, 1, "DE", "203.0.113.11")});
    }
}

TEST_F(VpnServiceTest, TheFirstConnectQuestionNamesTheServer)
{
    store(true, true);
    makeFacade();
    runSync(facade->initDataMainFlow());
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown.first(), QStringLiteral("First autoconnection | Connect to server Best server?"));
    EXPECT_EQ(dialogs->dismissible, QList<bool>{true});

    // The second start uses a stored server and not the recommendation, so the question names its
    // country in place of "Best server". The fake collects its dialogs, so they are cleared first.
    facade.reset();
    dialogs->shown.clear();
    store(false, true, catalogueServer(202, 2, "NL", "203.0.113.22"));
    makeFacade();
    runSync(facade->initDataMainFlow());
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown.first(), QStringLiteral("First autoconnection | Connect to server Country NL?"));
}

TEST_F(VpnServiceTest, LoadingLastsUntilTheFirstConnectQuestionIsAnswered)
{
    store(true, true);
    // The question stays open until answer is called, which lets the test look at the state in
    // between.
    dialogs->hold = true;
    makeFacade();
    waitForInitialisation();
    const Pending<void> mainFlow(facade->initDataMainFlow());
    processEvents();
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_FALSE(mainFlow.done());
    EXPECT_TRUE(facade->isLoadingInitData().value());
    // The server is chosen before the question is answered; loading and the request are what wait.
    EXPECT_EQ(facade->selectedServer().value(), autoServer());
    dialogs->answer(true);
    processEvents();
    ASSERT_TRUE(mainFlow.done());
    EXPECT_FALSE(facade->isLoadingInitData().value());
    EXPECT_TRUE(facade->autoConnectRequested().value());
    facade->setAutoConnectRequested(false);
    EXPECT_FALSE(facade->autoConnectRequested().value());
}

TEST_F(VpnServiceTest, ARunningTunnelKeepsItsServerAndFillsTheMissingAddress)
{
    // The two stored servers differ, so the checks below can tell which one was used: 101 with its
    // address is the last connected one, 202 the last selected.
    store(false, true, catalogueServer(202, 2, "NL", "203.0.113.22"), catalogueServer(101, 1, "DE", "203.0.113.11"));
    // The session says AT while the stored server says DE, so the check below shows that the
    // country comes from the session.
    session->values.insert(QString::fromLatin1(VpnConnectionService::kLastConnectCountryKey), "AT");
    SimulatedEngineScenario running;
    // The engine reports 2 for started, so the facade finds a tunnel that is already up.
    running.initialState = 2;
    makeFacade(running);
    waitForInitialisation();
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::connected);
    EXPECT_EQ(facade->connectIpServer().value(), QStringLiteral("203.0.113.11"));
    EXPECT_EQ(facade->connectCountry().value(), QStringLiteral("AT"));
    runSync(facade->initDataMainFlow());
    // While the tunnel runs, the last connected server wins over the last selected one.
    // Auto-connect is on, but there is nothing left to connect, hence no question and no request.
    EXPECT_EQ(facade->selectedServer().value().id, 101);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_FALSE(facade->autoConnectRequested().value());
}

TEST_F(VpnServiceTest, AFailedListEndsTheLoadingAndAsksForNoMoreLists)
{
    // The lists are loaded one after another, so a failure at premium means private is not
    // requested. Loading must end all the same, or the screen would wait for good.
    catalogue->failing = QStringLiteral("premium");
    makeFacade();
    runSync(facade->initDataMainFlow());
    EXPECT_EQ(catalogue->requested, (QStringList{"free", "premium"}));
    EXPECT_FALSE(facade->isLoadingInitData().value());
    EXPECT_EQ(facade->selectedServer().value(), emptyServer());
}

TEST_F(VpnServiceTest, TheChosenServerSurvivesARestart)
{
    store(false, false);
    makeFacade();
    runSync(facade->initDataMainFlow());
    const ServerModel chosen = catalogueServer(201, 2, "NL", "203.0.113.21");
    facade->setSettingsParameters(SettingsPrefKey::lastSelectedServer, chosen);
    EXPECT_EQ(facade->selectedServer().value(), chosen);
    // Lets the pending write finish, since the preferences opened below must already hold the
    // choice.
    processEvents();

    facade.reset();
    openPreferences();
    makeFacade();
    runSync(facade->initDataMainFlow());
    EXPECT_EQ(facade->lastSelectedServer().value(), chosen);
    EXPECT_EQ(facade->selectedServer().value(), chosen);
    EXPECT_FALSE(facade->isAutoServerSelected());
}

TEST_F(VpnServiceTest, AFailedInitialisationIsLoggedAndEndsTheLoading)
{
    SimulatedEngineScenario broken;
    broken.failingCalls.insert(QStringLiteral("initialize"));
    QStringList reasons;
    Log::setOnError([&reasons](const ErrorObject &, const std::optional<StackTrace> &,
                               const std::optional<QString> &reason, bool) { reasons << reason.value_or(QString()); });
    makeFacade(broken);
    runSync(facade->initDataMainFlow());
    EXPECT_TRUE(reasons.contains(QStringLiteral("[VpnService] VPN data initialization failed")))
        << reasons.join(u'|').toStdString();
    EXPECT_FALSE(facade->isLoadingInitData().value());
    EXPECT_TRUE(catalogue->requested.isEmpty());
    // The main flow absorbs the failure so that loading can end, while refreshState hands the same
    // failure to its caller.
    EXPECT_THROW(runSync(facade->refreshState()), std::exception);
}

} // namespace
} // namespace orlix::test
