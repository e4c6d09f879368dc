#include "e2e/click_through/app_under_test.h"

#include "app/common_ui/app_enums.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "platform/linux/tray/qt_tray_icon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

QString sidebarItem(SidebarItems item)
{
    return QStringLiteral("sidebarItem:%1").arg(int(item));
}

// Whether the field (a kit input) holds the keyboard focus.
bool fieldFocused(ScreenDriver &driver, const QString &field)
{
    const QQuickItem *item = driver.find(field);
    const auto *input = item ? item->findChild<QQuickItem *>(QStringLiteral("inputText")) : nullptr;
    return input && input->hasActiveFocus();
}

// A point `inset` pixels inside the item's top (or bottom) edge, a quarter of
// its width in from the left, on the screen.
QPoint nearEdge(const QQuickItem *item, double inset, bool top)
{
    const double y = top ? inset : item->height() - inset;
    return item->mapToGlobal(QPointF(item->width() / 4, y)).toPoint();
}

// A point of the dialog button's cell that is not on its word: 6 px in from
// the cell's end farther from the word.
QPoint besideTheWord(const QQuickItem *cell, const QQuickItem *word)
{
    const QRectF text = word->mapRectToItem(cell, QRectF(0, 0, word->width(), word->height()));
    const double x = text.center().x() < cell->width() / 2 ? cell->width() - 6 : 6;
    return cell->mapToGlobal(QPointF(x, cell->height() / 2)).toPoint();
}

// What a screen reader finds of this application now, read over the
// desktop's accessibility bus by another process (read_tree.py): each node's
// role, name and states. Empty when the reader is not given or failed.
QJsonArray publishedTree(ScreenDriver &driver)
{
    const QString reader = qEnvironmentVariable("ORLIX_E2E_TREE_READER");
    if (reader.isEmpty())
        return {};
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {reader, QStringLiteral("OrlixVPN")});
    // The application answers the reader's questions from its event loop.
    driver.waitFor([&] { return process.state() == QProcess::NotRunning; }, 60s);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

bool holdsNode(const QJsonArray &tree, const QString &role, const std::function<bool(const QString &)> &name)
{
    for (const QJsonValue &node : tree) {
        const QJsonObject entry = node.toObject();
        if (entry.value(QStringLiteral("role")).toString() == role &&
            name(entry.value(QStringLiteral("name")).toString()))
            return true;
    }
    return false;
}

bool holdsNode(const QJsonArray &tree, const QString &role, const QString &name)
{
    return holdsNode(tree, role, [&](const QString &given) { return given == name; });
}

QString describeTree(const QJsonArray &tree)
{
    QStringList lines;
    for (const QJsonValue &node : tree) {
        const QJsonObject entry = node.toObject();
        if (entry.value(QStringLiteral("name")).toString().isEmpty())
            continue;
        lines << QString(entry.value(QStringLiteral("depth")).toInt(), u' ') +
                     entry.value(QStringLiteral("role")).toString() + QStringLiteral(" \"") +
                     entry.value(QStringLiteral("name")).toString() + u'"';
    }
    return lines.join(u'\n');
}

using ClickThrough = AppUnderTest;

