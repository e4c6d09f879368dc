// The main store over the devbackend: sidebar and menu routing, the inline
// dialogs, account deletion, the shell's rows and sizes.
#include "app/main_flow/main_flow_layout.h"
#include "app/main_flow/main_flow_state.h"
#include "app/stores/main_store.h"
#include "app/stores/user_store.h"
#include "support/run_sync.h"
#include "unit/app/account/account_harness.h"

#include <stdexcept>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

class MainStoreTest : public test::AccountHarness {
protected:
    void SetUp() override
    {
        AccountHarness::SetUp();
        main = makeMainService([this](const QUrl &url) {
            opened << url.toString();
            return launcherAnswers;
        });
        store = makeStore();
    }

    std::unique_ptr<MainStore> makeStore()
    {
        MainStore::Dependencies dependencies;
        dependencies.main = main;
        dependencies.users = users;
        dependencies.navigation = navigation;
        dependencies.texts = texts;
        dependencies.vpn.status = [this] { return vpnStatus; };
        dependencies.vpn.disconnect = [this]() -> QCoro::Task<bool> {
            loads << QStringLiteral("disconnect");
            co_return true;
        };
        dependencies.initVpnData = [this]() -> QCoro::Task<> {
            loads << QStringLiteral("vpn");
            co_return;
        };
        dependencies.initCatalog = [this]() -> QCoro::Task<> {
            loads << QStringLiteral("catalog");
            co_return;
        };
        dependencies.initCatalogUnlessLoaded = [this]() -> QCoro::Task<> {
            loads << QStringLiteral("catalog unless loaded");
            co_return;
        };
        dependencies.logsEnabled = [this] { return logsEnabled; };
        return std::make_unique<MainStore>(std::move(dependencies));
    }

    std::shared_ptr<MainService> main;
    std::unique_ptr<MainStore> store;
    QStringList opened;
    QStringList loads;
    bool launcherAnswers = true;
    bool logsEnabled = false;
    VPNStatus vpnStatus = VPNStatus::disconnected;
};

TEST_F(MainStoreTest, SidebarAndMenuChoicesBecomeRoutes)
{
    const QVariantMap background{{QStringLiteral("isNotBackground"), false}};
    const QVariantMap onGradient{{QStringLiteral("isNotBackground"), true}};
    struct RouteCase {
        const char *name;
        std::function<void(MainStore &)> choose;
        QString location;
        QVariant extra;
        SidebarItems block;
        SettingsMenuItems settingsRow;
        SettingsMenuItems personalRow;
    };
    const QList<RouteCase> cases{
        {"home", [](MainStore &s) { s.setNavigationBlock(SidebarItems::Home, 0); }, QStringLiteral("/home"), onGradient,
         SidebarItems::Home, SettingsMenuItems::Settings, SettingsMenuItems::Refferals},
        {"servers", [](MainStore &s) { s.setNavigationBlock(SidebarItems::Servers, 1); }, QStringLiteral("/servers"),
         QVariant(), SidebarItems::Servers, SettingsMenuItems::Settings, SettingsMenuItems::Refferals},
        {"faq row", [](MainStore &s) { s.setSettingsNavigationMenu(SettingsMenuItems::Faq); }, QStringLiteral("/faq"),
         background, SidebarItems::Servers, SettingsMenuItems::Faq, SettingsMenuItems::Refferals},
        {"settings block", [](MainStore &s) { s.setNavigationBlock(SidebarItems::Settings, 2); },
         QStringLiteral("/settings_route"), background, SidebarItems::Settings, SettingsMenuItems::Settings,
         SettingsMenuItems::Refferals},
        {"devices row", [](MainStore &s) { s.setPersonalSettingsNavigationMenu(SettingsMenuItems::Devices); },
         QStringLiteral("/device_sessions"), QVariant(), SidebarItems::Settings, SettingsMenuItems::Settings,
         SettingsMenuItems::Devices},
        {"personal block", [](MainStore &s) { s.setNavigationBlock(SidebarItems::PersonalSettings, 3); },
         QStringLiteral("/refferals"), QVariant(), SidebarItems::PersonalSettings, SettingsMenuItems::Settings,
         SettingsMenuItems::Refferals},
        {"about row", [](MainStore &s) { s.setSettingsNavigationMenu(SettingsMenuItems::About); },
         QStringLiteral("/about_us"), background, SidebarItems::PersonalSettings, SettingsMenuItems::About,
         SettingsMenuItems::Refferals},
        {"support", [](MainStore &s) { s.openSupport(); }, QStringLiteral("/support"), background,
         SidebarItems::PersonalSettings, SettingsMenuItems::Support, SettingsMenuItems::Refferals},
    };
    for (const RouteCase &c : cases) {
        c.choose(*store);
        EXPECT_EQ(location(), c.location) << c.name;
        EXPECT_EQ(topExtra(), c.extra) << c.name;
        EXPECT_EQ(store->navigationOpenBlock(), c.block) << c.name;
        EXPECT_EQ(store->settingsOpenMenu(), c.settingsRow) << c.name;
        EXPECT_EQ(store->personalSettingsOpenMenu(), c.personalRow) << c.name;
        EXPECT_EQ(router->stack().size(), 1) << c.name << ": the location is replaced, nothing pushed";
    }
    EXPECT_EQ(store->indexCurrentNavigationBlock(), 3);
}

