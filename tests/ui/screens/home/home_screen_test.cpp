// The home screen over the whole application on the devbackend and the
// simulated engine: each state drawn clean in the six languages, and a
// person's road through it — connect, see the tunnel's country, disconnect.

#include "ui/layout_check.h"
#include "ui/screens/main_shell_over_backend.h"

#include "app/home/home_screen_state.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/dialog_host.h"
#include "app/router/router.h"
#include "app/stores/vpn_store.h"

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

// Puts the home screen in front of a signed-in shell and waits until its data has arrived, so a
// test body can read texts and press the button at once. The same stores that feed the screen are
// kept at hand, which lets a test wait on the state and then check what is drawn.
class HomeScreenTest : public MainShellOverBackend {
protected:
    void SetUp() override
    {
        MainShellOverBackend::SetUp();
        // A failed ASSERT in the base class returns from that function alone. Without this check
        // the set-up would go on with no shell behind it.
        if (HasFatalFailure())
            return;
        home = qobject_cast<HomeScreenState *>(shellStore(QStringLiteral("homeScreenState")));
        vpn = qobject_cast<VpnStore *>(shellStore(QStringLiteral("vpnStore")));
        // qobject_cast gives null both for a missing store and for one of another type, so this
        // one check covers both before the pointers are used.
        ASSERT_TRUE(home && vpn);
        showScreens({QStringLiteral("HomeScreen")});
        // The account, the catalogue and the VPN data are in.
        ASSERT_TRUE(waitFor([this] { return !home->isLoading() && home->hasServer() && home->addressVisible(); }))
            << home->isLoading() << home->hasServer() << home->addressVisible() << " "
            << home->addressCountryCode().toStdString() << " " << home->addressCountryName().toStdString() << " "
            << recorder.warnings().join(u'\n').toStdString();
        view->settle();
    }

    VPNStatus status() const { return vpn->stateVpn().value(); }
    QString text(const QString &objectName) { return item(objectName)->property("text").toString(); }
    // The same target connects and disconnects, so what a press does depends on the state at that
    // moment. Wait for the expected status before pressing again.
    void pressConnect()
    {
        view->click(item(QStringLiteral("connectTapTarget")));
        view->settle();
    }

    // Both stores belong to the shell's scope and are just borrowed here; they must not be deleted
    // or used once the services have been reset.
    HomeScreenState *home = nullptr;
    VpnStore *vpn = nullptr;
};

TEST_F(HomeScreenTest, EachStateIsCleanInAllLanguages)
{
    EXPECT_TRUE(item(QStringLiteral("trafficWidget"))->isVisible()) << "the demo account has a daily quota";
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("home_disconnected"));

    // An engine slow to start holds the connecting state for a while.
    platform::SimulatedEngineScenario slow;
    // The delay has to outlast the checks in all languages that follow, since the connecting state
    // ends when the engine starts. The status is read again after them to prove that they really
    // saw it.
    slow.startDelay = 8s;
    engine->setScenario(slow);
    pressConnect();
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::connecting; }));
    view->settle(300);
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("home_connecting"));
    EXPECT_EQ(status(), VPNStatus::connecting) << "the pictures took longer than the engine's start";

    // The status alone is not enough: the outbound options are waited for as well, so the picture
    // includes the picker.
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::connected && home->showsOutbound(); }))
        << vpnStatusName(status()).toStdString() << " " << home->showsOutbound();
    view->settle(600);
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("home_connected"));
    pressConnect();
    // The user's own address is back once the disconnect has ended.
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::disconnected && home->showsOwnAddress(); }));

    // The backend refuses the tunnel: the error state.
    engine->setScenario({});
    // The failure must be arranged before the press, because the press is what leads to the start
    // request.
    failNext(QStringLiteral("POST"), QStringLiteral("/api/network/start"), 400);
    pressConnect();
    // The streamed details are evaluated only when the wait fails, so the backend is asked for its
    // request list just in that case; the last twelve entries are enough to see what led up to it.
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::error; }))
        << vpnStatusName(status()).toStdString() << " dialogs "
        << locator().get<AppNavigationService>()->dialogs().count() << " "
        << seenRequests().mid(seenRequests().size() - 12).join(u'|').toStdString();
    view->settle(500);
    EXPECT_FALSE(item(QStringLiteral("yourIpLabel"))->isVisible()) << "the error state shows no address";
    // The country stays visible while the address label goes, which is the same split the rules
    // table expects for the error state.
    EXPECT_TRUE(item(QStringLiteral("addressCountryName"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("home_error"));
}

// The backend sees the user from a full-length IPv6 address: the flag stays
// whole and the address ends with an ellipsis inside the panel.
class HomeScreenSeenFromALongAddress : public HomeScreenTest {
protected:
    // The arguments must be in place before SetUp starts the backend, and the test's constructor
    // runs before SetUp. kAddress is ready here because member initialisers run before the
    // constructor's body.
    HomeScreenSeenFromALongAddress() { backendArguments << QStringLiteral("--user-ip") << kAddress; }
    // Eight groups of four digits and seven colons make 39 characters, the full written length of
    // an IPv6 address with no zeros left out.
    const QString kAddress = QStringLiteral("2001:0db8:85a3:0000:0000:8a2e:0370:7334");
};

TEST_F(HomeScreenSeenFromALongAddress, TheFlagStaysWholeAndTheAddressEndsWithAnEllipsis)
{
    // Scene coordinates make items with different parents comparable; their own x and y would each
    // count from another origin.
    const auto sceneRect = [](QQuickItem *shown) { return shown->mapRectToScene(shown->boundingRect()); };
    ASSERT_TRUE(waitFor([this] { return home->showsOwnAddress(); }));
    for (const QString &language : interfaceLanguages()) {
        SCOPED_TRACE(language.toStdString());
        // The language is switched on the running view, so this also covers a relayout and not
        // just a first layout.
        view->texts().setLanguage(language);
        view->settle();
        // The address line lays itself out again in the new language's words.
        waitFor(
            [&] {
                QQuickItem *shown = item(QStringLiteral("yourIpAddress"));
                return shown->property("truncated").toBool() &&
                       sceneRect(item(QStringLiteral("homeScreen"))).contains(sceneRect(shown));
            },
            std::chrono::seconds(5));
        // Eliding changes what is painted, not the text property, which still holds the whole
        // address. The truncated property is what shows that an ellipsis is there.
        EXPECT_EQ(text(QStringLiteral("yourIpAddress")), kAddress);
        QQuickItem *address = item(QStringLiteral("yourIpAddress"));
        EXPECT_TRUE(address->property("truncated").toBool());
        const QRectF screen = sceneRect(item(QStringLiteral("homeScreen")));
        EXPECT_TRUE(screen.contains(sceneRect(item(QStringLiteral("homeAddressFlag")))));
        EXPECT_TRUE(screen.contains(sceneRect(address)));
        // The flag must end before the address begins; containment in the screen alone would let
        // the two overlap.
        EXPECT_LE(sceneRect(item(QStringLiteral("homeAddressFlag"))).right(), sceneRect(address).left());
    }
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("home_long_address"));
}