// A person's first session: sign in, pick a server, connect and see where
// the traffic comes out, disconnect, sign out, and quit from the tray.
TEST_F(ClickThrough, SignInConnectDisconnectSignOutAndQuitFromTheTray)
{
    writePreferences(kTermsAccepted);
    bool quitAsked = false;
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForPage(QStringLiteral("/splash"), 60s));
        driver.shot(QStringLiteral("splash"));

        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.focusWindow());
        driver.shot(QStringLiteral("sign-in"));
        STEP(driver.click(QStringLiteral("authEmail")));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.click(QStringLiteral("authPassword")));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        driver.shot(QStringLiteral("sign-in-filled"));
        STEP(driver.click(QStringLiteral("signInButton")));

        STEP(driver.waitForPage(QStringLiteral("/home"), 60s));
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
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Connected"; }, 60s));
        // Through the tunnel the person is seen from the server's country.
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("addressCountryName")) == u"Netherlands"; }));
        EXPECT_EQ(driver.find(QStringLiteral("yourIpAddress")), nullptr);
        driver.shot(QStringLiteral("connected"));

        STEP(driver.click(QStringLiteral("connectTapTarget")));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Not connected"; }, 60s));
        driver.shot(QStringLiteral("disconnected"));

        STEP(driver.click(sidebarItem(SidebarItems::PersonalSettings)));
        const QString exitRow = QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Exit));
        STEP(driver.waitForItem(exitRow));
        STEP(driver.click(exitRow));
        STEP(driver.waitForItem(QStringLiteral("logoutDialog")));
        driver.shot(QStringLiteral("sign-out-asked"));
        STEP(driver.click(QStringLiteral("alertOk")));
        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
        driver.shot(QStringLiteral("signed-out"));

        auto tray = std::dynamic_pointer_cast<platform::QtTrayIcon>(registry.get<platform::TrayIcon>());
        STEP(tray != nullptr);
        const bool iconUp =
            driver.waitFor([&] { return tray->icon().isVisible() && !tray->icon().geometry().isEmpty(); }, 60s);
        if (!iconUp) {
            const QRect place = tray->icon().geometry();
            ADD_FAILURE() << "the tray icon: shown " << tray->icon().isVisible() << ", tray available "
                          << QSystemTrayIcon::isSystemTrayAvailable() << ", at " << place.x() << "," << place.y() << " "
                          << place.width() << "x" << place.height();
        }
        STEP(iconUp);
        STEP(driver.clickAt(tray->icon().geometry().center(), 3));
        STEP(driver.waitFor([&] { return tray->menu() && tray->menu()->isVisible(); }, 60s));
        STEP(driver.waitForExposed(tray->menu()->windowHandle()));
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
        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.focusWindow());
        STEP(driver.click(QStringLiteral("authEmail")));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.click(QStringLiteral("authPassword")));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        STEP(driver.click(QStringLiteral("signInButton")));
        STEP(driver.waitForPage(QStringLiteral("/home"), 60s));
        STEP(driver.waitForItem(QStringLiteral("serverRow:201")));
        STEP(driver.click(QStringLiteral("serverRow:201")));
        STEP(driver.click(QStringLiteral("connectTapTarget")));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Connected"; }, 60s));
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
        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.focusWindow());
        STEP(driver.click(QStringLiteral("authEmail")));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.click(QStringLiteral("authPassword")));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        STEP(driver.click(QStringLiteral("signInButton")));
        STEP(driver.waitForPage(QStringLiteral("/home"), 60s));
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

// A click anywhere in a field's box puts the cursor in it, 4 px inside its
// top or bottom edge as well as on its text line, for the 46 px fields of
// the sign-in and the 40 px search field; a dialog's button takes a click
// anywhere in its cell, beside its word too.
TEST_F(ClickThrough, FieldsAndDialogButtonsTakeClicksAcrossTheirWholeBox)
{
    writePreferences(kTermsAccepted);
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.focusWindow());
        const QString email = QStringLiteral("authEmail");
        const QString password = QStringLiteral("authPassword");
        STEP(driver.find(email) && driver.find(email)->height() == 46);
        // Each click moves the focus from the other field, so each is seen.
        const struct {
            const QString &field;
            bool top;
        } edges[] = {{password, true}, {email, true}, {password, false}, {email, false}};
        for (const auto &edge : edges) {
            STEP(driver.clickAt(nearEdge(driver.find(edge.field), 4, edge.top)));
            STEP(driver.waitFor([&] { return fieldFocused(driver, edge.field); }, 30s));
        }
        driver.shot(QStringLiteral("field-edge-focused"));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.clickAt(nearEdge(driver.find(password), 4, false)));
        STEP(driver.waitFor([&] { return fieldFocused(driver, password); }, 30s));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        STEP(driver.click(QStringLiteral("signInButton")));

        STEP(driver.waitForPage(QStringLiteral("/home"), 60s));
        const QString search = QStringLiteral("searchCountry");
        STEP(driver.waitForItem(search));
        STEP(driver.find(search)->height() == 40);
        for (const bool top : {true, false}) {
            // Tab takes the focus on to the next control first.
            STEP(driver.key({QStringLiteral("Tab")}));
            STEP(driver.waitFor([&] { return !fieldFocused(driver, search); }, 30s));
            STEP(driver.clickAt(nearEdge(driver.find(search), 4, top)));
            STEP(driver.waitFor([&] { return fieldFocused(driver, search); }, 30s));
        }

        const QString exitRow = QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Exit));
        STEP(driver.click(sidebarItem(SidebarItems::PersonalSettings)));
        STEP(driver.waitForItem(exitRow));
        const QString menuPage = driver.page();
        STEP(driver.click(exitRow));
        STEP(driver.waitForItem(QStringLiteral("logoutDialog")));
        // "No" beside its word: the dialog closes and the person stays.
        STEP(driver.clickAt(besideTheWord(driver.find(QStringLiteral("alertCancelCell")),
                                          driver.find(QStringLiteral("alertCancelText")))));
        STEP(driver.waitFor([&] { return driver.find(QStringLiteral("logoutDialog")) == nullptr; }, 30s));
        EXPECT_EQ(driver.page(), menuPage);
        STEP(driver.click(exitRow));
        STEP(driver.waitForItem(QStringLiteral("logoutDialog")));
        driver.shot(QStringLiteral("sign-out-asked"));
        // "Ok" beside its word signs out.
        STEP(driver.clickAt(
            besideTheWord(driver.find(QStringLiteral("alertOkCell")), driver.find(QStringLiteral("alertOkText")))));
        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
        endRun();
    });
    EXPECT_EQ(code, 0);
}

