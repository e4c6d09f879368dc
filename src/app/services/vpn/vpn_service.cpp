/*
 * Joins the settings, server catalogue and connection services into one object and passes plain
 * calls on to them. Its own work is mainly ordering: the constructor starts init() and keeps the
 * outcome in a shared future, which refreshState() and loadMainFlowData() await before they go on.
 * initDataMainFlow() loads the settings and server lists, after which initSelectedServer() picks a
 * server from them and may raise the auto-connect request. That request is only an observable
 * flag; no connect is started from here.
 */
#include "app/services/vpn/vpn_service.h"

#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/services/vpn/fixed_servers.h"
#include "app/services/vpn_connection/vpn_fault_classifier.h"
#include "platform/api/engine_error.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

#include <utility>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("VpnService");

// Settles the shared future with the outcome of the initialisation; nobody
// has to wait for it for the outcome to be kept.
QCoro::Task<> settle(QCoro::Task<> work, SharedPromise<void> promise)
{
    // Nothing awaits this task, so an exception leaving it would go unheard. Stored in the
    // promise, it reaches whoever awaits the future.
    try {
        co_await std::move(work);
        promise.setValue();
    } catch (...) {
        promise.setException(std::current_exception());
    }
}

} // namespace

VpnService::VpnService(AppEventBus &bus, std::function<void(bool)> onVpnStateChanged, VpnServiceUseCases useCases,
                       VpnConnectionEnvironment environment)
    : useCases_(std::move(useCases)), navigation_(environment.navigation), texts_(environment.texts)
{
    // The order matters: servers_ takes the request handler before the environment is moved into
    // connection_. The connection service gets a plain pointer to settings_ and a bindable on its
    // selected server, so settings_ has to outlive it; being declared earlier in the class, it is
    // destroyed later.
    settings_ = std::make_unique<VpnSettingsService>(useCases_.settings);
    servers_ = std::make_unique<VpnServerService>(useCases_.servers, environment.requestHandler);
    VpnSettingsService *settings = settings_.get();
    connection_ = std::make_unique<VpnConnectionService>(
        bus, [settings](const ServerModel &server) { settings->saveLastConnected(server); },
        std::move(onVpnStateChanged), settings_->bindableSelectedServer(), useCases_.connection,
        std::move(environment));
    SharedPromise<void> promise;
    initialization_ = promise.future();
    // The task handle is dropped on purpose of nothing more than running it: a QCoro task starts
    // at once and goes on without its handle. initialization_ is assigned first, so code reached
    // during the synchronous part of init() already finds it set.
    settle(init(), promise);
}

QCoro::Task<> VpnService::init()
{
    settings_->fetch(SettingsPrefKey::isAutoConnect);
    auto initialising = connection_->initialize();
    co_await std::move(initialising);
    // What follows serves a tunnel found up at start-up. If its address or its country is still
    // blank, the stored last connected server is used to fill the gap.
    if (connection_->vpnStatus() != VPNStatus::connected)
        co_return;
    if (!connection_->connectIpServer().value().isEmpty() && !connection_->connectCountry().value().isEmpty())
        co_return;
    if (!useCases_.fetchLastConnectedServer)
        co_return;
    const std::optional<ServerModel> last = useCases_.fetchLastConnectedServer->execute();
    if (!last)
        co_return;
    connection_->fillMissingDisplayInfo(last->country.isoName, last->ip);
}

void VpnService::setAutoConnectRequested(bool value)
{
    ActionGuard action;
    autoConnectRequested_ = value;
}

QCoro::Task<> VpnService::actionConnectVpn(bool automatic, qint64 countryId, OnError onError, qint64 serverId)
{
    return connection_->actionConnectVpn(automatic, countryId, std::move(onError), serverId);
}

QCoro::Task<bool> VpnService::disconnectRequest(bool preserveDisplayInfo)
{
    return connection_->disconnectRequest(preserveDisplayInfo);
}

QCoro::Task<bool> VpnService::disconnectForReconnect()
{
    return connection_->disconnectForReconnect();
}

QCoro::Task<> VpnService::clearDisconnectedSessionInfo()
{
    return connection_->clearDisconnectedSessionInfo();
}

QCoro::Task<bool> VpnService::hasNetworkConnection()
{
    return connection_->hasNetworkConnection();
}

QCoro::Task<> VpnService::selectOutboundOption(QString tag)
{
    return connection_->selectOutboundOption(std::move(tag));
}

QCoro::Task<> VpnService::refreshOutboundPing()
{
    return connection_->refreshOutboundPing();
}

QCoro::Task<> VpnService::fetchSettingsParameters(SettingsPrefKey key)
{
    // The read happens during the call, so the returned task is already finished.
    settings_->fetch(key);
    co_return;
}

