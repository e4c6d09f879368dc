// The desktop main shell drawn over real stores: each block, the menus, their
// placeholders and the four inline dialogs, in the six languages, with no text
// cut, elided or overlapping; taps reach the stores.

#include "kit_view.h"
#include "layout_check.h"
#include "screens/app_screen_view.h"
#include "support/shell_stores_making_nothing.h"

#include "app/common_ui/app_enums.h"
#include "app/common_ui/focus_keeper.h"
#include "app/di/app_use_cases.h"
#include "app/l10n/app_localizations.h"
#include "app/navigation/app_navigation_service.h"
#include "app/router/router.h"
#include "app/services/main/main_service.h"
#include "app/services/user/user_service.h"
#include "app/stores/main_store.h"
#include "app/stores/user_store.h"
#include "shared/async/shared_future.h"
#include "unit/app/network_errors/recording_navigation.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

// Each test gets its own shell, with a main store and a user store built over the same two
// services, so a change made through a service or a store reaches the drawn items through
// bindings. The view holds bare pointers to the stores and the navigation one to the router. The
// members are therefore declared in the order they depend on each other: destruction runs
// backwards and takes the view first, then the stores, the services and the router.
class MainFlowView : public ::testing::Test {
protected:
    void SetUp() override
    {
        router = std::make_shared<app::Router>(test::shellStoresMakingNothing());
        navigation = std::make_shared<AppNavigationService>();
        // Navigation takes a raw pointer, so the fixture must keep the router alive as long as
        // navigation is used.
        navigation->setRouter(router.get());
        texts = std::make_shared<EnglishTexts>();
        auto useCases = std::make_shared<app::AppUseCases>();
        main = std::make_shared<MainService>(
            MainService::Dependencies{useCases, nullptr, OutsideAddresses::fromBuild(), {}});
        UserService::Dependencies userDependencies;
        userDependencies.useCases = useCases;
        users = std::make_shared<UserService>(std::move(userDependencies));
        MainStore::Dependencies dependencies;
        dependencies.main = main;
        dependencies.users = users;
        dependencies.navigation = navigation;
        dependencies.texts = texts;
        // With logs enabled the settings menu has seven rows, the count TapsReachTheStore checks.
        dependencies.logsEnabled = [] { return true; };
        mainStore = std::make_unique<MainStore>(std::move(dependencies));
        // The two empty arguments leave this store without VPN hooks; the sign-out test builds a
        // second store that has them.
        userStore = std::make_unique<UserStore>(UserStore::Dependencies{users, main, navigation, texts, {}, {}});

        // The size fits the geometry checked below: across, 64 + 25 + 380 + 16 + 380 + 25 = 890,
        // the 16 being the gap between the panels; down, 25 + 575 + 25 = 625.
        view = std::make_unique<KitView>(890, 625);
        QQuickItem *root = view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n"
                                                     "MainFlow { width: 890; height: 625; "
                                                     "Rectangle { objectName: \"page\"; anchors.fill: parent; "
                                                     "color: \"black\" } }"));
        // A fatal failure here makes gtest skip the test body, so the tests may use the view
        // without checking it again. TearDown still runs.
        ASSERT_NE(root, nullptr) << view->errors().toStdString();
        // The stores are set only once the scene has loaded, so the first bindings run before this
        // fixture's stores are there. Ownership stays with the fixture.
        root->setProperty("mainStore", QVariant::fromValue<QObject *>(mainStore.get()));
        root->setProperty("userStore", QVariant::fromValue<QObject *>(userStore.get()));
        view->settle();
    }

    void TearDown() override
    {
        // The view goes before the warnings are read, so that a complaint raised while the scene
        // is torn down counts too, and while the stores it points to still live.
        view.reset();
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }

    // A missing item is reported but does not stop the test, and null comes back; a caller that
    // needs the item asserts on the result.
    QQuickItem *item(const QString &name)
    {
        QQuickItem *found = view->find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Opens a block through the service, not by a click, so tests of a block's contents don't
    // depend on the sidebar taking taps. The number of the enum value serves as the index.
    void show(SidebarItems block)
    {
        main->setNavigationBlock(block, int(block));
        view->settle();
    }

    WarningRecorder recorder;
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation;
    std::shared_ptr<EnglishTexts> texts;
    std::shared_ptr<MainService> main;
    std::shared_ptr<UserService> users;
    std::unique_ptr<MainStore> mainStore;
    std::unique_ptr<UserStore> userStore;
    std::unique_ptr<KitView> view;
};

