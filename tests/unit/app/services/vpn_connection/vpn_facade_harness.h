/*
 * Provides the test doubles and the fixture for tests of the VPN facade. Session calls go through
 * CatalogueRepository to the connection harness's own fake, while lists, searches and favourite
 * changes are answered from fields the test fills in. AnsweringNavigation takes the user's part in
 * dialogs, at once or when the test says so. A test sets preferences and lists first, then calls
 * makeFacade() and after that waitForInitialisation(), which needs the facade to exist.
 */
#pragma once

#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/services/vpn/fixed_servers.h"
#include "app/services/vpn/vpn_service.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/user_repository_impl.h"
#include "shared/json/json.h"
#include "support/fake_keychain.h"
#include "unit/app/services/vpn_connection/connection_harness.h"

#include <QDir>
#include <QTemporaryDir>

namespace orlix::test {

// The country id goes into both countryId and country.id, so that the two agree.
inline ServerModel catalogueServer(qint64 id, qint64 countryId, const char *iso, const char *ip)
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
// test, one page each, with a list that can be made to fail; searches by
// address answered from lists of their own (and held while the test says);
// favourite changes answered as scripted.
class CatalogueRepository final : public test::BaseVpnRepository {
public:
    // The road is the same object the connection harness holds as its backend, so tests can script
    // and inspect session calls there.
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
        const Json where = Json::parse(query["where"].get<std::string>());
        // A flag that is absent and one that is false count the same: for_free_use false with
        // private false gives "premium". If both are true, "private" wins. contains() comes first
        // because reading a missing key of a const Json is not allowed.
        const QString list = where.contains("private") && where["private"].get<bool>() ? QStringLiteral("private")
                             : where.contains("for_free_use") && where["for_free_use"].get<bool>()
                                 ? QStringLiteral("free")
                                 : QStringLiteral("premium");
        // An address marks a search, which has its own record and answers, so requested lists
        // plain catalogue loads only.
        if (where.contains("ip")) {
            const QString ip = QString::fromStdString(where["ip"].get<std::string>());
            searched << ip + u' ' + list;
            if (holdSearches) {
                // Takes the future of the current gate before waiting, so releaseSearches() still
                // reaches this call after it has put a new gate in place.
                SharedFuture<void> gate = searchGate.future();
                co_await gate;
            }
            // Looked at after the gate, so a test can decide on failure while the search is held.
            // The same field also fails plain loads of that list.
            if (failing == list)
                co_return RemoteResult<PaginationModel<ServerModel>>(
                    std::unexpected(remoteFailure(RemoteExceptionKind::serverUndefined, 500)));
            // Answers depend on the list name only, so every address finds the same servers; a
            // list not set gives an empty page.
            co_return onePage(found.value(list));
        }
        requested << list;
        if (failing == list)
            co_return RemoteResult<PaginationModel<ServerModel>>(
                std::unexpected(remoteFailure(RemoteExceptionKind::serverUndefined, 500)));
        // The page number is ignored, so a second request for the same list would get the same
        // servers again.
        co_return onePage(lists.value(list));
    }
    QCoro::Task<RemoteResult<bool>> setFavouritesServer(qint64 serverId, bool add) override
    {
        // Noted before the gate, so a test can see that a held call has arrived.
        favouriteCalls << QStringLiteral("%1 %2").arg(serverId).arg(add);
        if (holdFavourites) {
            SharedFuture<void> gate = favouriteGate.future();
            co_await gate;
        }
        // Breaks the call with an exception that reaches whoever awaits it, unlike an error
        // carried in favouriteAnswer.
        if (favouriteThrows)
            throw std::runtime_error("favourite call broke");
        co_return RemoteResult<bool>(favouriteAnswer);
    }
    // Opens what was held; later calls are held again while the flag is set.
    void releaseSearches()
    {
        // The new gate is in place before the old one opens, since a resumed caller may call again
        // at once and must then wait at the new one.
        SharedPromise<void> opened = std::exchange(searchGate, SharedPromise<void>());
        opened.setValue();
    }
    void releaseFavourites()
    {
        SharedPromise<void> opened = std::exchange(favouriteGate, SharedPromise<void>());
        opened.setValue();
    }
    // The facade measures the servers it shows.
    QCoro::Task<RemoteResult<SpeedtestModel>> fetchServerSpeedtest(qint64) override { co_return SpeedtestModel{}; }

    QHash<QString, QList<ServerModel>> lists;
    QString failing;
    QStringList requested;
    // "<address> <list>" of each search.
    QStringList searched;
    QHash<QString, QList<ServerModel>> found;
    bool holdSearches = false;
    SharedPromise<void> searchGate;
    QStringList favouriteCalls;
    RemoteResult<bool> favouriteAnswer{true};
    bool holdFavourites = false;
    bool favouriteThrows = false;
    SharedPromise<void> favouriteGate;

private:
    static PaginationModel<ServerModel> onePage(QList<ServerModel> servers)
    {
        PaginationModel<ServerModel> page;
        page.items = std::move(servers);
        page.maxResults = 100;
        page.page = 1;
        // Counted from page.items, as servers has been moved from. With 100 to a page, up to 100
        // servers fit the single page it claims to be.
        page.total = page.items.size();
        return page;
    }