TEST_F(HomeScreenTest, APersonConnectsSeesTheTunnelsCountryAndDisconnects)
{
    // Before: the user's own address and country, the automatic server.
    EXPECT_EQ(text(QStringLiteral("yourIpAddress")), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(text(QStringLiteral("addressCountryName")), QStringLiteral("Germany"));
    EXPECT_EQ(text(QStringLiteral("statusTitle")), QStringLiteral("Not connected"));
    EXPECT_EQ(item(QStringLiteral("statusTitle"))->property("color").value<QColor>().rgba(), 0xFFFF0000);
    EXPECT_EQ(item(QStringLiteral("serverCardRow"))->property("title").toString(), QStringLiteral("Auto"));
    EXPECT_EQ(item(QStringLiteral("connectIcon"))->property("path").toString(),
              QStringLiteral("assets/icons/connect.svg"));
    EXPECT_EQ(text(QStringLiteral("trafficUsedAmount")), QStringLiteral("50 MB"));
    // The leading space and slash belong to this text, so that the two amounts read as one: "50 MB
    // / 1024 MB".
    EXPECT_EQ(text(QStringLiteral("trafficTotalAmount")), QStringLiteral(" / 1024 MB"));

    pressConnect();
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::connected && home->showsOutbound(); }));
    view->settle(600);
    EXPECT_EQ(text(QStringLiteral("statusTitle")), QStringLiteral("Connected"));
    EXPECT_EQ(item(QStringLiteral("statusTitle"))->property("color").value<QColor>().rgba(), 0xFF14AE5C);
    EXPECT_FALSE(item(QStringLiteral("yourIpLabel"))->isVisible()) << "no address while tunnelled";
    // The user's own country is Germany as well, so this name alone cannot tell the two apart. The
    // comparison with the tunnel's address below does.
    EXPECT_EQ(text(QStringLiteral("addressCountryName")), QStringLiteral("Germany")) << "the tunnel's country";
    EXPECT_EQ(home->address(), vpn->currentConnectCountryIp());
    // Two empty strings would also be equal, so the comparison above needs this check to mean
    // anything.
    EXPECT_FALSE(home->address().isEmpty());
    EXPECT_EQ(item(QStringLiteral("serverCardRow"))->property("title").toString(), QStringLiteral("Auto · Germany"));
    EXPECT_EQ(item(QStringLiteral("connectIcon"))->property("path").toString(), QStringLiteral("assets/icons/x.svg"));
    // The ring must have arrived at its end value, not merely be on its way, which is why the view
    // is settled for longer before these checks.
    EXPECT_DOUBLE_EQ(item(QStringLiteral("connectRing"))->property("progress").toDouble(), 1.0);
    EXPECT_TRUE(item(QStringLiteral("outboundPicker"))->isVisible());
    EXPECT_FALSE(view->findObject<QObject>(QStringLiteral("ringMove"))->property("running").toBool())
        << "an idle screen runs no animation";

    pressConnect();
    // The status may read disconnected while the disconnecting flag is still set, and the screen
    // goes on showing the tunnel's location until it clears. Waiting for both avoids checking
    // halfway.
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::disconnected && !vpn->isDisconnecting(); }));
    ASSERT_TRUE(waitFor([this] { return home->showsOwnAddress(); }));
    view->settle(500);
    EXPECT_EQ(text(QStringLiteral("statusTitle")), QStringLiteral("Not connected"));
    EXPECT_TRUE(item(QStringLiteral("yourIpLabel"))->isVisible());
    EXPECT_EQ(text(QStringLiteral("yourIpAddress")), QStringLiteral("203.0.113.7"));
    EXPECT_FALSE(item(QStringLiteral("outboundPicker"))->isVisible());
    // Exactly 0.0 shows that the ring went past the 0.15 of the disconnecting step and finished
    // the disconnected one.
    EXPECT_DOUBLE_EQ(item(QStringLiteral("connectRing"))->property("progress").toDouble(), 0.0);
}

} // namespace
} // namespace orlix::test
