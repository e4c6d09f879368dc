/*
 * Checks the tray's icon, texts and menu, and the TrayStore that draws them, answers clicks and
 * carries out a quit. trayContent turns a status and a language code into what the tray shows; the
 * store hands that to a FakeTray and hears clicks through the listener it sets there. A quit shows
 * the window, has the facade disconnect if there is a connection, and destroys the window unless
 * the disconnect is refused. The FakeWindow records these steps in order, while the facade, engine
 * host and virtual time come from the VPN harness.
 */
#include "app/common_ui/kit_setup.h"
#include "app/tray/tray_menu.h"
#include "app/tray/tray_store.h"
#include "platform/api/window_control.h"
#include "unit/app/services/vpn_connection/vpn_facade_harness.h"

#include <QTimer>

namespace orlix::test {
namespace {

using platform::TrayMenuItem;

// Flattens a menu to one text per entry, so that a whole menu compares in one step. A separator
// becomes "---", and any other entry its key, label and enabled flag as 1 or 0, for example
// "show|Open app|1".
QStringList menuLines(const QList<TrayMenuItem> &menu)
{
    QStringList lines;
    for (const TrayMenuItem &item : menu)
        lines << (item.separator ? QStringLiteral("---")
                                 : QStringLiteral("%1|%2|%3").arg(item.key, item.label).arg(item.enabled));
    return lines;
}

TEST(TrayMenu, FollowsTheStatusInEnglishOrRussian)
{
    const QString connectedIcon = QStringLiteral("assets/images/logo_menu_bar_connect.png");
    const QString otherIcon = QStringLiteral("assets/images/logo_menu_bar_disconnect.png");
    struct Case {
        const char *language;
        VPNStatus status;
        const char *title;
        const char *open;
        const char *quit;
        bool connectedIcon;
    };
    // Russian needs a code equal to "ru" in any letter case: "RU" and "Ru" give it, while "ru_RU",
    // the empty code and other languages fall back to English.
    const QList<Case> cases{
        {"tr", VPNStatus::disconnected, "VPN: Not connected", "Open app", "Quit", false},
        {"de", VPNStatus::connecting, "VPN: Connecting...", "Open app", "Quit", false},
        {"en", VPNStatus::connected, "VPN: Connected", "Open app", "Quit", true},
        {"fr", VPNStatus::disconnecting, "VPN: Disconnecting", "Open app", "Quit", false},
        {"es", VPNStatus::error, "VPN: Error", "Open app", "Quit", false},
        {"", VPNStatus::disconnected, "VPN: Not connected", "Open app", "Quit", false},
        {"RU", VPNStatus::connected, "VPN: Подключено", "Открыть приложение", "Выйти", true},
        {"ru", VPNStatus::connecting, "VPN: Идет подключение...", "Открыть приложение", "Выйти", false},
        {"ru", VPNStatus::disconnecting, "VPN: Отключение", "Открыть приложение", "Выйти", false},
        {"ru", VPNStatus::disconnected, "VPN: Не подключено", "Открыть приложение", "Выйти", false},
        {"Ru", VPNStatus::error, "VPN: Ошибка", "Открыть приложение", "Выйти", false},
        {"ru_RU", VPNStatus::error, "VPN: Error", "Open app", "Quit", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.language, vpnStatusName(c.status)).toStdString());
        const TrayContent content = trayContent(c.status, QString::fromUtf8(c.language));
        EXPECT_EQ(content.iconAsset, c.connectedIcon ? connectedIcon : otherIcon);
        EXPECT_EQ(content.toolTip, QStringLiteral("OrlixVPN"));
        // The status line has an empty key and is disabled, so it serves as a heading: the first
        // case begins with "|VPN: Not connected|0".
        EXPECT_EQ(menuLines(content.menu),
                  (QStringList{QStringLiteral("|%1|0").arg(QString::fromUtf8(c.title)), "---",
                               QStringLiteral("show|%1|1").arg(QString::fromUtf8(c.open)), "---",
                               QStringLiteral("quit|%1|1").arg(QString::fromUtf8(c.quit))}));
    }
    // The comparisons above look at asset names alone. These lines make sure that each name also
    // leads to a file.
    EXPECT_FALSE(kit::assetFile(connectedIcon).isEmpty());
    EXPECT_FALSE(kit::assetFile(otherIcon).isEmpty());
}

// Keeps the last icon, tooltip and menu it was given and counts the menu's redraws, so a test can
// tell whether a later change still reached the tray.
class FakeTray final : public platform::TrayIcon {
public:
    bool isAvailable() const override { return true; }
    void setListener(Listener listener) override { this->listener = std::move(listener); }
    // The fake is given no separate call to show itself: setting an icon makes it visible, and
    // hide() takes that back.
    void setIcon(const QString &file) override
    {
        icon = file;
        shown = true;
    }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setContextMenu(const QList<TrayMenuItem> &items) override
    {
        menu = items;
        ++draws;
    }
    void hide() override { shown = false; }