TEST_F(MainStoreTest, MoreActionsOpensThePlansAndKeepsTheRow)
{
    store->setSettingsNavigationMenu(SettingsMenuItems::About);
    store->setSettingsNavigationMenu(SettingsMenuItems::MoreActions);
    settle();
    EXPECT_EQ(opened, QStringList{QUrl(OutsideAddresses::fromBuild().plans).toString()});
    EXPECT_EQ(store->settingsOpenMenu(), SettingsMenuItems::About);
    EXPECT_TRUE(snackBarTexts().isEmpty());

    launcherAnswers = false;
    store->setSettingsNavigationMenu(SettingsMenuItems::MoreActions);
    settle();
    EXPECT_EQ(snackBarTexts(), QStringList{QStringLiteral("Unable to open the link. Please try again.")});
    EXPECT_EQ(store->settingsOpenMenu(), SettingsMenuItems::About);
    EXPECT_EQ(location(), QStringLiteral("/about_us"));
}

TEST_F(MainStoreTest, DialogFlagsDriveTheOneActiveDialog)
{
    store->toggleLogoutDialog();
    EXPECT_EQ(store->activeDialog(), ActiveDialog::Logout);
    store->toggleLogoutDialog();
    EXPECT_EQ(store->activeDialog(), ActiveDialog::None);

    store->toggleDeleteAccountDialog();
    EXPECT_EQ(store->activeDialog(), ActiveDialog::DeleteAccount);
    store->toggleLogoutDialog();
    EXPECT_EQ(store->activeDialog(), ActiveDialog::Logout) << "the last flag set wins while both are true";
    EXPECT_TRUE(store->isShowDeleteAccountDialog());

    store->setNavigationBlock(SidebarItems::Home, 0);
    EXPECT_EQ(store->activeDialog(), ActiveDialog::None);
    EXPECT_FALSE(store->isShowLogoutDialog());
    EXPECT_FALSE(store->isShowDeleteAccountDialog());
    EXPECT_FALSE(store->isShowSentFeedbackDialog());

    store->toggleSentFeedbackDialog();
    EXPECT_EQ(store->activeDialog(), ActiveDialog::Feedback);
    store->setPersonalSettingsNavigationMenu(SettingsMenuItems::Account);
    EXPECT_EQ(store->activeDialog(), ActiveDialog::None);
}

TEST_F(MainStoreTest, TheDialogChangeReachesListenersWhole)
{
    QList<std::pair<bool, ActiveDialog>> seen;
    QObject::connect(store.get(), &MainStore::activeDialogChanged, store.get(), [&] {
        seen.append({store->isShowLogoutDialog(), store->activeDialog()});
    });
    store->toggleLogoutDialog();
    store->toggleLogoutDialog();
    EXPECT_EQ(seen, (QList<std::pair<bool, ActiveDialog>>{{true, ActiveDialog::Logout}, {false, ActiveDialog::None}}));
}

