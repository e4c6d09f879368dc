// The store's gestures: connect, cancel, disconnect, the server switch and the
// automatic row. A store can go with its shell while any of these waits, so
// each holds the store by QPointer and looks again after every wait.

#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/network_errors/parser_backend_errors.h"
#include "app/services/vpn/vpn_service.h"
#include "app/stores/vpn_store.h"
#include "app/stores/vpn_store_neighbours.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/async/when_all.h"
#include "shared/json/json.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

namespace orlix {

namespace {

using namespace std::chrono_literals;

// Turns presses and the automatic start into service calls. A press becomes connect, cancel or
// disconnect by the shown status, while a server switch and the automatic row take a running
// tunnel down and connect again themselves. Flags keep these apart: isConnectActionBusy_ drops
// repeated connects and disconnects, isSwitchingServer_ blocks the button during a switch, and
// isAutoConnecting_ blocks a second automatic run and a switch. Connect errors come back through a
// callback into handleVpnConnectError, which ends in a snack bar.
const QString kLogName = QStringLiteral("VpnStore");
constexpr auto kAutoConnectPause = 2s;
constexpr const char *kNoAutoServerKey = "error.vpn.invalid_vpn_server";

} // namespace

void VpnStore::pressConnectButton()
{
    // Nothing waits for the task here, and without an argument the mode comes from
    // isAutoServerSelected().
    spawn(actionConnectVpn(), QStringLiteral("VpnStore.actionConnectVpn"));
}

QCoro::Task<> VpnStore::actionConnectVpn(std::optional<bool> automatic)
{
    if (isSwitchingServer_.value())
        co_return;
    const bool autoMode = automatic.value_or(isAutoServerSelected());
    switch (stateVpn_.value()) {
    case VPNStatus::disconnected:
    case VPNStatus::error: {
        // A second press can come before the status has left disconnected; the flag drops it
        // instead of starting a second connect.
        if (isConnectActionBusy_)
            co_return;
        auto release = raiseUntilDone(&VpnStore::isConnectActionBusy_);
        auto connecting = connectVpn(autoMode);
        co_await std::move(connecting);
        co_return;
    }
    // The connect being cancelled may still hold isConnectActionBusy_, so this case does not look
    // at the flag; if it did, the press would be ignored until that connect had ended.
    case VPNStatus::connecting: {
        // Cancelling is never blocked.
        auto cancelling = disconnectVpn();
        co_await std::move(cancelling);
        co_return;
    }
    case VPNStatus::connected: {
        if (isConnectActionBusy_)
            co_return;
        auto release = raiseUntilDone(&VpnStore::isConnectActionBusy_);
        auto disconnecting = disconnectVpn();
        co_await std::move(disconnecting);
        co_return;
    }
    case VPNStatus::disconnecting:
        co_return;
    }
}

QCoro::Task<> VpnStore::connectVpn(bool automatic)
{
    const ServerModel server = selectedVPNServer_.value();
    // In automatic mode both ids go out as 0, whatever is selected: with country 5 and server 12
    // chosen, true sends 0 and 0, false sends 5 and 12.
    const qint64 countryId = automatic ? 0 : server.countryId;
    const qint64 serverId = automatic ? 0 : server.id;
    QPointer<VpnStore> self(this);
    VpnService::OnError onError = [self, automatic](const RemoteException &error) {
        if (self)
            self->handleVpnConnectError(error, automatic);
    };
    auto vpn = vpn_;
    auto connecting = vpn->actionConnectVpn(automatic, countryId, std::move(onError), serverId);
    co_await std::move(connecting);
}

// Runs the disconnect, the refresh and the clearing in that order. A failed disconnect skips the
// refresh but still reaches the clearing before it is thrown on; a failed refresh is logged and
// goes no further.
QCoro::Task<> VpnStore::disconnectVpn()
{
    // Copied before the first wait, since the later steps run even when the store has gone and its
    // members cannot be read.
    auto vpn = vpn_;
    auto user = dependencies_.user;
    auto release = raiseUntilDone(&VpnStore::isDisconnecting_);
    std::exception_ptr failure;
    try {
        // The shown country and address stay until the user's own are back.
        auto disconnecting = vpn->disconnectRequest(true);
        co_await std::move(disconnecting);
    } catch (...) {
        // C++ allows no co_await inside a catch handler, so the exception is kept and rethrown
        // once the clearing has been awaited.
        failure = std::current_exception();
    }
    if (!failure) {
        try {
            auto asking = vpn->hasNetworkConnection();
            const bool online = co_await std::move(asking);
            if (online && user) {
                // QCoro tasks start when they are called, so both requests are under way before
                // whenAll waits for them.
                auto personal = user->fetchPersonalInfo();
                auto quota = user->fetchTrafficQuota();
                auto both = whenAll(std::move(personal), std::move(quota));
                co_await std::move(both);
            }
        } catch (...) {
            Log::e(QStringLiteral("User data refresh failed after VPN disconnect"), kLogName,
                   ErrorObject::fromCurrentException());
        }
    }
    auto clearing = vpn->clearDisconnectedSessionInfo();
    co_await std::move(clearing);
    if (failure)
        std::rethrow_exception(failure);
}

void VpnStore::handleVpnConnectError(const RemoteException &error, bool automatic)
{
    const AppLocalizations *table = texts();
    if (!table) {
        Log::w(QStringLiteral("Connect error not shown: no view is up"), kLogName);
        return;
    }
    // The messages are searched as dumped JSON text, so the key is found at whatever depth it
    // sits.
    const QString messages = QString::fromStdString(error.generalMessages().dump());
    // Only an automatic connect leads to the server list; the same key after a connect to a chosen
    // server falls through to showRemoteError.
    if (automatic && error.kind() == RemoteExceptionKind::serverDefined &&
        messages.contains(QLatin1String(kNoAutoServerKey))) {
        if (dependencies_.navigation)
            dependencies_.navigation->showSnackBar(table->autoServerUnavailable(), SnackBarType::Error);
        if (dependencies_.main)
            dependencies_.main->setNavigationBlock(SidebarItems::Servers, 1);
        return;
    }
    showRemoteError(error, table->vpnConfigLoadFailed());
}

void VpnStore::showRemoteError(const RemoteException &error, const QString &fallback)
{
    const AppLocalizations *table = texts();
    if (!table || !dependencies_.navigation)
        return;
    if (const std::optional<QString> message = ParserBackendErrors::parserRemoteError(error, *table, fallback))
        dependencies_.navigation->showSnackBar(*message, SnackBarType::Error);
}

QCoro::Task<> VpnStore::selectVpnServer(ServerModel server)
{
    if (isSwitchingServer_.value() || isAutoConnecting_.value())
        co_return;
    QPointer<VpnStore> self(this);
    auto vpn = vpn_;
    // The shown status follows the service again as soon as the flag drops.
    auto release = raiseUntilDone(&VpnStore::isSwitchingServer_);
    // Asked of the service, because the shown status does not follow it while isSwitchingServer_
    // is raised.
    const bool wasConnected = vpn->vpnStatus() == VPNStatus::connected;
    if (wasConnected) {
        auto asking = confirmServerSwitch(server);
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self)
            co_return;
    }
    std::optional<QCoro::Task<bool>> disconnecting;
    if (wasConnected)
        disconnecting.emplace(vpn->disconnectForReconnect());
    {
        ActionGuard action;
        self->autoServerOverride_ = false;
    }
    vpn->setSettingsParameters(SettingsPrefKey::lastSelectedServer, server);
    // Without a connected tunnel the choice is only stored; picking a server does not connect by
    // itself.
    if (!wasConnected)
        co_return;
    co_await std::move(*disconnecting);
    if (!self)
        co_return;
    // Goes past actionConnectVpn, which would return at once because isSwitchingServer_ is still
    // raised.
    auto connecting = connectVpn(false);
    co_await std::move(connecting);
}

