// The VPN facade against the devbackend program and the simulated engine: the
// server lists over HTTP page by page, favourites kept by the backend, and a
// search by address.
#include "unit/app/services/vpn_connection/connection_harness.h"

#include "integration/connection/devbackend_session.h"

#include "app/services/vpn/vpn_service.h"
#include "data/client/rest/backend_clients.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/user_repository_impl.h"
#include "data/repositories/vpn_repository_impl.h"
#include "data/source/remote/vpn/vpn_api_service.h"
#include "data/source/remote/vpn/vpn_remote_data_source.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::processEvents;
using test::runSync;
using test::waitUntil;

const QString kUser = QStringLiteral("facade@orlixvpn.invalid");
const QString kPassword = QStringLiteral("test-only password");

// The devbackend's catalogue: 232 free servers (two of them outside France),
// one premium and one private.
constexpr int kFreeServers = 232;

// Keeps the order of the list, so comparing the ids checks the sorting as well as the content.
QList<qint64> idsOf(const QList<ServerModel> &servers)
{
    QList<qint64> ids;
    for (const ServerModel &server : servers)
        ids << server.id;
    return ids;
}

// Runs a facade with a simulated engine but real HTTP repositories. SetUp signs in and builds the
// repositories and the facade without loading any server list, so a test loads what it needs
// itself.
class VpnFacadeIntegrationTest : public test::ConnectionHarness {
protected:
    void SetUp() override
    {
        ConnectionHarness::SetUp();
        ASSERT_TRUE(dir.isValid());
        auto session = test::openDevBackendSession(backendProcess, kUser, kPassword,
                                                   dir.filePath(QStringLiteral("prefs.json")), network, time);
        // A fatal failure here leaves SetUp with facade still null. GoogleTest runs TearDown even
        // then, so the cleanup has to cope with a missing facade.
        ASSERT_TRUE(session);
        preferences = session->preferences;
        auth = session->auth;
        // The session itself ends with SetUp. This copy still points at the fixture's network
        // member, which lives on.
        BackendClientDependencies deps = session->deps;
        vpn = std::make_shared<VPNRepositoryImpl>(std::make_shared<VPNRemoteDataSource>(
            std::make_shared<VPNApiService>(std::make_shared<VPNAppServerApiClient>(deps))));
        users = std::make_shared<UserRepositoryImpl>(nullptr, preferences);
        makeFacade();
    }

    void TearDown() override
    {
        // The order matters: the speed tests finish while the facade and its catalogue exist, then
        // the facade goes, then events still queued are handled, and only then does the backend
        // stop answering.
        settleSpeedTests();
        facade.reset();
        processEvents();
        backendProcess.kill();
        // kill() only asks for the end; waiting keeps the QProcess from being destroyed while its
        // program still runs.
        backendProcess.waitForFinished(5000);
        ConnectionHarness::TearDown();
    }

    void makeFacade()
    {
        host = std::make_shared<platform::SimulatedEngineHost>(platform::SimulatedEngineScenario{}, hostTimers);
        auto builder = vpnServices({vpn, users, auth}, host, navigation);
        // The callback writes into the fixture through this, so the facade must not outlive it;
        // TearDown resets it before the base class cleans up.
        facade = builder.makeVpnService(bus, [this](bool up) { stateCalls << up; });
        handler = builder.requestHandler;
    }

    // The speed tests of a load run on after it; they reach into the
    // catalogue, so it must outlive them.
    void settleSpeedTests()
    {
        if (!facade)
            return;
        // One speed test entry is awaited per loaded server: 232 + 1 + 1 = 234 after the main
        // flow, 232 when only the free list was fetched. With nothing loaded the target is 0 and
        // the condition already holds.
        const auto expected = facade->freeServers().value().size() + facade->premiumServers().value().size() +
                              facade->privateServers().value().size();
        waitUntil([&] { return facade->speedTests().value().size() >= expected; }, 20s);
        processEvents();
    }