    // Plays the user's choice of a menu entry. The listener is checked first because dispose()
    // empties it, and calling an empty std::function throws.
    void click(const QString &key)
    {
        if (listener.onMenuItem)
            listener.onMenuItem(key);
    }

    Listener listener;
    QString icon;
    QString toolTip;
    QList<TrayMenuItem> menu;
    bool shown = false;
    int draws = 0;
};

// Records show, hide and destroy in one list, so tests compare the order of steps and not only
// whether they happened. Handlers are dropped and the visibility stays hidden, so the window
// itself sets nothing off.
class FakeWindow final : public platform::WindowControl {
public:
    void setPreventClose(bool) override {}
    void setCloseHandler(std::function<void()>) override {}
    void setQuitHandler(std::function<void()>) override {}
    void requestQuit() override {}
    void setVisibilityHandler(std::function<void(platform::WindowVisibility)>) override {}
    platform::WindowVisibility visibility() const override { return platform::WindowVisibility::hidden; }
    // Kept out of the calls list, which would otherwise mix the tray's state with the window's own
    // steps.
    void setTrayShown(bool shown) override { trayShown = shown; }
    void show() override { calls << QStringLiteral("show"); }
    void hide() override { calls << QStringLiteral("hide"); }
    void destroy() override { calls << QStringLiteral("destroy"); }

    QStringList calls;
    bool trayShown = false;
};

class TrayStoreTest : public VpnFacadeHarness {
protected:
    void TearDown() override
    {
        // The store holds a pointer to the harness's time and callbacks that capture this fixture,
        // so it is destroyed while both still exist.
        tray.reset();
        // Work the facade still has under way (a stop the quit stopped
        // waiting for) ends on virtual time, not with the test's clock.
        test::advance(time, 10s, 500ms);
        VpnFacadeHarness::TearDown();
    }
    // Makes a facade over an engine that behaves as the scenario says, then the store over the two
    // fakes, and waits for init(). quitWait limits how long a quit waits for the engine; the long
    // default lets ordinary quits end by the engine's stop and not by this limit.
    void makeTray(platform::SimulatedEngineScenario scenario = {}, std::chrono::milliseconds quitWait = 20s)
    {
        makeFacade(std::move(scenario));
        TrayStoreDependencies dependencies;
        // A QProperty read inside a binding becomes one of its dependencies. That is how setting
        // the language later redraws the menu without any call to the store.
        dependencies.languageCode = [this] { return language.value(); };
        dependencies.vpn = facade;
        dependencies.tray = trayIcon;
        dependencies.window = window;
        dependencies.navigation = dialogs;
        // Stands in for a drawn frame: the work runs on a later turn of the event loop, and each
        // request is counted. Because the timer is tied to the context object, the work is dropped
        // if that object is destroyed first.
        dependencies.afterFrame = [this](QObject *context, std::function<void()> work) {
            ++frames;
            QTimer::singleShot(0, context, std::move(work));
        };
        dependencies.scheduler = &time;
        dependencies.quitEngineWait = quitWait;
        tray = std::make_unique<TrayStore>(std::move(dependencies));
        runSync(tray->init());
    }
    void connectFacade()
    {
        // Connects through the facade to a chosen server, not through the tray, so the store can
        // learn of it only by following the status.
        waitForInitialisation();
        const Pending<void> attempt(facade->actionConnectVpn(false, 1, {}, 101));
        drive(attempt);
        ASSERT_EQ(facade->vpnStatus(), VPNStatus::connected);
    }
    QString firstLine() const { return trayIcon->menu.isEmpty() ? QString() : trayIcon->menu.first().label; }