QCoro::Task<bool> VpnStore::confirmServerSwitch(ServerModel server)
{
    const AppLocalizations *table = texts();
    auto navigation = dependencies_.navigation;
    // Nothing is disconnected unconfirmed: without a view to ask in, the
    // answer is no.
    if (!table || !navigation) {
        Log::w(QStringLiteral("Server switch not confirmed: no view is up"), kLogName);
        co_return false;
    }
    // Country names are keyed by the upper-case locale, so en looks up EN; a locale without an
    // entry gets the country's plain name.
    const QString localeKey = table->localeName().toUpper();
    const QMap<QString, QString> &names = server.country.names;
    const QString countryName = names.contains(localeKey) ? names.value(localeKey) : server.country.name;
    const QString title = table->switchCountryDialogTitle();
    const QString message = table->switchCountryDialogMessage(countryName);
    const QString yesText = table->yesButton();
    const QString noText = table->noButton();
    // Shared with the dialog's callback, so neither side depends on the other's lifetime. It
    // starts as false, so closing the dialog without the yes button counts as a no.
    auto confirmed = std::make_shared<bool>(false);
    NavigationService::DialogBuilder builder = [confirmed, title, message, yesText, noText](QObject *context) {
        auto *dialog = new ConfirmationAlertDialogModel(
            title, message, [confirmed] { *confirmed = true; }, context);
        dialog->setButtons(yesText, noText);
        return static_cast<QObject *>(dialog);
    };
    try {
        auto showing = navigation->showAlertDialog(std::move(builder), false);
        co_await std::move(showing);
    } catch (...) {
        Log::w(QStringLiteral("Server switch not confirmed: the dialog could not be shown"), kLogName);
        co_return false;
    }
    co_return *confirmed;
}

