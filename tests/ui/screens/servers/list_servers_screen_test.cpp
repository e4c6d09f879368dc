// The server list over the whole application on the devbackend and the
// simulated engine: the list, a search, the empty favourites and a failed
// load with its retry drawn clean in the six languages; a person picks a
// server beside the home screen, connects, sees that country, and
// disconnects.

#include "ui/layout_check.h"
#include "ui/screens/main_shell_over_backend.h"

#include "app/common_ui/focus_keeper.h"
#include "app/home/home_screen_state.h"
#include "app/home/server_list_state.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/stores/vpn_store.h"
#include "platform/linux/engine/service_engine_host.h"

#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

class ListServersScreenTest : public MainShellOverBackend {
protected:
    void openList(const QStringList &screens = {QStringLiteral("ListServersScreen")})
    {
        servers = qobject_cast<ServerListState *>(shellStore(QStringLiteral("serverListState")));
        home = qobject_cast<HomeScreenState *>(shellStore(QStringLiteral("homeScreenState")));
        vpn = qobject_cast<VpnStore *>(shellStore(QStringLiteral("vpnStore")));
        ASSERT_TRUE(servers && home && vpn);
        showScreens(screens);
        ASSERT_TRUE(
            waitFor([this] { return servers->area() != ServerListState::Area::Loading && !home->isLoading(); }));
        // The lists load side by side: the rows of the one a test picks from
        // may come a turn later than the first list.
        ASSERT_TRUE(waitFor([this] {
            view->settle();
            return view->find(QStringLiteral("serverRow:201")) != nullptr;
        }));
    }
    // The list drawn and its load over, however it ended.
    void showListUntilLoaded()
    {
        servers = qobject_cast<ServerListState *>(shellStore(QStringLiteral("serverListState")));
        vpn = qobject_cast<VpnStore *>(shellStore(QStringLiteral("vpnStore")));
        ASSERT_TRUE(servers && vpn);
        showScreens({QStringLiteral("ListServersScreen")});
        ASSERT_TRUE(waitFor([this] { return !vpn->isLoadingInitVPN(); }));
        view->settle();
    }
    int lines() const { return servers->lines()->rowCount(); }
    VPNStatus status() const { return vpn->stateVpn().value(); }
    void type(const QString &text)
    {
        view->click(item(QStringLiteral("searchCountry")));
        for (const QChar letter : text)
            QTest::keyClick(&view->window(), letter.toLatin1());
        view->settle();
    }

    ServerListState *servers = nullptr;
    HomeScreenState *home = nullptr;
    VpnStore *vpn = nullptr;
};