    QProperty<QString> language{QStringLiteral("en")};
    std::shared_ptr<FakeTray> trayIcon = std::make_shared<FakeTray>();
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::unique_ptr<TrayStore> tray;
    int frames = 0;
};

TEST_F(TrayStoreTest, TheTrayFollowsTheStatusAndTheLanguage)
{
    makeTray();
    EXPECT_TRUE(trayIcon->shown);
    EXPECT_TRUE(window->trayShown);
    EXPECT_EQ(trayIcon->icon, kit::assetFile(QStringLiteral("assets/images/logo_menu_bar_disconnect.png")));
    EXPECT_EQ(trayIcon->toolTip, QStringLiteral("OrlixVPN"));
    EXPECT_EQ(firstLine(), QStringLiteral("VPN: Not connected"));
    connectFacade();
    EXPECT_EQ(trayIcon->icon, kit::assetFile(QStringLiteral("assets/images/logo_menu_bar_connect.png")));
    EXPECT_EQ(firstLine(), QStringLiteral("VPN: Connected"));
    // The next check comes with no events driven in between, so the redraw has to happen within
    // this assignment.
    language = QStringLiteral("ru");
    EXPECT_EQ(firstLine(), QStringLiteral("VPN: Подключено"));

    // Clicks: the icon and "show" bring the window back; other keys do nothing.
    trayIcon->listener.onIconPressed();
    trayIcon->click(QStringLiteral("show"));
    // Neither an unknown key nor the empty key, which the status line carries, may reach the
    // window.
    trayIcon->click(QStringLiteral("other"));
    trayIcon->click(QString());
    // Lets work that was put off run first, so that a stray call from the last two clicks would
    // still show up in the list.
    processEvents();
    EXPECT_EQ(window->calls, (QStringList{"show", "show"}));
    runSync(tray->hideApp());
    EXPECT_EQ(window->calls.last(), QStringLiteral("hide"));

    tray->dispose();
    EXPECT_FALSE(trayIcon->shown);
    EXPECT_FALSE(window->trayShown);
    EXPECT_FALSE(trayIcon->listener.onMenuItem);
    // The fixture shares ownership of the fake tray, so its redraw count can still be read after
    // dispose(). An unchanged count shows that the store no longer follows the language.
    const int draws = trayIcon->draws;
    language = QStringLiteral("en");
    EXPECT_EQ(trayIcon->draws, draws);
}

TEST_F(TrayStoreTest, QuitWhileConnectedDisconnectsThenEnds)
{
    makeTray();
    connectFacade();
    QList<bool> quitting;
    // Each change of the flag is recorded, not only its last value: {true, false} shows one quit
    // that began once and ended once.
    QObject::connect(tray.get(), &TrayStore::isQuittingChanged, [&] { quitting << tray->isQuitting(); });
    trayIcon->click(QStringLiteral("quit"));
    // The second click arrives while the first quit is still under way. It must add nothing, hence
    // the single frame, "disconnect" and "stop" below.
    trayIcon->click(QStringLiteral("quit"));
    EXPECT_TRUE(tray->isQuitting());
    driveUntil([this] { return !tray->isQuitting(); }, 5s);
    EXPECT_EQ(window->calls, (QStringList{"show", "destroy"}));
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(host->calledMethods().count(QStringLiteral("disconnect")), 1);
    EXPECT_EQ(backend->count(QStringLiteral("stop")), 1);
    EXPECT_EQ(quitting, (QList<bool>{true, false}));
}

TEST_F(TrayStoreTest, QuitWithAnEngineThatNeverStartedStillEnds)
{
    platform::SimulatedEngineScenario broken;
    // With "initialize" failing there is never a connection to take down, so the quit has to reach
    // destroy without sending "disconnect" to the host.
    broken.failingCalls.insert(QStringLiteral("initialize"));
    makeTray(broken);
    trayIcon->click(QStringLiteral("quit"));
    driveUntil([this] { return !tray->isQuitting(); }, 5s);
    EXPECT_EQ(window->calls, (QStringList{"show", "destroy"}));
    EXPECT_FALSE(host->calledMethods().contains(QStringLiteral("disconnect")));
}

TEST_F(TrayStoreTest, QuitWithAnEngineThatDoesNotStopEndsAfterItsWait)
{
    platform::SimulatedEngineScenario stuck;
    // The engine never finishes its stop, so only the quit's own limit of 2 s can end the wait.
    // The window is then destroyed with the status still at disconnecting, and TearDown lets the
    // rest run out.
    stuck.neverStops = true;
    // Shorter than the connection's own wait for the engine's stop.
    makeTray(stuck, 2s);
    connectFacade();
    trayIcon->click(QStringLiteral("quit"));
    driveUntil([this] { return !tray->isQuitting(); }, 30s);
    EXPECT_FALSE(tray->isQuitting());
    EXPECT_EQ(window->calls, (QStringList{"show", "destroy"}));
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::disconnecting);
}

TEST_F(TrayStoreTest, AFailedDisconnectKeepsTheWindowAndAddsNoMessage)
{
    makeTray();
    connectFacade();
    // Starts from the host's present scenario and adds the refusal only once the connection is up,
    // so connecting itself is not affected.
    platform::SimulatedEngineScenario refusing = host->scenario();
    refusing.failingCalls.insert(QStringLiteral("disconnect"));
    host->setScenario(refusing);
    // The tray's own texts would be Russian; the connection service speaks
    // the interface's English.
    language = QStringLiteral("ru");
    trayIcon->click(QStringLiteral("quit"));
    driveUntil([this] { return !tray->isQuitting(); }, 30s);
    EXPECT_FALSE(tray->isQuitting());
    // There is no "destroy" here: a refused disconnect ends the quit but leaves the app open, so
    // the message has a window to appear in.
    EXPECT_EQ(window->calls, QStringList{"show"});
    EXPECT_NE(facade->vpnStatus(), VPNStatus::disconnected);
    EXPECT_EQ(dialogs->snackBars,
              QStringList{"Unable to disconnect the VPN. Try again or disconnect it in system settings."});
}

} // namespace
} // namespace orlix::test