void VpnService::setSettingsParameters(SettingsPrefKey key, std::optional<ServerModel> server)
{
    settings_->save(std::move(server), key);
}

QCoro::Task<> VpnService::setServerSelectionStrategy(bool recommended)
{
    return settings_->setServerSelectionStrategy(recommended);
}

void VpnService::selectServer(const ServerModel &server)
{
    settings_->selectServer(server);
}

QCoro::Task<bool> VpnService::fetchFreeServers()
{
    return servers_->fetchFreeServers();
}

QCoro::Task<bool> VpnService::fetchPremiumServers()
{
    return servers_->fetchPremiumServers();
}

QCoro::Task<bool> VpnService::fetchPrivateServers()
{
    return servers_->fetchPrivateServers();
}

void VpnService::fetchFreeFavouritesServers()
{
    servers_->fetchFreeFavouritesServers();
}

void VpnService::fetchPremiumFavouritesServers()
{
    servers_->fetchPremiumFavouritesServers();
}

void VpnService::fetchPrivateFavouritesServers()
{
    servers_->fetchPrivateFavouritesServers();
}

QCoro::Task<std::optional<ServerSearchResult>> VpnService::searchServersByIp(QString ip)
{
    return servers_->searchServersByIp(std::move(ip));
}

QCoro::Task<bool> VpnService::setFavouriteServer(bool favourite, OnError onError, ServerModel server)
{
    return servers_->setFavouriteServer(favourite, std::move(onError), std::move(server));
}

void VpnService::updateFavourite(qint64 serverId, bool favourite)
{
    servers_->updateFavourite(serverId, favourite);
}

QCoro::Task<> VpnService::refreshState()
{
    co_await initialization_;
    auto refreshing = connection_->refreshState();
    co_await std::move(refreshing);
}

namespace {

// Holds the catalogue's speed tests until released or gone, whichever comes
// first (a failed or thrown load must not keep them held).
class SpeedtestHold {
public:
    // Keeps a plain pointer, so the hold must not outlive the server service.
    explicit SpeedtestHold(VpnServerService &servers) : servers_(&servers) { servers_->holdSpeedtests(); }
    ~SpeedtestHold() { release(); }
    SpeedtestHold(const SpeedtestHold &) = delete;
    SpeedtestHold &operator=(const SpeedtestHold &) = delete;

    void release()
    {
        // The pointer is cleared before the call, so the destructor does nothing after an explicit
        // release() and each hold is given back exactly once.
        if (servers_)
            std::exchange(servers_, nullptr)->releaseSpeedtests();
    }

private:
    VpnServerService *servers_;
};

} // namespace

QCoro::Task<> VpnService::initDataMainFlow()
{
    {
        // This guard ends with its block, so it is not held across the await below, and the
        // loading flags are set before the load begins.
        ActionGuard action;
        isLoadingInitData_ = true;
        isInitDataFailed_ = false;
    }
    bool loaded = false;
    // Stays empty when a list merely failed to load. Only an exception that carries an engine
    // error code gets a text of its own.
    std::optional<TextKey> engineCause;
    try {
        auto loading = loadMainFlowData();
        loaded = co_await std::move(loading);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::e(QStringLiteral("VPN data initialization failed"), kLogName, ErrorObject::fromException(error));
        if (const auto code = platform::engineErrorCodeOf(error))
            engineCause = VpnFaultClassifier::engineErrorMessage(*code);
    }
    ActionGuard action;
    isLoadingInitData_ = false;
    isInitDataFailed_ = !loaded;
    // Written after a successful load too, so the text means something only while
    // isInitDataFailed_ is true.
    initDataFailureText_ = engineCause.value_or(TextKey::errorNoInternetMessage);
}