TEST_F(ListServersScreenTest, TheListASearchAndTheEmptyFavouritesAreCleanInAllLanguages)
{
    openList();
    ASSERT_EQ(servers->area(), ServerListState::Area::List);
    // Every page of the catalogue: one VIP, 232 free over three pages, one
    // premium server, each section with its title.
    EXPECT_EQ(lines(), 1 + 1 + 1 + 232 + 1 + 1);
    EXPECT_TRUE(item(QStringLiteral("autoServerRow"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("servers_list"));

    type(QStringLiteral("nether"));
    ASSERT_TRUE(waitFor([this] { return lines() == 2; }));
    view->settle();
    EXPECT_NE(view->find(QStringLiteral("serverRow:201")), nullptr);
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("servers_search"));

    view->click(item(QStringLiteral("serverTab1")));
    view->settle();
    EXPECT_EQ(vpn->currentTabVariant().value(), TabVariantServers::favourites);
    ASSERT_EQ(servers->area(), ServerListState::Area::Empty) << "no favourites yet";
    EXPECT_FALSE(item(QStringLiteral("autoServerRow"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("serverListEmpty"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("servers_empty"));
}

TEST_F(ListServersScreenTest, AHeartMakesAFavouriteThatTheFavouritesTabShows)
{
    openList();
    view->click(item(QStringLiteral("serverRow:201"))->findChild<QQuickItem *>(QStringLiteral("serverHeart")));
    ASSERT_TRUE(waitFor([this] { return vpn->filteredFavouriteFreeServers().value().size() == 1; }));
    view->click(item(QStringLiteral("serverTab1")));
    view->settle();
    ASSERT_EQ(servers->area(), ServerListState::Area::List);
    EXPECT_EQ(lines(), 2);
    EXPECT_NE(view->find(QStringLiteral("serverRow:201")), nullptr);
}

TEST_F(ListServersScreenTest, APersonPicksAServerConnectsSeesItsCountryAndDisconnects)
{
    openList({QStringLiteral("ListServersScreen"), QStringLiteral("HomeScreen")});
    EXPECT_TRUE(servers->isAutoSelected());
    view->click(item(QStringLiteral("serverRow:201")));
    ASSERT_TRUE(waitFor([this] { return vpn->selectedVPNServer().value().id == 201; }));
    view->settle();
    EXPECT_FALSE(servers->isAutoSelected());
    EXPECT_EQ(item(QStringLiteral("serverCardRow"))->property("title").toString(), QStringLiteral("Netherlands"));
    EXPECT_EQ(status(), VPNStatus::disconnected) << "a choice while disconnected only selects";

    view->click(item(QStringLiteral("connectTapTarget")));
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::connected; }));
    ASSERT_TRUE(waitFor([this] { return home->addressCountryName() == QStringLiteral("Netherlands"); }));
    view->settle(600);
    EXPECT_EQ(item(QStringLiteral("statusTitle"))->property("text").toString(), QStringLiteral("Connected"));
    EXPECT_EQ(item(QStringLiteral("addressCountryName"))->property("text").toString(), QStringLiteral("Netherlands"));
    EXPECT_EQ(vpn->currentConnectCountryIp(), QStringLiteral("203.0.113.21")) << "the chosen server's address";
    EXPECT_FALSE(item(QStringLiteral("yourIpLabel"))->isVisible());
    expectCleanScene(*view, QStringLiteral("screens"), QStringLiteral("servers_and_home_connected"));

    view->click(item(QStringLiteral("connectTapTarget")));
    ASSERT_TRUE(waitFor([this] { return status() == VPNStatus::disconnected && !vpn->isDisconnecting(); }));
    ASSERT_TRUE(waitFor([this] { return home->showsOwnAddress(); }));
    view->settle(500);
    EXPECT_EQ(item(QStringLiteral("statusTitle"))->property("text").toString(), QStringLiteral("Not connected"));
    EXPECT_EQ(item(QStringLiteral("yourIpAddress"))->property("text").toString(), QStringLiteral("203.0.113.7"));
}

// By keyboard: Down and Up walk the server rows in the list's order, over
// the section titles and through rows the list makes only as they scroll
// into sight; on the last row Down keeps the focus there (and on the first,
// Up), with its ring.
TEST_F(ListServersScreenTest, ArrowsWalkTheServerRowsAndKeepTheFocusAtTheEnds)
{
    openList();
    ASSERT_EQ(servers->area(), ServerListState::Area::List);
    QAbstractItemModel *model = servers->lines();
    const QHash<int, QByteArray> names = model->roleNames();
    const int idRole = names.key("serverId");
    const int titleRole = names.key("isTitle");
    QList<int> order;
    for (int line = 0; line < model->rowCount(); ++line) {
        if (!model->data(model->index(line, 0), titleRole).toBool())
            order << model->data(model->index(line, 0), idRole).toInt();
    }
    ASSERT_GT(order.size(), 30);

    const auto focusedServer = [this]() -> int {
        for (QQuickItem *up = view->window().activeFocusItem(); up; up = up->parentItem()) {
            if (up->objectName().startsWith(u"serverRow:"))
                return up->objectName().mid(10).toInt();
        }
        return -1;
    };
    const auto press = [this](Qt::Key key) {
        QTest::keyClick(&view->window(), key);
        view->settle();
    };
    const auto focusRow = [this](int id) {
        // The list makes its rows as they come into sight, on a later frame.
        const QString name = QStringLiteral("serverRow:%1").arg(id);
        ASSERT_TRUE(waitFor([&] { return view->find(name) != nullptr; })) << name.toStdString();
        QQuickItem *row = item(name);
        ASSERT_NE(row, nullptr);
        row->findChild<QQuickItem *>(QStringLiteral("cardInkWell"))->forceActiveFocus(Qt::TabFocusReason);
        view->settle();
    };

    focusRow(order.first());
    press(Qt::Key_Up);
    EXPECT_EQ(focusedServer(), order.first()) << "Up on the first row keeps the focus";
    for (int step = 1; step < 40; ++step) {
        press(Qt::Key_Down);
        // A row scrolled into sight by the press is made on a later frame.
        waitFor([&] { return focusedServer() == order.at(step); }, std::chrono::seconds(5));
        ASSERT_EQ(focusedServer(), order.at(step)) << "Down number " << step;
    }
    press(Qt::Key_Up);
    EXPECT_EQ(focusedServer(), order.at(38));

    auto *list = qobject_cast<QQuickItem *>(item(QStringLiteral("serverList")));
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    view->settle();
    focusRow(order.at(order.size() - 3));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(focusedServer(), order.last());
    for (int presses = 0; presses < 3; ++presses) {
        press(Qt::Key_Down);
        EXPECT_EQ(focusedServer(), order.last()) << "Down on the last row keeps the focus";
        EXPECT_TRUE(FocusKeeper::ringShown(view->window().activeFocusItem()));
    }
    press(Qt::Key_Up);
    EXPECT_EQ(focusedServer(), order.at(order.size() - 2));
}

// The first server list fails to load, and the load stops there.
class ListServersFailedLoad : public ListServersScreenTest {
protected:
    void beforeShell() override { failNext(QStringLiteral("GET"), QStringLiteral("/api/network_node"), 500, 1); }
};

TEST_F(ListServersFailedLoad, AFailedLoadShowsTheErrorCleanInAllLanguagesAndARetryLoadsTheList)
{
    ASSERT_NO_FATAL_FAILURE(showListUntilLoaded());
    // No server could be chosen: the error with its retry, not placeholders
    // that wait for good.
    EXPECT_EQ(vpn->selectedServerId(), 0);
    EXPECT_TRUE(vpn->isInitVPNFailed());
    EXPECT_EQ(servers->area(), ServerListState::Area::Failed);
    EXPECT_FALSE(item(QStringLiteral("serverListLoading"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("serverListError"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("errorScreenRetry"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("servers_error"));

    // The backend answers again: the retry loads the servers and the list
    // replaces the error.
    const auto loadsBefore = seenRequests().count(QStringLiteral("GET /api/network_node"));
    view->click(item(QStringLiteral("errorScreenRetry")));
    ASSERT_TRUE(waitFor([this] { return servers->area() == ServerListState::Area::List; }));
    view->settle();
    EXPECT_GT(seenRequests().count(QStringLiteral("GET /api/network_node")), loadsBefore);
    EXPECT_FALSE(vpn->isInitVPNFailed());
    EXPECT_FALSE(item(QStringLiteral("serverListError"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("serverList"))->isVisible());
    EXPECT_EQ(lines(), 1 + 1 + 1 + 232 + 1 + 1);
}

// The engine service is the engine, and there is no system bus at all: the
// failed load names the unreachable service, not the internet.
class ListServersWithoutASystemBus : public ListServersScreenTest {
protected:
    void addPlugins(platform::PluginRegistry &registry) override
    {
        ListServersScreenTest::addPlugins(registry);
        registry.add<platform::EngineChannel>(
            std::make_shared<platform::ServiceEngineHost>(QDBusConnection(QStringLiteral("orlix-no-system-bus"))));
    }
};

TEST_F(ListServersWithoutASystemBus, TheFailedLoadSaysTheEngineServiceCannotBeReachedInEachLanguage)
{
    ASSERT_NO_FATAL_FAILURE(showListUntilLoaded());
    ASSERT_EQ(servers->area(), ServerListState::Area::Failed);
    EXPECT_EQ(vpn->initVPNFailureText(), TextKey::vpnServiceUnreachable);
    for (const char *language : {"en", "de", "es", "fr", "ru", "tr"}) {
        SCOPED_TRACE(language);
        const AppLocalizations &texts = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
        EXPECT_EQ(servers->failureText(QString::fromLatin1(language)), texts.vpnServiceUnreachable());
        EXPECT_NE(servers->failureText(QString::fromLatin1(language)), texts.errorNoInternetMessage());
    }
    EXPECT_EQ(item(QStringLiteral("errorScreenMessage"))->property("text").toString(),
              lookupAppLocalizations(QLocale(QStringLiteral("en"))).vpnServiceUnreachable());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("servers_no_engine_service"));
}

} // namespace
} // namespace orlix::test
