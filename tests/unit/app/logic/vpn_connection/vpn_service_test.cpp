/*
 * Runs VpnService, here called the facade, through its start-up: initialising the engine, loading
 * the server lists, choosing a server and asking before the first automatic connection. The engine
 * is simulated, the lists come from CatalogueRepository, dialogs are answered by
 * AnsweringNavigation, and preferences live in a file in a temporary directory. A test typically
 * writes preferences with store(), builds the service with makeFacade(), runs initDataMainFlow()
 * and reads the resulting values. A restart is played by dropping the facade, reopening the
 * preferences and building it again.
 */
#include "app/logic/services/vpn/confirmation_alert_dialog_model.h"
#include "app/logic/services/vpn/fixed_servers.h"
#include "app/logic/services/vpn/vpn_service.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/user_repository_impl.h"
#include "support/fake_keychain.h"
#include "unit/app/logic/vpn_connection/connection_harness.h"

#include <QPointer>
#include <QTemporaryDir>

namespace orlix::test {
namespace {

using platform::SimulatedEngineScenario;

// Fills in only what these tests look at. The country id goes into both the server and its
// country, and the name, such as "Country NL", is what the first-connect question shows.
ServerModel catalogueServer(qint64 id, qint64 countryId, const char *iso, const char *ip)
{
    ServerModel model;
    model.id = id;
    model.countryId = countryId;
    model.ip = QString::fromLatin1(ip);
    model.country.id = countryId;
    model.country.isoName = QString::fromLatin1(iso);
    model.country.name = QStringLiteral("Country %1").arg(iso);
    return model;
}

// The connect road's fake for sessions; the catalogue from lists set by the
// test, one page each, with a list that can be made to fail.
class CatalogueRepository final : public test::BaseVpnRepository {
public:
    explicit CatalogueRepository(std::shared_ptr<FakeVpnRepository> road) : road_(std::move(road)) {}

    QCoro::Task<RemoteResult<bool>> fetchHealthcheck(Json query) override
    {
        return road_->fetchHealthcheck(std::move(query));
    }
    QCoro::Task<RemoteResult<VpnConfigModel>> setVpnConfig(bool automatic, qint64 countryId, qint64 serverId) override
    {
        return road_->setVpnConfig(automatic, countryId, serverId);
    }
    QCoro::Task<RemoteResult<bool>> setVpnDisconnect() override { return road_->setVpnDisconnect(); }
    QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> fetchVPNServers(Json query) override
    {
        // The filter arrives as a string that itself holds JSON, so it needs a parse of its own.
        const Json where = Json::parse(query["where"].get<std::string>());
        // {"private": true} gives private, {"for_free_use": true} gives free, and a filter with
        // neither set to true gives premium. The private flag is looked at first and wins if both
        // are set.
        const QString list = where.contains("private") && where["private"].get<bool>() ? QStringLiteral("private")
                             : where.contains("for_free_use") && where["for_free_use"].get<bool>()
                                 ? QStringLiteral("free")
                                 : QStringLiteral("premium");
        // Written down before the failure check, so a list that fails still counts as asked for.
        requested << list;
        if (failing == list)
            co_return RemoteResult<PaginationModel<ServerModel>>(
                std::unexpected(remoteFailure(RemoteExceptionKind::serverUndefined, 500)));
        PaginationModel<ServerModel> page;
        // A list the test never set comes back as an empty page, not as an error. The total equals
        // the number of items, so nothing points to a second page.
        page.items = lists.value(list);
        page.maxResults = 100;
        page.page = 1;
        page.total = page.items.size();
        co_return page;
    }
    // The facade measures the servers it shows.
    QCoro::Task<RemoteResult<SpeedtestModel>> fetchServerSpeedtest(qint64) override { co_return SpeedtestModel{}; }