// What a screen reader finds over the desktop's accessibility bus: the
// window under the program's name; on the greeting the "Accept" button and
// the two documents' links; once signed in, the connect button named for
// what it does now.
TEST_F(ClickThrough, ScreenReadersFindTheGreetingAndTheConnectButton)
{
    if (qEnvironmentVariable("ORLIX_E2E_TREE_READER").isEmpty())
        GTEST_SKIP() << "needs the accessibility bus of tests/e2e/accessibility/under_xvfb_with_atspi.sh";
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForPage(QStringLiteral("/greeting"), 60s));
        STEP(driver.waitForItem(QStringLiteral("greetingAccept")));
        driver.shot(QStringLiteral("greeting"));
        QJsonArray tree;
        const auto greetingRead = [&] {
            tree = publishedTree(driver);
            return holdsNode(tree, QStringLiteral("push button"), QStringLiteral("Accept")) &&
                   holdsNode(tree, QStringLiteral("link"), QStringLiteral("Terms of Use")) &&
                   holdsNode(tree, QStringLiteral("link"), QStringLiteral("Privacy Policy"));
        };
        const bool greetingFound = driver.waitFor(greetingRead, 60s);
        EXPECT_TRUE(greetingFound) << describeTree(tree).toStdString();
        STEP(greetingFound);
        EXPECT_TRUE(holdsNode(tree, QStringLiteral("frame"), QStringLiteral("OrlixVPN")))
            << describeTree(tree).toStdString();

        STEP(driver.focusWindow());
        STEP(driver.click(QStringLiteral("greetingAccept")));
        STEP(driver.waitForItem(QStringLiteral("permissionContinue"), 60s));
        STEP(driver.click(QStringLiteral("permissionContinue")));
        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
        STEP(driver.waitForItem(QStringLiteral("signInButton")));
        STEP(driver.click(QStringLiteral("authEmail")));
        STEP(driver.type(QString::fromLatin1(kUser)));
        STEP(driver.click(QStringLiteral("authPassword")));
        STEP(driver.type(QString::fromLatin1(kPassword)));
        // Enter in the last field signs in.
        STEP(driver.key({QStringLiteral("Return")}));
        STEP(driver.waitForPage(QStringLiteral("/home"), 60s));
        STEP(driver.waitFor([&] { return driver.text(QStringLiteral("statusTitle")) == u"Not connected"; }));
        driver.shot(QStringLiteral("home"));
        const bool homeFound = driver.waitFor(
            [&] {
                tree = publishedTree(driver);
                return holdsNode(tree, QStringLiteral("push button"), QStringLiteral("Connect")) &&
                       holdsNode(tree, QStringLiteral("panel"), QStringLiteral("Home"));
            },
            60s);
        EXPECT_TRUE(homeFound) << describeTree(tree).toStdString();
        endRun();
    });
    EXPECT_EQ(code, 0);
}

// Started without a network: the splash says so and offers a retry; a retry
// while still offline keeps it there, one after the network is back goes on.
TEST_F(ClickThrough, WithoutANetworkTheSplashWaitsForARetry)
{
    writePreferences(kTermsAccepted);
    connectivity->online = false;
    const int code = run([&](ScreenDriver &driver) {
        STEP(driver.waitForItem(QStringLiteral("errorScreenRetry"), 60s));
        EXPECT_EQ(driver.page(), QStringLiteral("/splash"));
        EXPECT_FALSE(driver.text(QStringLiteral("errorScreenMessage")).isEmpty());
        driver.shot(QStringLiteral("no-internet"));

        const int asked = connectivity->checks;
        STEP(driver.click(QStringLiteral("errorScreenRetry")));
        // The retry asks again and comes back to the same message.
        STEP(driver.waitFor([&] { return connectivity->checks > asked; }));
        STEP(driver.waitFor([&] { return driver.find(QStringLiteral("errorScreenRetry")) != nullptr; }));
        EXPECT_EQ(driver.page(), QStringLiteral("/splash"));
        STEP(driver.waitForItem(QStringLiteral("errorScreenRetry")));
        driver.shot(QStringLiteral("still-offline"));

        connectivity->online = true;
        STEP(driver.click(QStringLiteral("errorScreenRetry")));
        STEP(driver.waitForPage(QStringLiteral("/auth"), 60s));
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
        STEP(driver.waitForPage(QStringLiteral("/force_update"), 60s));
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