    std::shared_ptr<FakeVpnRepository> road_;
};

// Dialogs the test answers: every alert dialog is built, written down, and
// answered as the test said (confirm, or a tap outside).
class AnsweringNavigation final : public NavigationService {
public:
    void showSnackBar(const QString &text, SnackBarType) override { snackBars << text; }
    QCoro::Task<> showAlertDialog(DialogBuilder builder, bool barrierDismissible) override
    {
        // Lives in the coroutine's frame, so it lasts through a held wait and goes when the call
        // ends.
        QObject context;
        // Any other kind of dialog gives null here and is neither recorded nor answered.
        auto *dialog = qobject_cast<ConfirmationAlertDialogModel *>(builder(&context));
        if (dialog) {
            shown << dialog->title() + QStringLiteral(" | ") + dialog->message();
            buttons << dialog->okText() + QStringLiteral(" / ") + dialog->cancelText();
            dismissible << barrierDismissible;
            if (hold) {
                // Each held dialog gets a new promise, because the previous one may already be
                // completed.
                open = SharedPromise<void>();
                co_await open.future();
            }
            // Read after the wait, so the choice made in answer() counts. Without confirmation the
            // call just returns, as after a tap outside.
            if (confirm)
                dialog->confirm();
        }
    }
    // The user answers a held dialog.
    void answer(bool yes)
    {
        // Both flags are set before the promise, as the waiting dialog may go on inside
        // setValue(). Later dialogs are no longer held and get the same answer until the test
        // changes it.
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
    // Each dialog's confirm and cancel captions, "confirm / cancel" (empty: the kit's).
    QStringList buttons;
    QList<bool> dismissible;
    QStringList snackBars;
};

// Takes the future by value, so the coroutine's frame keeps it alive, and turns it into the task
// that runSync() is given.
inline QCoro::Task<> awaitShared(SharedFuture<void> future)
{
    co_await future;
}

// A facade over the simulated engine, a scripted catalogue and a real
// preferences file, on virtual time.
class VpnFacadeHarness : public ConnectionHarness {
protected:
    void SetUp() override
    {
        ConnectionHarness::SetUp();
        ASSERT_TRUE(dir.isValid());
        openPreferences();
        // Only the free list is filled; premium and private stay empty unless a test adds them.
        catalogue->lists.insert(QStringLiteral("free"), {catalogueServer(101, 1, "DE", "203.0.113.11"),
                                                         catalogueServer(201, 2, "NL", "203.0.113.21")});
    }
    void TearDown() override
    {
        // The facade goes first, while the parts of the base harness it was built on are still
        // there.
        facade.reset();
        ConnectionHarness::TearDown();
    }
    // A new process reads the same preferences file.
    void openPreferences()
    {
        // Values come back from the file, but the keychain is a new one, so nothing kept in the
        // old one carries over. A facade built earlier keeps the old repository and has to be made
        // again.
        preferences = std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath("prefs.json")),
                                                       std::make_shared<FakeKeychain>());
        users = std::make_shared<UserRepositoryImpl>(nullptr, preferences);
    }
    // Recommended and last selected are stored as opposites, so one of them is always on. A server
    // left out is not cleared: what was stored before stays.
    void store(bool recommended, bool autoconnect, std::optional<ServerModel> lastSelected = std::nullopt,
               std::optional<ServerModel> lastConnected = std::nullopt)
    {
        runSync(users->saveRecommended(recommended));
        runSync(users->saveLastSelected(!recommended));
        runSync(users->saveAutoConnect(autoconnect));
        if (lastSelected)
            runSync(users->saveLastSelectedServer(*lastSelected));
        if (lastConnected)
            runSync(users->saveLastConnectedServer(*lastConnected));
    }
    void makeFacade(platform::SimulatedEngineScenario scenario = {})
    {
        // Each call makes a new engine host. The facade gets the users of this moment, so
        // openPreferences() has to come before it.
        host = std::make_shared<platform::SimulatedEngineHost>(std::move(scenario), hostTimers);
        auto builder = vpnServices({catalogue, users, session}, host, dialogs);
        facade = builder.makeVpnService(bus, [this](bool up) { stateCalls << up; });
        handler = builder.requestHandler;
    }
    void waitForInitialisation() { runSync(awaitShared(facade->initialization())); }

    QTemporaryDir dir;
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<UserRepositoryImpl> users;
    // Wraps the backend of the base class, which is already constructed when this initialiser
    // runs.
    std::shared_ptr<CatalogueRepository> catalogue = std::make_shared<CatalogueRepository>(backend);
    std::shared_ptr<AnsweringNavigation> dialogs = std::make_shared<AnsweringNavigation>();
    // Shared, as the stores over it hold it.
    std::shared_ptr<VpnService> facade;
};

} // namespace orlix::test