QCoro::Task<bool> VpnService::loadMainFlowData()
{
    // Rethrows a failed initialisation, which is how an engine cause gets to the catch in
    // initDataMainFlow().
    co_await initialization_;
    // initSelectedServer() reads isRecommended and isAutoconnect at the end of the load, so the
    // flags are fetched and the strategy normalised well before it runs.
    for (SettingsPrefKey key : {SettingsPrefKey::isKillSwitch, SettingsPrefKey::isAutoConnect,
                                SettingsPrefKey::isLastSelected, SettingsPrefKey::isRecommended})
        settings_->fetch(key);
    auto normalising = settings_->normalizeServerSelectionStrategy();
    co_await std::move(normalising);

    // The lists first: the home screen waits for them, and the speed tests
    // of the free list would otherwise take the connections the next lists
    // need.
    SpeedtestHold hold(*servers_);
    auto free = servers_->fetchFreeServers();
    // The lists load one after another, and the first failure ends the load. The destructor of the
    // hold then frees the speed tests, while the favourites and the selected server stay
    // untouched.
    if (!co_await std::move(free))
        co_return false;
    auto premium = servers_->fetchPremiumServers();
    if (!co_await std::move(premium))
        co_return false;
    auto owned = servers_->fetchPrivateServers();
    if (!co_await std::move(owned))
        co_return false;
    // Released by hand because the choice below may wait for the user in askFirstConnect();
    // otherwise the speed tests would be held for as long as the dialog is open.
    hold.release();

    // Both values are inputs of initSelectedServer(), so they have to be fetched before it is
    // called.
    settings_->fetch(SettingsPrefKey::lastConnectedServer);
    settings_->fetch(SettingsPrefKey::lastSelectedServer);
    servers_->fetchFreeFavouritesServers();
    servers_->fetchPremiumFavouritesServers();
    servers_->fetchPrivateFavouritesServers();
    auto choosing = initSelectedServer();
    co_await std::move(choosing);
    co_return true;
}

QCoro::Task<> VpnService::initSelectedServer()
{
    const QList<ServerModel> free = servers_->freeServers().value();
    const std::optional<ServerModel> firstFree = free.isEmpty() ? std::nullopt : std::optional(free.first());
    const ServerModel lastSelected = settings_->lastSelectedServer().value();
    const ServerModel lastConnected = settings_->lastConnectedServer().value();
    const bool recommended = settings_->isRecommended().value();

    // With a tunnel up, the last connected server outranks the last selected one; without a tunnel
    // it is not considered. With isRecommended off, last connected id 7 and last selected id 3,
    // this branch chooses 7 and the code below chooses 3. Auto-connect is not looked at here, as
    // there is nothing left to connect.
    if (connection_->vpnStatus() == VPNStatus::connected) {
        ServerModel chosen = emptyServer();
        if (recommended)
            chosen = autoServer();
        else if (isServerSet(lastConnected))
            chosen = lastConnected;
        else if (isServerSet(lastSelected))
            chosen = lastSelected;
        else if (firstFree)
            chosen = *firstFree;
        ActionGuard action;
        settings_->selectServer(chosen);
        co_return;
    }

    std::optional<ServerModel> candidate;
    if (recommended)
        candidate = autoServer();
    else if (isServerSet(lastSelected))
        candidate = lastSelected;
    else if (firstFree)
        candidate = *firstFree;
    // No candidate means that nothing is recommended, no last selection is stored and the free
    // list is empty. The current selection is then left as it is.
    if (!candidate)
        co_return;
    {
        ActionGuard action;
        settings_->selectServer(*candidate);
    }
    if (!settings_->isAutoconnect().value())
        co_return;
    // A stored last connected server shows that this is not the first connection, so the request
    // is raised without asking.
    if (isServerSet(lastConnected)) {
        setAutoConnectRequested(true);
        co_return;
    }
    auto asking = askFirstConnect(*candidate);
    if (co_await std::move(asking))
        setAutoConnectRequested(true);
}

QCoro::Task<bool> VpnService::askFirstConnect(ServerModel server)
{
    if (!navigation_ || !texts_)
        co_return false;
    // The automatic server has id -1 and no country name, so its title comes from the texts.
    const std::optional<QString> serverTitle =
        server.id < 0 ? texts_->text(TextKey::bestServerTitle) : std::optional<QString>(server.country.name);
    const std::optional<QString> title = texts_->text(TextKey::firstConnectDialogTitle);
    const std::optional<QString> message =
        serverTitle ? texts_->text(TextKey::firstConnectDialogMessage, *serverTitle) : std::nullopt;
    // A missing text counts as a refusal: no dialog is shown and no automatic connection is
    // requested.
    if (!title || !message) {
        Log::w(QStringLiteral("First-connect dialog skipped: no view is up"), kLogName);
        co_return false;
    }
    // Shared with the dialog's confirm callback, which is the only place that sets it. Closing the
    // dialog in another way leaves it false, which counts as no.
    auto confirmed = std::make_shared<bool>(false);
    const QString dialogTitle = *title;
    const QString dialogMessage = *message;
    NavigationService::DialogBuilder builder = [confirmed, dialogTitle, dialogMessage](QObject *context) {
        return static_cast<QObject *>(new ConfirmationAlertDialogModel(
            dialogTitle, dialogMessage, [confirmed] { *confirmed = true; }, context));
    };
    auto showing = navigation_->showAlertDialog(std::move(builder), true);
    co_await std::move(showing);
    co_return *confirmed;
}

} // namespace orlix
