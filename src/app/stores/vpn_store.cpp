/*
 * Connects the VPN service to the views in both directions. State flows in through bindings set
 * once at construction, and a few values are derived from those mirrors, such as the shown status.
 * Notifiers on the mirrors then start the store's own reactions: the first automatic choice, the
 * automatically connected country, a repeated search and a requested auto-connect. User actions
 * flow out as calls to the service, either as awaitable tasks or spawned from void methods. The
 * bindings must be in place before the reactions, which read them at once.
 */
#include "app/stores/vpn_store.h"

#include "app/navigation/text_lookup.h"
#include "app/services/vpn/vpn_service.h"
#include "app/stores/auto_connected_country.h"
#include "app/stores/vpn_store_neighbours.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

#include <QStringList>

namespace orlix {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Two servers whose texts are A and B give "[A, B]"; an empty list gives "[]".
QString listText(const QList<ServerModel> &servers)
{
    QStringList items;
    items.reserve(servers.size());
    for (const ServerModel &server : servers)
        items << server.toString();
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The service is held while it loads: the store may go with its shell.
QCoro::Task<> loadMainFlowData(std::shared_ptr<VpnService> vpn)
{
    // The by-value parameter lives in the coroutine's frame until the load ends; a reference could
    // dangle once the caller has returned.
    auto loading = vpn->initDataMainFlow();
    co_await std::move(loading);
}

} // namespace

// vpn_ is taken from the dependencies_ member, since the parameter has been moved from by then.
// This relies on dependencies_ being declared before vpn_ in the class.
VpnStore::VpnStore(VpnStoreDependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies)), vpn_(dependencies_.vpn)
{
    // The scheduler may be left null by the caller; from here on the member always points to one.
    if (!dependencies_.scheduler)
        dependencies_.scheduler = &Scheduler::system();
    mirrorService();
    followServiceRequests();
}

// Members go in reverse order of declaration: reactions_ is last and so goes first, ending the
// notifiers before the properties they watch.
VpnStore::~VpnStore() = default;

void VpnStore::mirrorService()
{
    // Bindings, not copies: the store never writes what it mirrors; a change
    // goes to the service and comes back through them.
    const VpnService *vpn = vpn_.get();
    // The lambdas capture a raw pointer, which works because vpn_ is declared before the
    // properties and outlives their bindings. Each value() read inside a binding registers a
    // dependency, which is what keeps the mirror current.
    isLoadingInitVPN_.setBinding([vpn] { return vpn->isLoadingInitData().value(); });
    isKillSwitch_.setBinding([vpn] { return vpn->isKillSwitch().value(); });
    isAutoconnect_.setBinding([vpn] { return vpn->isAutoconnect().value(); });
    isLastSelected_.setBinding([vpn] { return vpn->isLastSelected().value(); });
    isRecommended_.setBinding([vpn] { return vpn->isRecommended().value(); });
    freeVPNServers_.setBinding([vpn] { return vpn->freeServers().value(); });
    premiumVPNServers_.setBinding([vpn] { return vpn->premiumServers().value(); });
    privateVPNServers_.setBinding([vpn] { return vpn->privateServers().value(); });
    favouritesFreeVPNServers_.setBinding([vpn] { return vpn->favouriteFreeServers().value(); });
    favouritesPremiumVPNServers_.setBinding([vpn] { return vpn->favouritePremiumServers().value(); });
    favouritesPrivateVPNServers_.setBinding([vpn] { return vpn->favouritePrivateServers().value(); });
    speedTests_.setBinding([vpn] { return vpn->speedTests().value(); });
    selectedVPNServer_.setBinding([vpn] { return vpn->selectedServer().value(); });
    // Derived from the store's own mirror, so the id and the selected server come from the same
    // value.
    selectedServerId_.setBinding([this] { return selectedVPNServer_.value().id; });
    // While a server switch takes the tunnel down, the views keep showing
    // that a connection is being made.
    stateVpn_.setBinding([this, vpn] {
        // During a switch, disconnected is shown as connecting, but connected stays connected.
        // Without a switch, disconnected stays disconnected.
        const VPNStatus status = vpn->vpnStatusObs().value();
        const bool down = status == VPNStatus::disconnecting || status == VPNStatus::disconnected;
        return isSwitchingServer_.value() && down ? VPNStatus::connecting : status;
    });
    currentConnectCountryCode_.setBinding([vpn] { return vpn->connectCountry().value(); });
    currentConnectCountryIp_.setBinding([vpn] { return vpn->connectIpServer().value(); });
    connectCountryId_.setBinding([vpn] { return vpn->connectCountryId().value(); });
    outboundOptions_.setBinding([vpn] { return vpn->outboundOptionsObs().value(); });

    isAutoServerSelected_.setBinding([this, vpn] {
        // The id -1 means automatic. With the override off, id 7 gives false and id -1 gives true;
        // with the override on, the result is true for both.
        const bool byService = vpn->selectedServer().value().id == -1;
        return autoServerOverride_.value() || byService;
    });
    // May be null when there is no account, and then no quota is shown. A private server hides the
    // quota even for a limited account.
    const VpnStoreUserService *user = dependencies_.user.get();
    shouldShowTrafficQuota_.setBinding([this, user] {
        const bool limited = user && user->isTrafficQuotaLimited();
        return limited && !selectedVPNServer_.value().isPrivate;
    });
    // Empty unless the automatic server is selected and the shown status is connected. Until then
    // the lists are not read, so they are no dependencies and their changes do not run this again.
    autoCountryCandidate_.setBinding([this]() -> std::optional<ServerCountryModel> {
        if (!isAutoServerSelected_.value() || stateVpn_.value() != VPNStatus::connected)
            return std::nullopt;
        // The lookup takes pointers, so the lists need local variables that last through the call.
        // Copying a QList is cheap, as its data is shared.
        const QList<ServerModel> free = freeVPNServers_.value();
        const QList<ServerModel> premium = premiumVPNServers_.value();
        const QList<ServerModel> owned = privateVPNServers_.value();
        return autoConnectedCountryOf({&free, &premium, &owned}, connectCountryId_.value(),
                                      currentConnectCountryCode_.value());
    });
    autoConnectRequested_.setBinding([vpn] { return vpn->autoConnectRequested().value(); });
}