QCoro::Task<> VpnStore::autoConnected()
{
    if (isAutoConnecting_.value())
        co_return;
    QPointer<VpnStore> self(this);
    auto vpn = vpn_;
    Scheduler *scheduler = dependencies_.scheduler;
    // Raised before the pause, so a second call or a server pick during those two seconds is
    // refused.
    auto release = raiseUntilDone(&VpnStore::isAutoConnecting_);
    co_await scheduler->delay(kAutoConnectPause);
    if (!self)
        co_return;
    const bool recommended = vpn->isRecommended().value();
    if (!recommended) {
        std::optional<ServerModel> chosen;
        const ServerModel lastSelected = vpn->lastSelectedServer().value();
        const ServerModel selected = selectedVPNServer_.value();
        const QList<ServerModel> free = freeVPNServers_.value();
        // An id below 1 counts as no server. The last selected server wins, then the currently
        // selected one, then the first free one: with ids 0 and 7, server 7 is taken.
        if (lastSelected.id >= 1)
            chosen = lastSelected;
        else if (selected.id >= 1)
            chosen = selected;
        else if (!free.isEmpty())
            chosen = free.first();
        // With no candidate the run ends before the override or the tunnel is touched.
        if (!chosen)
            co_return;
        vpn->selectServer(*chosen);
    }
    {
        ActionGuard action;
        autoServerOverride_ = recommended;
    }
    if (vpn->vpnStatus() == VPNStatus::connected) {
        auto disconnecting = vpn->disconnectForReconnect();
        co_await std::move(disconnecting);
        if (!self)
            co_return;
        // A connect is wanted here whatever the shown status says; actionConnectVpn would choose
        // by that status and could disconnect instead.
        auto connecting = connectVpn(recommended);
        co_await std::move(connecting);
    } else {
        auto acting = actionConnectVpn(recommended);
        co_await std::move(acting);
    }
}

} // namespace orlix