    QHash<QString, QList<ServerModel>> lists;
    QString failing;
    QStringList requested;

private:
    std::shared_ptr<FakeVpnRepository> road_;
};

// Dialogs the test answers: every alert dialog is built, written down, and
// answered as the test said (confirm, or a tap outside).
class AnsweringNavigation final : public NavigationService {
public:
    void showSnackBar(const QString &, SnackBarType) override {}
    QCoro::Task<> showAlertDialog(DialogBuilder builder, bool barrierDismissible) override
    {
        // Lives in the coroutine frame, so it's still there for the dialog while a held answer is
        // awaited.
        QObject context;
        // Other kinds of dialog give null here and end at once, neither recorded nor answered.
        auto *dialog = qobject_cast<ConfirmationAlertDialogModel *>(builder(&context));
        if (dialog) {
            shown << dialog->title() + QStringLiteral(" | ") + dialog->message();
            dismissible << barrierDismissible;
            if (hold) {
                // Each held dialog gets a new promise, so an answer given to an earlier one can't
                // release it.
                open = SharedPromise<void>();
                co_await open.future();
            }
            // Read after the wait, so for a held dialog the value set by answer() decides. Not
            // calling confirm() is the tap outside.
            if (confirm)
                dialog->confirm();
        }
    }
    // The user answers a held dialog.
    void answer(bool yes)
    {
        // Must be set before the promise is fulfilled, because the waiting coroutine reads it when
        // it resumes.
        confirm = yes;
        hold = false;
        open.setValue();
    }
    void pop() override {}
    QCoro::Task<> showErrorDialog(ErrorDialogRequest) override { co_return; }
    bool isErrorDialogShown() const override { return false; }

    bool confirm = false;
    bool hold = false;
    SharedPromise<void> open;
    QStringList shown;
    QList<bool> dismissible;
};

// Wraps the shared future in a task so that runSync() can drive it. The future is taken by value
// and so stays alive in the coroutine frame.
QCoro::Task<> awaitShared(SharedFuture<void> future)
{
    co_await future;
}

// Adds preferences, catalogue and dialogs to the connection harness. Each test builds its own
// facade, after setting up what the service should find.
class VpnServiceTest : public ConnectionHarness {
protected:
    void SetUp() override
    {
        ConnectionHarness::SetUp();
        ASSERT_TRUE(dir.isValid());
        openPreferences();
        // The default catalogue: two free servers with 101 first, and empty premium and private
        // lists.
        catalogue->lists.insert(QStringLiteral("free"), {catalogueServer(101, 1, "DE", "203.0.113.11"),
                                                         catalogueServer(201, 2, "NL", "203.0.113.21")});
    }
    void TearDown() override
    {
        // The service was built with the harness's bus, session and timers, so it goes before the
        // harness takes those down.
        facade.reset();
        ConnectionHarness::TearDown();
    }
    // A new process reads the same preferences file.
    void openPreferences()
    {
        preferences = std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath("prefs.json")),
                                                       std::make_shared<FakeKeychain>());
        users = std::make_shared<UserRepositoryImpl>(nullptr, preferences);
    }
    void store(bool recommended, bool autoconnect, std::optional<ServerModel> lastSelected = std::nullopt,
               std::optional<ServerModel> lastConnected = std::nullopt)
    {
        // The two strategy flags are written as opposites, so exactly one of them is on.
        runSync(users->saveRecommended(recommended));
        runSync(users->saveLastSelected(!recommended));
        runSync(users->saveAutoConnect(autoconnect));
        // A server that isn't given is not written, so one stored earlier stays in the
        // preferences.
        if (lastSelected)
            runSync(users->saveLastSelectedServer(*lastSelected));
        if (lastConnected)
            runSync(users->saveLastConnectedServer(*lastConnected));
    }
    void makeFacade(SimulatedEngineScenario scenario = {})
    {
        // A new host for each facade, so its list of called methods starts empty.
        host = std::make_shared<platform::SimulatedEngineHost>(std::move(scenario), hostTimers);
        auto builder = vpnServices({catalogue, users, session}, host, dialogs);
        facade = builder.makeVpnService(bus, [this](bool up) { stateCalls << up; });
        handler = builder.requestHandler;
    }
    void waitForInitialisation() { runSync(awaitShared(facade->initialization())); }