    QTemporaryDir dir;
    QProcess backendProcess;
    QNetworkAccessManager network;
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<AuthRepositoryImpl> auth;
    std::shared_ptr<VPNRepository> vpn;
    std::shared_ptr<UserRepositoryImpl> users;
    std::unique_ptr<VpnService> facade;
};

TEST_F(VpnFacadeIntegrationTest, TheMainFlowLoadsEveryPageAndPicksTheAutomaticServer)
{
    runSync(facade->initDataMainFlow(), 20s);
    EXPECT_FALSE(facade->isLoadingInitData().value());
    const QList<ServerModel> free = facade->freeServers().value();
    ASSERT_EQ(free.size(), kFreeServers);
    EXPECT_EQ(idsOf(free.mid(0, 2)), (QList<qint64>{101, 201}));
    // Ids 101 and 201 take the first two places, which leaves 230 servers; counted from 5001, the
    // last is 5001 + 232 - 3 = 5230.
    EXPECT_EQ(free.last().id, 5001 + kFreeServers - 3);
    EXPECT_EQ(idsOf(facade->premiumServers().value()), QList<qint64>{102});
    EXPECT_EQ(idsOf(facade->privateServers().value()), QList<qint64>{401});
    EXPECT_TRUE(facade->isAutoServerSelected());
    EXPECT_FALSE(facade->autoConnectRequested().value());
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
    // The flow returns before the speed tests are done, so the map is read only after this wait.
    // Its keys are server ids as text.
    settleSpeedTests();
    EXPECT_EQ(facade->speedTests().value().value(QStringLiteral("201")).download, 80201);
}

TEST_F(VpnFacadeIntegrationTest, AFavouriteIsKeptByTheBackend)
{
    ASSERT_TRUE(runSync(facade->fetchFreeServers(), 20s));
    ServerModel chosen = facade->freeServers().value().at(150);
    ASSERT_TRUE(runSync(facade->setFavouriteServer(true, {}, chosen), 10s));
    // Storing the favourite and marking it in the loaded lists are separate steps; this one
    // updates the facade's own view.
    facade->updateFavourite(chosen.id, true);
    EXPECT_EQ(idsOf(facade->favouriteFreeServers().value()), QList<qint64>{chosen.id});

    // A fresh load shows what the backend kept.
    ASSERT_TRUE(runSync(facade->fetchFreeServers(), 20s));
    // Called without runSync and read on the next line, so its result must be in place when it
    // returns. The reload has to come before it.
    facade->fetchFreeFavouritesServers();
    EXPECT_EQ(idsOf(facade->favouriteFreeServers().value()), QList<qint64>{chosen.id});

    // No updateFavourite call follows this time, so the cleared mark has to arrive with the
    // reload.
    ASSERT_TRUE(runSync(facade->setFavouriteServer(false, {}, chosen), 10s));
    ASSERT_TRUE(runSync(facade->fetchFreeServers(), 20s));
    facade->fetchFreeFavouritesServers();
    EXPECT_TRUE(facade->favouriteFreeServers().value().isEmpty());
}

TEST_F(VpnFacadeIntegrationTest, ASearchByAddressFindsOneServerAndChangesNoList)
{
    const std::optional<ServerSearchResult> found =
        runSync(facade->searchServersByIp(QStringLiteral("198.18.0.7")), 10s);
    ASSERT_TRUE(found);
    EXPECT_EQ(idsOf(found->freeServers), QList<qint64>{5007});
    EXPECT_TRUE(found->premiumServers.isEmpty());
    EXPECT_TRUE(found->privateServers.isEmpty());
    // Nothing was loaded before the search, so empty lists here show that the match is only
    // returned, not stored in the facade.
    EXPECT_TRUE(facade->freeServers().value().isEmpty());
    EXPECT_TRUE(facade->speedTests().value().isEmpty());
}

} // namespace
} // namespace orlix