TEST_F(MainFlowView, ThePanelsKeepTheirPlaceInTheFixedWindow)
{
    const QQuickItem *secondary = item(QStringLiteral("secondaryPanel"));
    const QQuickItem *body = item(QStringLiteral("bodyPanel"));
    ASSERT_TRUE(secondary && body);
    EXPECT_EQ(secondary->size(), QSizeF(380, 575));
    EXPECT_EQ(body->size(), QSizeF(380, 575));
    // The panel's left edge is at 64 + 25 = 89 and its top at 25, in window coordinates.
    EXPECT_EQ(secondary->mapToScene(QPointF(0, 0)), QPointF(64 + 25, 25));
    // The gap is measured from the panel's right edge, which must be at 865 in the 890 wide
    // window.
    EXPECT_EQ(890 - body->mapToScene(QPointF(body->width(), 0)).x(), 25);
    // This same item is measured again after the switch to the settings block, so it has to
    // outlive the change of block. The sum is the space left under the content: 0 on home, and 25
    // in settings, where the content ends at 550 of the panel's 575.
    const QQuickItem *content = item(QStringLiteral("secondaryContent"));
    EXPECT_EQ(secondary->height() - content->y() - content->height(), 0) << "the home block has no bottom padding";
    show(SidebarItems::Settings);
    EXPECT_EQ(secondary->height() - content->y() - content->height(), 25);

    // The home screen's white texts stand on the window's gradient, never on
    // the window's own (white) clear colour.
    const QQuickItem *background = item(QStringLiteral("mainBackground"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->size(), QSizeF(890, 625));
    const QImage picture = view->grab();
    // The point (74, 5) lies left of the panels, which start at 89, and above them, as they start
    // at 25, so no panel can hide what is painted there.
    EXPECT_NE(picture.pixelColor(64 + 10, 5), QColor(Qt::white)) << "the margin beside the panels";
}

TEST_F(MainFlowView, EveryBlockAndMenuIsCleanInAllLanguages)
{
    // Nothing has been opened yet: home is the block a fresh shell shows.
    expectCleanInAllLanguages(*view, QStringLiteral("main_flow"), QStringLiteral("home_block"));
    show(SidebarItems::Settings);
    expectCleanInAllLanguages(*view, QStringLiteral("main_flow"), QStringLiteral("settings_menu"));
    show(SidebarItems::PersonalSettings);
    expectCleanInAllLanguages(*view, QStringLiteral("main_flow"), QStringLiteral("personal_menu"));
    // Rows are named by the number of their enum value, so they are found whatever the language.
    // The row's extra text is read after the language round, which leaves the texts in English.
    const QQuickItem *referrals = item(QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Refferals)));
    ASSERT_TRUE(referrals);
    EXPECT_EQ(referrals->findChild<QQuickItem *>(QStringLiteral("menuRowExtraText"))->property("text").toString(),
              QStringLiteral("10%"));
}

// A binding that handed the rule the texts object (which stays the same over
// a switch) kept the names of the language the shell was built in.
TEST_F(MainFlowView, TheSidebarAndMenuNamesFollowALanguageSwitch)
{
    show(SidebarItems::Settings);
    // Both items are looked up once, before the loop: the items already on screen must change
    // their text, so looking them up again inside the loop would weaken the test.
    QQuickItem *sidebarLabel = item(QStringLiteral("sidebarItem:%1").arg(int(SidebarItems::Settings)))
                                   ->findChild<QQuickItem *>(QStringLiteral("sidebarLabel"));
    QQuickItem *faqRow = item(QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Faq)));
    ASSERT_TRUE(sidebarLabel && faqRow);
    for (const QString &language : interfaceLanguages()) {
        view->texts().setLanguage(language);
        view->settle();
        // The expected names come from the same fetchName rule, applied to the new language's
        // table. The test thus checks that the bindings run again after a switch, not how the
        // names are worded.
        const AppLocalizations *table = AppLocalizations::forLanguage(language);
        ASSERT_NE(table, nullptr) << language.toStdString();
        EXPECT_EQ(sidebarLabel->property("text").toString(), fetchName(SidebarItems::Settings, *table))
            << language.toStdString();
        EXPECT_EQ(faqRow->property("title").toString(), fetchName(SettingsMenuItems::Faq, *table))
            << language.toStdString();
    }
    view->texts().setLanguage(u"en");
}

