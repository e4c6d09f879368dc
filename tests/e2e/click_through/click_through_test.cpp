#include "e2e/click_through/app_under_test.h"

#include "app/common_ui/app_enums.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "platform/linux/tray/qt_tray_icon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QMenu>
#include <QProcess>
#include <QQuickItem>
#include <QSystemTrayIcon>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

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

// A desktop with a window manager and no tray: the close button cannot hide
// the window where nothing would bring it back, so it ends the program the
// tray's way, the tunnel first.
TEST_F(ClickThrough, WithoutATrayClosingTheWindowDisconnectsAndQuits)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray host runs on this display";
    writePreferences(kTermsAccepted);
    bool closeAsked = false;
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForPage(QStringLiteral("/auth"), 30s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.focusWindow());
        STEP(driver.click(QStringLiteral("authEmail")));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.click(QStringLiteral("authPassword")));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        STEP(driver.click(QStringLiteral("signInButton")));
        STEP(driver.waitForPage(QStringLiteral("/home"), 30s));
        STEP(driver.waitForItem(QStringLiteral("serverRow:201")));
        STEP(driver.click(QStringLiteral("serverRow:201")));
        STEP(driver.click(QStringLiteral("connectTapTarget")));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Connected"; }, 30s));
        driver.shot(QStringLiteral("connected"));
        STEP(driver.focusWindow());
        closeAsked = true;
        // The window manager's own key for closing the focused window.
        STEP(driver.key({QStringLiteral("alt+F4")}));
    });
    EXPECT_TRUE(closeAsked);
    EXPECT_EQ(code, 0) << "closing the window did not end the application";
    auto engine = std::dynamic_pointer_cast<platform::SimulatedEngineHost>(registry.get<platform::EngineChannel>());
    ASSERT_NE(engine, nullptr);
    const QStringList calls = engine->calledMethods();
    ASSERT_TRUE(calls.contains(u"connect"_s));
    EXPECT_GT(calls.lastIndexOf(u"disconnect"_s), calls.lastIndexOf(u"connect"_s)) << calls.join(u' ').toStdString();
    EXPECT_EQ(engine->serviceState(), 0) << "the engine still runs";
}

// No Secret Service on the session bus (none installed, none started): the
// sign-in still opens the home screen, says once that it will not be
// remembered, and the next start of the program is signed out.
TEST_F(ClickThrough, WithoutAKeyringTheSignInLastsForThisRunOnly)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus || bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")) ||
        bus->activatableServiceNames().value().contains(QStringLiteral("org.freedesktop.secrets")))
        GTEST_SKIP() << "a Secret Service is on this session bus";
    writePreferences(kTermsAccepted);
    const QString notice = QStringLiteral(
        "The system keyring is missing or locked, so this sign-in will not be remembered after you quit the app. "
        "To stay signed in, install or unlock a Secret Service keyring such as GNOME Keyring.");
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForPage(QStringLiteral("/auth"), 30s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.focusWindow());
        STEP(driver.click(QStringLiteral("authEmail")));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.click(QStringLiteral("authPassword")));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        STEP(driver.click(QStringLiteral("signInButton")));
        STEP(driver.waitForPage(QStringLiteral("/home"), 30s));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("snackBarText")) == notice; }));
        driver.shot(QStringLiteral("signed-in-for-this-run"));
        // Signed in: the account's requests carry the token kept in memory.
        STEP(driver.waitFor([&] { return !driver.text(QStringLiteral("yourIpAddress")).isEmpty(); }));
        endRun(0);
    });
    ASSERT_EQ(code, 0);

    // The next start, as the program itself: signed out.
    QProcess next;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    next.setProcessEnvironment(environment);
    next.start(QStringLiteral(ORLIX_BIN_DIR "/orlixvpn"),
               {QStringLiteral("--smoke-test"), QStringLiteral("--engine=simulated"),
                QStringLiteral("--api-base=") + address + QStringLiteral("/api")});
    ASSERT_TRUE(next.waitForFinished(60000));
    const QByteArray out = next.readAllStandardOutput();
    const QJsonObject report = QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    EXPECT_EQ(report.value(QStringLiteral("page")).toString(), QStringLiteral("/auth"))
        << out.toStdString() << next.readAllStandardError().toStdString();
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