TEST_F(MainStoreTest, AccountDeletionRunsBehindItsDialogs)
{
    signIn();
    runSync(users->init(), 10s);
    router->go(QStringLiteral("/account"));
    vpnStatus = VPNStatus::connecting;

    // Refused: the dialog closes and nothing more happens.
    failNext(QStringLiteral("DELETE"), QStringLiteral("/user/remove"), 400);
    store->toggleDeleteAccountDialog();
    runSync(store->deleteAccount(), 10s);
    EXPECT_EQ(store->activeDialog(), ActiveDialog::None);
    EXPECT_TRUE(users->hasActiveSession().value());
    EXPECT_EQ(location(), QStringLiteral("/account"));
    EXPECT_EQ(loads, QStringList{QStringLiteral("disconnect")}) << "an attempt under way is stopped first";

    // Taken: the e-mail-sent dialog, whose button signs out.
    store->toggleDeleteAccountDialog();
    runSync(store->deleteAccount(), 10s);
    EXPECT_EQ(store->activeDialog(), ActiveDialog::DeleteAccountEmailSent);
    EXPECT_TRUE(seenRequests().contains(QStringLiteral("DELETE /api/user/remove")));
    runSync(store->closeAfterAccountDeletion(), 10s);
    EXPECT_EQ(store->activeDialog(), ActiveDialog::None);
    EXPECT_EQ(location(), QStringLiteral("/auth"));
    EXPECT_FALSE(users->hasActiveSession().value());
}

TEST_F(MainStoreTest, ASidebarTapOverTheEmailSentDialogClosesItAndStaysSignedIn)
{
    signIn();
    runSync(users->init(), 10s);
    store->toggleDeleteAccountDialog();
    runSync(store->deleteAccount(), 10s);
    ASSERT_EQ(store->activeDialog(), ActiveDialog::DeleteAccountEmailSent);

    store->setNavigationBlock(SidebarItems::Servers, 1);

    EXPECT_EQ(store->activeDialog(), ActiveDialog::None);
    EXPECT_TRUE(users->hasActiveSession().value());
    EXPECT_EQ(location(), QStringLiteral("/servers"));
}

TEST_F(MainStoreTest, AMailApplicationFailureStillSignsOutThenReachesTheCaller)
{
    signIn();
    runSync(users->init(), 10s);
    launcherAnswers = false;
    EXPECT_THROW(runSync(store->openEmailAfterAccountDeletion(), 10s), std::runtime_error);
    EXPECT_EQ(location(), QStringLiteral("/auth"));
    EXPECT_FALSE(users->hasActiveSession().value());
    // "Send e-mail" with no mail application says so, as every outside link.
    EXPECT_EQ(snackBarTexts(), QStringList{QStringLiteral("Unable to open the link. Please try again.")});
}

// The first signed-in stay takes the catalogue the start-up loaded; each
// later one (a new sign-in) loads it again.
TEST_F(MainStoreTest, InitLoadsTheVpnDataAndCatalogueOnlyWhenSignedIn)
{
    runSync(store->init(), 10s);
    EXPECT_TRUE(loads.isEmpty());
    signIn();
    runSync(store->init(), 10s);
    EXPECT_EQ(loads, (QStringList{QStringLiteral("vpn"), QStringLiteral("catalog unless loaded")}));
    EXPECT_EQ(users->currentUser().value().username, test::kAccountUser);
    loads.clear();
    runSync(store->init(), 10s);
    EXPECT_EQ(loads, (QStringList{QStringLiteral("vpn"), QStringLiteral("catalog")}));
}

TEST_F(MainStoreTest, SettingsRowsFollowTheDeveloperLogSwitch)
{
    const auto rows = [this] {
        QList<SettingsMenuItems> items;
        for (const QVariant &row : store->visibleSettingsMenu())
            items << row.value<SettingsMenuItems>();
        return items;
    };
    const QList<SettingsMenuItems> shortList{SettingsMenuItems::Settings, SettingsMenuItems::Faq,
                                             SettingsMenuItems::Contacts, SettingsMenuItems::Support,
                                             SettingsMenuItems::About};
    EXPECT_EQ(rows(), shortList);
    logsEnabled = true;
    EXPECT_EQ(rows(), shortList) << "read again only at the next revision";
    store->setNavigationBlock(SidebarItems::Settings, 2);
    store->bumpDebugRevision();
    EXPECT_EQ(rows(),
              (shortList + QList<SettingsMenuItems>{SettingsMenuItems::AppLogs, SettingsMenuItems::EngineLogs}));
    EXPECT_EQ(store->navigationOpenBlock(), SidebarItems::Settings) << "without leaving the block";
    EXPECT_EQ(store->debugMenuRevision(), 1);
}