TEST_F(MainFlowView, TheInlineDialogsAreCleanInAllLanguages)
{
    show(SidebarItems::PersonalSettings);
    // Each function is a toggle, so the loop calls it once to open the dialog and again to close
    // it. The name both finds the dialog and names its picture.
    const QList<std::pair<QString, std::function<void()>>> dialogs{
        {QStringLiteral("logoutDialog"), [this] { mainStore->toggleLogoutDialog(); }},
        {QStringLiteral("deleteAccountDialog"), [this] { mainStore->toggleDeleteAccountDialog(); }},
        {QStringLiteral("feedbackDialog"), [this] { mainStore->toggleSentFeedbackDialog(); }},
    };
    for (const auto &[name, open] : dialogs) {
        open();
        view->settle();
        // Without this stop a dialog that never opened would pass, because the bare menu behind it
        // is clean as well.
        ASSERT_NE(view->find(name), nullptr) << name.toStdString();
        expectCleanInAllLanguages(*view, QStringLiteral("main_flow"), name);
        open();
        view->settle();
        EXPECT_EQ(view->find(name), nullptr) << name.toStdString();
    }
}

// An open inline dialog holds the keyboard: the focus starts on its first
// button and Tab goes round its buttons only; Escape answers a question with
// its "No" and leaves a dialog that must be answered (one button) as it is;
// Space and Enter press the focused button.
TEST_F(MainFlowView, TheInlineDialogsWorkByKeyboard)
{
    show(SidebarItems::PersonalSettings);
    // Gives the name of the item that holds the keyboard, or an empty string when none does, so a
    // lost focus shows up as a mismatch and not as a crash.
    const auto focused = [this] {
        const QQuickItem *item = view->window().activeFocusItem();
        return item ? item->objectName() : QString();
    };
    // The key goes to the window, which passes it to the focused item, as a real key press would.
    const auto key = [this](Qt::Key key) {
        QTest::keyClick(&view->window(), key);
        view->settle();
    };

    mainStore->toggleLogoutDialog();
    view->settle();
    ASSERT_NE(view->find(QStringLiteral("logoutDialog")), nullptr);
    // The focus may arrive later than the dialog itself, hence the wait; a key sent too early
    // would go elsewhere.
    ASSERT_TRUE(AppScreenView::waitUntil([&] { return focused() == u"alertCancel"; })) << focused().toStdString();
    // With two buttons, two Tabs from \"No\" go to \"Ok\" and wrap back, and two Backtabs do the
    // same the other way. Both directions thus cross the end of the ring, and the round ends where
    // it began.
    const struct {
        Qt::Key key;
        const char *focused;
    } round[] = {{Qt::Key_Tab, "alertOk"},
                 {Qt::Key_Tab, "alertCancel"},
                 {Qt::Key_Backtab, "alertOk"},
                 {Qt::Key_Backtab, "alertCancel"}};
    for (const auto &step : round) {
        key(step.key);
        EXPECT_EQ(focused(), QLatin1String(step.focused)) << "the focus stays inside the dialog";
    }
    key(Qt::Key_Escape);
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::None) << "Escape answers no";
    EXPECT_EQ(view->find(QStringLiteral("logoutDialog")), nullptr);

    mainStore->toggleSentFeedbackDialog();
    view->settle();
    ASSERT_TRUE(AppScreenView::waitUntil([&] { return focused() == u"alertOk"; })) << focused().toStdString();
    key(Qt::Key_Escape);
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::Feedback) << "one button: Escape does nothing";
    // Space can only close the dialog if the Escape before it left the focus on the button.
    key(Qt::Key_Space);
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::None) << "Space presses the button";

    mainStore->toggleLogoutDialog();
    view->settle();
    // Either button might close the dialog, so it is this wait that makes the next check speak of
    // \"No\".
    ASSERT_TRUE(AppScreenView::waitUntil([&] { return focused() == u"alertCancel"; }));
    key(Qt::Key_Return);
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::None) << "Enter presses the focused \"No\"";
}

