#include "e2e/click_through/app_under_test.h"

#include "app/common_ui/app_enums.h"
#include "platform/linux/tray/qt_tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QQuickItem>
#include <QSystemTrayIcon>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

QString sidebarItem(SidebarItems item)
{
    return QStringLiteral("sidebarItem:%1").arg(int(item));
}

// Terms accepted before: start-up goes from the splash to the sign-in (the
// greeting has its own tests).
const QJsonObject kTermsAccepted{{QStringLiteral("privacy"), QStringLiteral("false")}};

// A step that did not happen ends the run at once with what was on screen.
#define STEP(done)                                                                                                     \
    do {                                                                                                               \
        if (!(done)) {                                                                                                 \
            ADD_FAILURE() << #done << ": " << driver.lastError().toStdString() << " (picture "                         \
                          << driver.shot(QStringLiteral("failed")).toStdString() << ")";                               \
            endRun(1);                                                                                                 \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

using ClickThrough = AppUnderTest;

// A person's first session: sign in, pick a server, connect and see where
// the traffic comes out, disconnect, sign out, and quit from the tray.
TEST_F(ClickThrough, SignInConnectDisconnectSignOutAndQuitFromTheTray)
{
    writePreferences(kTermsAccepted);
    bool quitAsked = false;
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForPage(QStringLiteral("/splash"), 10s));
        driver.shot(QStringLiteral("splash"));

        STEP(driver.waitForPage(QStringLiteral("/auth"), 30s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.focusWindow());
        driver.shot(QStringLiteral("sign-in"));
        STEP(driver.click(QStringLiteral("authEmail")));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.click(QStringLiteral("authPassword")));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        driver.shot(QStringLiteral("sign-in-filled"));
        STEP(driver.click(QStringLiteral("signInButton")));

        STEP(driver.waitForPage(QStringLiteral("/home"), 30s));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Not connected"; }));
        // Without the tunnel the person's own address shows, with its country.
        STEP(driver.waitFor([&] { return !driver.text(QStringLiteral("yourIpAddress")).isEmpty(); }));
        EXPECT_FALSE(driver.text(QStringLiteral("addressCountryName")).isEmpty());
        driver.shot(QStringLiteral("home"));

        // The home block shows the server list beside the home screen.
        STEP(driver.waitForItem(QStringLiteral("serverRow:201")));
        STEP(driver.click(QStringLiteral("serverRow:201")));
        STEP(driver.waitFor([&] {
            const QQuickItem *card = driver.find(QStringLiteral("serverCardRow"));
            return card && card->property("title").toString() == u"Netherlands";
        }));
        driver.shot(QStringLiteral("server-picked"));

        STEP(driver.click(QStringLiteral("connectTapTarget")));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Connected"; }, 30s));
        // Through the tunnel the person is seen from the server's country.
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("addressCountryName")) == u"Netherlands"; }));
        EXPECT_EQ(driver.find(QStringLiteral("yourIpAddress")), nullptr);
        driver.shot(QStringLiteral("connected"));

        STEP(driver.click(QStringLiteral("connectTapTarget")));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Not connected"; }, 30s));
        driver.shot(QStringLiteral("disconnected"));

        STEP(driver.click(sidebarItem(SidebarItems::PersonalSettings)));
        const QString exitRow = QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Exit));
        STEP(driver.waitForItem(exitRow));
        STEP(driver.click(exitRow));
        STEP(driver.waitForItem(QStringLiteral("logoutDialog")));
        driver.shot(QStringLiteral("sign-out-asked"));
        STEP(driver.click(QStringLiteral("alertOk")));
        STEP(driver.waitForPage(QStringLiteral("/auth"), 30s));
        driver.shot(QStringLiteral("signed-out"));

        auto tray = std::dynamic_pointer_cast<platform::QtTrayIcon>(registry.get<platform::TrayIcon>());
        STEP(tray != nullptr);
        const bool iconUp =
            driver.waitFor([&] { return tray->icon().isVisible() && !tray->icon().geometry().isEmpty(); }, 40s);
        if (!iconUp) {
            const QRect place = tray->icon().geometry();
            ADD_FAILURE() << "the tray icon: shown " << tray->icon().isVisible() << ", tray available "
                          << QSystemTrayIcon::isSystemTrayAvailable() << ", at " << place.x() << "," << place.y() << " "
                          << place.width() << "x" << place.height();
        }
        STEP(iconUp);
        STEP(driver.clickAt(tray->icon().geometry().center(), 3));
        STEP(driver.waitFor([&] { return tray->menu() && tray->menu()->isVisible(); }, 10s));
        driver.shot(QStringLiteral("tray-menu"));
        QMenu *menu = tray->menu();
        const QList<QAction *> actions = menu->actions();
        STEP(!actions.isEmpty() && actions.last()->text() == u"Quit");
        quitAsked = true;
        // The application ends its event loop itself.
        STEP(driver.clickAt(menu->mapToGlobal(menu->actionGeometry(actions.last()).center())));
    });
    EXPECT_TRUE(quitAsked);
    EXPECT_EQ(code, 0) << "the application did not end through the tray's Quit";
}

// Started without a network: the splash says so and offers a retry; a retry
// while still offline keeps it there, one after the network is back goes on.
TEST_F(ClickThrough, WithoutANetworkTheSplashWaitsForARetry)
{
    writePreferences(kTermsAccepted);
    connectivity->online = false;
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForItem(QStringLiteral("errorScreenRetry"), 30s));
        EXPECT_EQ(driver.page(), QStringLiteral("/splash"));
        EXPECT_FALSE(driver.text(QStringLiteral("errorScreenMessage")).isEmpty());
        driver.shot(QStringLiteral("no-internet"));

        STEP(driver.click(QStringLiteral("errorScreenRetry")));
        // The retry asks again and comes back to the same message.
        STEP(driver.waitFor([&] { return driver.find(QStringLiteral("errorScreenRetry")) != nullptr; }, 10s));
        driver.waitFor([] { return false; }, 1500ms);
        EXPECT_EQ(driver.page(), QStringLiteral("/splash"));
        STEP(driver.waitForItem(QStringLiteral("errorScreenRetry")));
        driver.shot(QStringLiteral("still-offline"));

        connectivity->online = true;
        STEP(driver.click(QStringLiteral("errorScreenRetry")));
        STEP(driver.waitForPage(QStringLiteral("/auth"), 30s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        driver.shot(QStringLiteral("online-again"));
        endRun();
    });
    EXPECT_EQ(code, 0);
}

// A backend that no longer serves this version: start-up ends on the page
// that sends the person to the update, with nothing behind it.
TEST_F(ClickThrough, ABackendThatForcesAnUpdateStopsAtTheUpdatePage)
{
    writePreferences(kTermsAccepted);
    control(QStringLiteral("/__control/app_config"),
            R"({"standing": {"status": 200, "body": {"update": {"status": "required", "latest_version": "9.0.0",
                "latest_build": 90, "store_url": "https://store.orlixvpn.invalid/app"}, "config_ttl_sec": 3600}}})");
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForPage(QStringLiteral("/force_update"), 30s));
        STEP(driver.waitForItem(QStringLiteral("forceUpdateButton")));
        EXPECT_FALSE(driver.text(QStringLiteral("forceUpdateTitle")).isEmpty());
        driver.shot(QStringLiteral("forced-update"));
        // Nothing moves on by itself.
        driver.waitFor([] { return false; }, 3s);
        EXPECT_EQ(driver.page(), QStringLiteral("/force_update"));
        endRun();
    });
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace orlix::test