void VpnStore::followServiceRequests()
{
    // Each runs once now and again on every change of what it follows; they
    // end with the store, so a store of an earlier shell never acts again.
    reactions_.reserve(9);
    // The reserve counts one notifier for loading, one for the country, six for the lists and one
    // for the request. Each returned notifier must be kept, as dropping it ends the watch.
    reactions_.push_back(isLoadingInitVPN_.addNotifier([this] { syncAutoServerOnce(); }));
    reactions_.push_back(autoCountryCandidate_.addNotifier([this] { syncAutoConnectedCountry(); }));
    // Each list has its own notifier, so a list that arrives after the user typed is searched with
    // the text already in the field.
    for (QProperty<QList<ServerModel>> *source :
         {&freeVPNServers_, &premiumVPNServers_, &privateVPNServers_, &favouritesFreeVPNServers_,
          &favouritesPremiumVPNServers_, &favouritesPrivateVPNServers_})
        reactions_.push_back(source->addNotifier([this] { searchServers(searchText_); }));
    reactions_.push_back(autoConnectRequested_.addNotifier([this] { onAutoConnectRequested(); }));
    // addNotifier() reports later changes only. These direct calls pick up what already holds,
    // such as a request raised before this store was made.
    syncAutoServerOnce();
    syncAutoConnectedCountry();
    searchServers(searchText_);
    onAutoConnectRequested();
}

void VpnStore::syncAutoServerOnce()
{
    // The latch makes this a single copy: a later load, for example through retryInitVPN(), does
    // not overwrite an override set since.
    if (autoServerSynced_ || isLoadingInitVPN_.value())
        return;
    ActionGuard action;
    autoServerOverride_ = isRecommended_.value();
    autoServerSynced_ = true;
}

void VpnStore::syncAutoConnectedCountry()
{
    // An id of 0 counts as already empty, so with no candidate the empty country is written only
    // when there is something to clear.
    const std::optional<ServerCountryModel> candidate = autoCountryCandidate_.value();
    ActionGuard action;
    if (candidate)
        autoConnectedCountry_ = *candidate;
    else if (autoConnectedCountry_.value().id != 0)
        autoConnectedCountry_ = emptyConnectedCountry();
}

void VpnStore::onAutoConnectRequested()
{
    // The present value, not the one that was notified: a request another
    // store has already taken is not taken twice.
    if (!vpn_->autoConnectRequested().value())
        return;
    // The same value is used for the override and for the connection, so both agree even if the
    // setting changes in between.
    const bool recommended = vpn_->isRecommended().value();
    {
        // The request is cleared before connecting, so it is served once. If clearing it notifies
        // this method again, that call returns at the check above. The block ends the action
        // before the connection starts.
        ActionGuard action;
        vpn_->setAutoConnectRequested(false);
        autoServerOverride_ = recommended;
    }
    spawn(actionConnectVpn(recommended), QStringLiteral("VpnStore auto-connect"));
}