// Tab follows the order the buttons are drawn in, left to right ("No",
// then "Ok"); closing the dialog by Escape or by its "No" gives the focus
// back to the row that opened it, with the ring, so the person sees where
// they are again.
TEST_F(MainFlowView, TheDialogsFollowTheDrawnOrderAndGiveTheFocusBackToTheirOpener)
{
    show(SidebarItems::PersonalSettings);
    const QString exitRow = QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Exit));
    // The focused item may be an unnamed part or the ink well inside a row, so this climbs to the
    // first ancestor with a telling name. With the exit row's cardInkWell focused it gives that
    // row's \"menuRow:\" name.
    const auto focusedIn = [this]() -> QString {
        for (QQuickItem *up = view->window().activeFocusItem(); up; up = up->parentItem()) {
            if (!up->objectName().isEmpty() && up->objectName() != u"cardInkWell")
                return up->objectName();
        }
        return {};
    };
    const auto key = [this](Qt::Key key) {
        QTest::keyClick(&view->window(), key);
        view->settle();
    };
    // Returns nothing because gtest's ASSERT macros can only be used in a void function.
    const auto focusExitRow = [&] {
        QQuickItem *row = item(exitRow);
        ASSERT_NE(row, nullptr);
        // The Tab reason makes this count as focus reached by keyboard, the case in which the ring
        // is expected at the end.
        row->findChild<QQuickItem *>(QStringLiteral("cardInkWell"))->forceActiveFocus(Qt::TabFocusReason);
        view->settle();
        ASSERT_EQ(focusedIn(), exitRow);
    };

    focusExitRow();
    key(Qt::Key_Return);
    ASSERT_NE(view->find(QStringLiteral("logoutDialog")), nullptr);
    ASSERT_TRUE(AppScreenView::waitUntil([&] { return focusedIn() == u"alertCancel"; })) << focusedIn().toStdString();
    // The left edges are taken in window coordinates, since the x of each button counts only from
    // its own parent.
    QList<double> lefts{view->window().activeFocusItem()->mapToScene(QPointF(0, 0)).x()};
    key(Qt::Key_Tab);
    EXPECT_EQ(focusedIn(), QStringLiteral("alertOk"));
    lefts << view->window().activeFocusItem()->mapToScene(QPointF(0, 0)).x();
    EXPECT_LT(lefts.first(), lefts.last()) << "Tab goes left to right";
    key(Qt::Key_Backtab);
    EXPECT_EQ(focusedIn(), QStringLiteral("alertCancel"));

    const struct {
        const char *how;
        Qt::Key key;
    } closings[] = {{"Escape", Qt::Key_Escape}, {"No by Space", Qt::Key_Space}};
    for (const auto &closing : closings) {
        SCOPED_TRACE(closing.how);
        // The first round uses the dialog still open from above; Escape closes it, so the second
        // opens it again from the row. Space presses whatever has the focus, so that round must
        // first wait for \"No\".
        if (!view->find(QStringLiteral("logoutDialog"))) {
            focusExitRow();
            key(Qt::Key_Return);
            ASSERT_TRUE(AppScreenView::waitUntil([&] { return focusedIn() == u"alertCancel"; }));
        }
        key(closing.key);
        EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::None);
        // The focus comes back after the dialog has closed, possibly some turns of the event loop
        // later.
        ASSERT_TRUE(AppScreenView::waitUntil([&] { return focusedIn() == exitRow; })) << focusedIn().toStdString();
        EXPECT_TRUE(FocusKeeper::ringShown(view->window().activeFocusItem())) << "with its ring";
    }
}