    QTemporaryDir dir;
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<UserRepositoryImpl> users;
    // This initialiser runs when the fixture is constructed, before SetUp(). The harness must have
    // its backend by then, or the repository would keep a null pointer.
    std::shared_ptr<CatalogueRepository> catalogue = std::make_shared<CatalogueRepository>(backend);
    std::shared_ptr<AnsweringNavigation> dialogs = std::make_shared<AnsweringNavigation>();
    std::unique_ptr<VpnService> facade;
};

TEST_F(VpnServiceTest, EveryCallerWaitsOnTheOneInitialisation)
{
    makeFacade();
    EXPECT_TRUE(facade->isLoadingInitData().value());
    // Both calls start while initialisation is still running, so both have to join it instead of
    // starting another.
    const Pending<void> mainFlow(facade->initDataMainFlow());
    const Pending<void> refresh(facade->refreshState());
    waitForInitialisation();
    drive(mainFlow);
    drive(refresh);
    ASSERT_TRUE(mainFlow.done());
    ASSERT_TRUE(refresh.done());
    EXPECT_EQ(host->calledMethods().count(QStringLiteral("initialize")), 1) << host->calledMethods().join(u',').toStdString();
    EXPECT_EQ(stateCalls, QList<bool>{false});
    EXPECT_FALSE(facade->isLoadingInitData().value());
    // Each list is asked for once and in this order, although two callers were waiting.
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
    bool confirm;
    qint64 expectedSelected; // 0: unchanged (empty)
    int expectedDialogs;
    bool expectedRequest;
};

TEST_F(VpnServiceTest, TheSelectedServerFollowsTheStrategyAndTheFirstConnectQuestion)
{
    // Expected ids: -1 is the automatic choice under recommendation, 202 the stored last selected
    // server, 101 the first free one. The question comes only with auto-connect on, a server
    // chosen and none connected before. The request needs auto-connect, a chosen server, and
    // either an earlier connection or a yes: row one asks and gets it, row two asks and is
    // refused, row three gets it without asking.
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
        facade.reset();
        // Deletes the preferences of the row before, so flags and servers stored there can't leak
        // into this one. The directory has to exist again before new preferences are written.
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        openPreferences();
        store(c.recommended, c.autoconnect,
              c.lastSelectedSet ? std::optional(catalogueServer(202, 2, "NL", "203.0.113.22")) : std::nullopt,
              c.lastConnectedSet ? std::optional(catalogueServer(101, 1, "DE", "203.0.113.11")) : std::nullopt);
        if (c.emptyFreeList)
            catalogue->lists.insert(QStringLiteral("free"), {});
        // The dialogs object is shared by all rows, so the count must start from zero.
        dialogs->shown.clear();
        dialogs->confirm = c.confirm;
        makeFacade();
        runSync(facade->initDataMainFlow());
        EXPECT_EQ(facade->selectedServer().value().id, c.expectedSelected);
        EXPECT_EQ(dialogs->shown.size(), c.expectedDialogs);
        EXPECT_EQ(facade->autoConnectRequested().value(), c.expectedRequest);
        EXPECT_FALSE(facade->isLoadingInitData().value());
        // Undoes the emptied list for any later row and keeps 101 as the first free server.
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
    // The question may be closed by a tap outside, which counts as a no.
    EXPECT_EQ(dialogs->dismissible, QList<bool>{true});

    facade.reset();
    dialogs->shown.clear();
    // Server 202 isn't in the catalogue's free list, so the name in the second question can only
    // come from the stored server.
    store(false, true, catalogueServer(202, 2, "NL", "203.0.113.22"));
    makeFacade();
    runSync(facade->initDataMainFlow());
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown.first(), QStringLiteral("First autoconnection | Connect to server Country NL?"));
}