QCoro::Task<> VpnStore::selectOutboundOption(QString tag)
{
    // The local pointer keeps the service alive across the wait, as the store may be destroyed
    // meanwhile. Nothing after the co_await may touch a member.
    auto vpn = vpn_;
    auto selecting = vpn->selectOutboundOption(std::move(tag));
    co_await std::move(selecting);
}

QCoro::Task<> VpnStore::refreshOutboundPing()
{
    // Held locally for the same reason as in selectOutboundOption().
    auto vpn = vpn_;
    auto refreshing = vpn->refreshOutboundPing();
    co_await std::move(refreshing);
}

QCoro::Task<> VpnStore::setServerSelectionStrategy(bool recommended)
{
    auto vpn = vpn_;
    auto setting = vpn->setServerSelectionStrategy(recommended);
    co_await std::move(setting);
}

QCoro::Task<> VpnStore::setSettingsParameters(SettingsPrefKey key)
{
    // Nothing is awaited here, so the service has been called by the time the caller gets the
    // task.
    vpn_->setSettingsParameters(key);
    co_return;
}

void VpnStore::flipSetting(const QString &keyName)
{
    // The name is compared with the stored name of each of the two keys, and the first match ends
    // the loop.
    for (const SettingsPrefKey key : {SettingsPrefKey::isKillSwitch, SettingsPrefKey::isAutoConnect})
        if (keyName == settingsPrefKeyName(key)) {
            spawn(setSettingsParameters(key), QStringLiteral("a VPN setting"));
            return;
        }
}

bool VpnStore::isInitVPNFailed() const
{
    return vpn_->isInitDataFailed().value();
}

TextKey VpnStore::initVPNFailureText() const
{
    return vpn_->initDataFailureText().value();
}

void VpnStore::retryInitVPN()
{
    // The first check stops a second press from starting a parallel load; the second leaves data
    // alone that loaded without failure.
    if (isLoadingInitVPN_.value() || !isInitVPNFailed())
        return;
    // Passes the service and not the store, so the load can finish after the store is gone.
    spawn(loadMainFlowData(vpn_), QStringLiteral("the VPN data, again"));
}

void VpnStore::requestServerSelectionStrategy(bool recommended)
{
    // The void form for QML, which cannot await the task; the caller does not learn when it ends.
    spawn(setServerSelectionStrategy(recommended), QStringLiteral("the server choice at start"));
}

const AppLocalizations *VpnStore::texts() const
{
    // Null when no text lookup was given, so callers must check the result.
    return dependencies_.texts ? dependencies_.texts->table() : nullptr;
}

QString VpnStore::toString() const
{
    // Begins like "isKillSwitch: true," with the next name on a new line. The lists are the
    // unfiltered ones, and stateVpn is the shown status, so it can differ from the service's
    // during a server switch.
    return QStringList{QStringLiteral("isKillSwitch: ") + flag(isKillSwitch()),
                       QStringLiteral("isAutoconnect: ") + flag(isAutoconnect()),
                       QStringLiteral("isLastSelected: ") + flag(isLastSelected()),
                       QStringLiteral("isRecommended: ") + flag(isRecommended()),
                       QStringLiteral("isLoadingInitVPN: ") + flag(isLoadingInitVPN()),
                       QStringLiteral("freeVPNServers: ") + listText(freeVPNServers_.value()),
                       QStringLiteral("premiumVPNServers: ") + listText(premiumVPNServers_.value()),
                       QStringLiteral("privateVPNServers: ") + listText(privateVPNServers_.value()),
                       QStringLiteral("favouritesFreeVPNServers: ") + listText(favouritesFreeVPNServers_.value()),
                       QStringLiteral("favouritesPremiumVPNServers: ") + listText(favouritesPremiumVPNServers_.value()),
                       QStringLiteral("favouritesPrivateVPNServers: ") + listText(favouritesPrivateVPNServers_.value()),
                       QStringLiteral("selectedVPNServer: ") + selectedVPNServer_.value().toString(),
                       QStringLiteral("stateVpn: VPNStatus.") + vpnStatusName(stateVpn_.value()),
                       QStringLiteral("currentConnectCountryCode: ") + currentConnectCountryCode(),
                       QStringLiteral("currentConnectCountryIp: ") + currentConnectCountryIp()}
               .join(QStringLiteral(",\n")) +
           QStringLiteral("\n    ");
}

} // namespace orlix