TEST_F(MainFlowView, TapsReachTheStore)
{
    // Unlike show(), a real click also has to move the router, so both the store's block and the
    // location are checked.
    view->click(item(QStringLiteral("sidebarItem:%1").arg(int(SidebarItems::Settings))));
    view->settle();
    EXPECT_EQ(mainStore->navigationOpenBlock(), SidebarItems::Settings);
    EXPECT_EQ(router->location(), QStringLiteral("/settings_route"));
    ASSERT_TRUE(item(QStringLiteral("settingsMenu"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("menuRows"))->property("count").toInt(), 7) << "the log switch is on";

    view->click(item(QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Faq))));
    view->settle();
    EXPECT_EQ(mainStore->settingsOpenMenu(), SettingsMenuItems::Faq);
    EXPECT_EQ(router->location(), QStringLiteral("/faq"));

    view->click(item(QStringLiteral("sidebarItem:%1").arg(int(SidebarItems::PersonalSettings))));
    // The personal rows must be drawn before the exit row can be found and clicked.
    view->settle();
    view->click(item(QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Exit))));
    view->settle();
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::Logout);
    EXPECT_EQ(mainStore->personalSettingsOpenMenu(), SettingsMenuItems::Refferals) << "the exit row selects nothing";
    ASSERT_NE(view->find(QStringLiteral("logoutDialog")), nullptr);

    // The dialog covers the panels, not the sidebar: a sidebar tap closes it.
    view->click(item(QStringLiteral("sidebarItem:%1").arg(int(SidebarItems::Home))));
    view->settle();
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::None);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

// While the account signs out the shell shows its progress and takes no
// click; once the sign-out ended the shell is free again.
TEST_F(MainFlowView, SigningOutCoversTheShellWithItsProgress)
{
    show(SidebarItems::PersonalSettings);
    // Holds the sign-out halfway: disconnect waits on this promise, so the overlay can be examined
    // for as long as the test likes.
    SharedPromise<void> stopped;
    AccountVpn vpn;
    // Reports a tunnel that is up, so that signing out has something to disconnect.
    vpn.status = [] { return VPNStatus::connected; };
    vpn.disconnect = [stopped]() -> QCoro::Task<bool> {
        co_await stopped.future();
        co_return true;
    };
    // Shares the services with the fixture's store and differs only in its VPN hooks; the shell is
    // pointed at it for this test.
    auto signingOut = std::make_unique<UserStore>(UserStore::Dependencies{users, main, navigation, texts, vpn, {}});
    view->root()->setProperty("userStore", QVariant::fromValue<QObject *>(signingOut.get()));
    view->settle();
    QQuickItem *overlay = item(QStringLiteral("signingOutOverlay"));
    ASSERT_NE(overlay, nullptr);
    // The overlay exists all the time and only its visibility changes, so the pointer taken here
    // serves to the end.
    EXPECT_FALSE(overlay->isVisible());

    signingOut->requestLogout();
    view->settle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(item(QStringLiteral("signingOutProgress"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("main_flow"), QStringLiteral("signing_out"));
    // A click that got through would open the settings block or the logout dialog; the two checks
    // below look for each.
    view->click(item(QStringLiteral("sidebarItem:%1").arg(int(SidebarItems::Settings))));
    view->click(item(QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Exit))));
    view->settle();
    EXPECT_EQ(mainStore->navigationOpenBlock(), SidebarItems::PersonalSettings) << "a click passed the overlay";
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::None);

    // The tunnel would not stop: the sign-out ends there, and so does the cover.
    stopped.setException(std::make_exception_ptr(std::runtime_error("the tunnel would not stop")));
    // The waiting coroutine may need the event loop to resume and unwind, so the loop runs for up
    // to five seconds until the store says it has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !signingOut->isSigningOut(); }, 5000));
    view->settle();
    EXPECT_FALSE(overlay->isVisible());
    // The local store dies when this test returns, before the view does, so the shell is given
    // back the fixture's store.
    view->root()->setProperty("userStore", QVariant::fromValue<QObject *>(userStore.get()));
}

} // namespace
} // namespace orlix::test