TEST_F(VpnServiceTest, LoadingLastsUntilTheFirstConnectQuestionIsAnswered)
{
    store(true, true);
    dialogs->hold = true;
    makeFacade();
    // With initialisation finished first, the held question is what keeps the main flow from
    // ending below.
    waitForInitialisation();
    const Pending<void> mainFlow(facade->initDataMainFlow());
    processEvents();
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_FALSE(mainFlow.done());
    EXPECT_TRUE(facade->isLoadingInitData().value());
    // The selection is made before the answer; only the loading flag and the connect request wait
    // for it.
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
    // The last selected and last connected servers differ on purpose, so the checks show which one
    // a running tunnel takes: 101, not 202.
    store(false, true, catalogueServer(202, 2, "NL", "203.0.113.22"), catalogueServer(101, 1, "DE", "203.0.113.11"));
    // The country comes from the session values and the missing address from the last connected
    // server. AT is not that server's country, DE, so the two sources can't be confused.
    session->values.insert(QString::fromLatin1(VpnConnectionService::kLastConnectCountryKey), "AT");
    SimulatedEngineScenario running;
    running.initialState = 2;
    makeFacade(running);
    waitForInitialisation();
    EXPECT_EQ(facade->vpnStatus(), VPNStatus::connected);
    EXPECT_EQ(facade->connectIpServer().value(), QStringLiteral("203.0.113.11"));
    EXPECT_EQ(facade->connectCountry().value(), QStringLiteral("AT"));
    runSync(facade->initDataMainFlow());
    EXPECT_EQ(facade->selectedServer().value().id, 101);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    // Auto-connect is on in the preferences, yet a tunnel that is already up needs no request.
    EXPECT_FALSE(facade->autoConnectRequested().value());
}

TEST_F(VpnServiceTest, AFailedListEndsTheLoadingAndAsksForNoMoreLists)
{
    catalogue->failing = QStringLiteral("premium");
    makeFacade();
    runSync(facade->initDataMainFlow());
    // The failure at premium ends the flow, so private is never asked for. The free list had
    // arrived with two servers, but nothing is selected from it.
    EXPECT_EQ(catalogue->requested, (QStringList{"free", "premium"}));
    EXPECT_FALSE(facade->isLoadingInitData().value());
    EXPECT_EQ(facade->selectedServer().value(), emptyServer());
}

TEST_F(VpnServiceTest, TheChosenServerSurvivesARestart)
{
    store(false, false);
    makeFacade();
    runSync(facade->initDataMainFlow());
    // Not the first free server: falling back to 101 after the restart would show up.
    const ServerModel chosen = catalogueServer(201, 2, "NL", "203.0.113.21");
    facade->setSettingsParameters(SettingsPrefKey::lastSelectedServer, chosen);
    EXPECT_EQ(facade->selectedServer().value(), chosen);
    // Lets work started by the setter run before the facade goes and the file is read again.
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
    // Installed before the service is built, so that an error logged early in its initialisation
    // is recorded too.
    Log::setOnError([&reasons](const ErrorObject &, const std::optional<StackTrace> &,
                               const std::optional<QString> &reason, bool) { reasons << reason.value_or(QString()); });
    makeFacade(broken);
    runSync(facade->initDataMainFlow());
    EXPECT_TRUE(reasons.contains(QStringLiteral("[VpnService] VPN data initialization failed"))) << reasons.join(u'|').toStdString();
    EXPECT_FALSE(facade->isLoadingInitData().value());
    // Without an initialised engine the flow stops before the first list.
    EXPECT_TRUE(catalogue->requested.isEmpty());
    // The main flow logs the failure and ends normally, while refreshState() passes it on to its
    // caller as an exception.
    EXPECT_THROW(runSync(facade->refreshState()), std::exception);
}

} // namespace
} // namespace orlix::test