TEST_F(MainStoreTest, TheTextFormListsTheMirroredValues)
{
    EXPECT_EQ(store->toString(),
              QStringLiteral("navigationOpenBlock: SidebarItems.home\nsettingsOpenMenu: SettingsMenuItems.settings\n"
                             "personalSettingsOpenMenu: SettingsMenuItems.refferals\nindexCurrentNavigationBlock: 0\n"
                             "debugMenuRevision: 0\nisAuth: false"));
}

TEST_F(MainStoreTest, TheMenusShowPlaceholdersWhileTheAccountLoads)
{
    UserStore userStore(UserStore::Dependencies{users, main, navigation, texts, {}, {}});
    MainFlowState state(&userStore, nullptr);
    int changes = 0;
    QObject::connect(&state, &MainFlowState::menusLoadingChanged, &state, [&] { ++changes; });
    EXPECT_TRUE(state.menusLoading()) << "the account has not loaded yet";
    runSync(users->init(), 10s);
    EXPECT_FALSE(state.menusLoading()) << "without a VPN store a server counts as chosen";
    EXPECT_EQ(changes, 1);
    MainFlowState alone(nullptr, nullptr);
    EXPECT_FALSE(alone.menusLoading());
}

TEST(MainFlowLayout, PanelsOfTheFixedWindow)
{
    const QSizeF panel = fetchSizeChapterDesktop(QSizeF(890, 625));
    EXPECT_EQ(panel, QSizeF(380, 575));
    // The row of panels is 776 wide in the 801 beside the sidebar and the
    // left padding: 25 stay at the right.
    const double row = 2 * panel.width() + MainFlowGeometry::panelGap();
    EXPECT_EQ(row, 776);
    EXPECT_EQ(890 - MainFlowGeometry::kSidebarWidth - MainFlowGeometry::outerPadding() - row, 25);
    EXPECT_EQ(fetchSizeChapterDesktop(QSizeF(10, 10)), QSizeF(0, 0));
}

TEST(MainFlowLayout, MenuRowsAndPlaceholders)
{
    const QList<MenuButtonConfig> rows = menuButtonConfigs(MainStore::personalSettingsMenuList());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (MenuButtonConfig{SettingsMenuItems::Refferals, QStringLiteral("10%")}));
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].extraText.isEmpty());
    struct LoadingCase {
        bool user;
        bool vpn;
        qint64 serverId;
        bool loading;
    };
    for (const LoadingCase &c :
         {LoadingCase{false, false, 5, false}, LoadingCase{true, false, 5, true}, LoadingCase{false, true, 5, true},
          LoadingCase{false, false, 0, true}, LoadingCase{false, false, -1, false}})
        EXPECT_EQ(menusLoading(c.user, c.vpn, c.serverId), c.loading) << c.user << c.vpn << c.serverId;
    EXPECT_EQ(sidebarGroup(MainStore::sidebarItemsList(), true),
              (QList<SidebarItems>{SidebarItems::Home, SidebarItems::Servers, SidebarItems::Settings}));
    EXPECT_EQ(sidebarGroup(MainStore::sidebarItemsList(), false), QList<SidebarItems>{SidebarItems::PersonalSettings});
    // What QML hands over: numbers, some out of range.
    const MainFlowRules rules;
    const QVariantList fromView = rules.menuRows({int(SettingsMenuItems::Refferals), 99, -1, QStringLiteral("x")});
    ASSERT_EQ(fromView.size(), 2) << "a text reads as 0, the settings row";
    EXPECT_EQ(fromView[0].toMap().value(QStringLiteral("extraText")).toString(), QStringLiteral("10%"));
    EXPECT_EQ(rules.sidebarGroup({int(SidebarItems::PersonalSettings), 7}, false), QVariantList{3});
    EXPECT_EQ(rules.panelSize(890, 625), QSizeF(380, 575));
    EXPECT_EQ(MainStore::routeOf(SettingsMenuItems::Exit), std::nullopt);
    EXPECT_EQ(MainStore::routeOf(SettingsMenuItems::MoreActions), std::nullopt);
}

} // namespace
} // namespace orlix
