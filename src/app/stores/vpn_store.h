#pragma once

#include "app/services/server_catalog/server_list_enums.h"
#include "app/services/vpn_connection/vpn_status.h"
#include "app/services/vpn_engine/vpn_outbound_option.h"
#include "app/stores/server_search.h"
#include "domain/entity/server_model.h"
#include "domain/entity/settings_pref_key.h"
#include "domain/entity/speedtest_model.h"
#include "shared/async/generation.h"
#include "shared/state/action_guard.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orlix {

class AppLocalizations;
class NavigationService;
class RemoteException;
class Scheduler;
class TextLookup;
class VpnService;
class VpnStoreMainService;
class VpnStoreUserService;
enum class TextKey;

struct VpnStoreDependencies {
    std::shared_ptr<VpnService> vpn;
    // Either may be absent (no account yet): then nothing is refreshed after
    // a disconnect, no quota is limited and the sidebar is not switched.
    std::shared_ptr<VpnStoreUserService> user;
    std::shared_ptr<VpnStoreMainService> main;
    std::shared_ptr<NavigationService> navigation;
    std::shared_ptr<TextLookup> texts;
    // The 1 s search pause and the 2 s wait of the automatic row.
    Scheduler *scheduler = nullptr;
};

// The VPN as the home screen, the server list and the VPN settings see it:
// the facade's values mirrored for the views, a few values derived from them,
// and the user's gestures turned into calls of the facade. One store per main
// shell; everything it follows stops when it is destroyed with the shell.
class VpnStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool isKillSwitch READ isKillSwitch NOTIFY isKillSwitchChanged BINDABLE bindableIsKillSwitch)
    Q_PROPERTY(bool isAutoconnect READ isAutoconnect NOTIFY isAutoconnectChanged BINDABLE bindableIsAutoconnect)
    Q_PROPERTY(bool isLastSelected READ isLastSelected NOTIFY isLastSelectedChanged BINDABLE bindableIsLastSelected)
    Q_PROPERTY(bool isRecommended READ isRecommended NOTIFY isRecommendedChanged BINDABLE bindableIsRecommended)
    Q_PROPERTY(
        qint64 selectedServerId READ selectedServerId NOTIFY selectedServerIdChanged BINDABLE bindableSelectedServerId)
    Q_PROPERTY(QString currentConnectCountryCode READ currentConnectCountryCode NOTIFY currentConnectCountryCodeChanged
                   BINDABLE bindableCurrentConnectCountryCode)
    Q_PROPERTY(QString currentConnectCountryIp READ currentConnectCountryIp NOTIFY currentConnectCountryIpChanged
                   BINDABLE bindableCurrentConnectCountryIp)
    Q_PROPERTY(
        bool isAutoConnecting READ isAutoConnecting NOTIFY isAutoConnectingChanged BINDABLE bindableIsAutoConnecting)
    Q_PROPERTY(bool isDisconnecting READ isDisconnecting NOTIFY isDisconnectingChanged BINDABLE bindableIsDisconnecting)
    Q_PROPERTY(bool isSearchingByIp READ isSearchingByIp NOTIFY isSearchingByIpChanged BINDABLE bindableIsSearchingByIp)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged BINDABLE bindableSearchQuery)
    Q_PROPERTY(bool isAutoServerSelected READ isAutoServerSelected NOTIFY isAutoServerSelectedChanged BINDABLE
                   bindableIsAutoServerSelected)
    Q_PROPERTY(bool shouldShowTrafficQuota READ shouldShowTrafficQuota NOTIFY shouldShowTrafficQuotaChanged BINDABLE
                   bindableShouldShowTrafficQuota)

public:
    explicit VpnStore(VpnStoreDependencies dependencies, QObject *parent = nullptr);
    ~VpnStore() override;

    // Mirrored from the facade.
    bool isKillSwitch() const { return isKillSwitch_; }
    bool isAutoconnect() const { return isAutoconnect_; }
    bool isLastSelected() const { return isLastSelected_; }
    bool isRecommended() const { return isRecommended_; }
    // The load of the main flow's data, read from the service itself: a
    // binding over them follows the service, and the screens show the load
    // through their own states only.
    bool isLoadingInitVPN() const { return isLoadingInitVPN_.value(); }
    bool isInitVPNFailed() const;
    // The text of the failed load's cause (the facade's initDataFailureText).
    TextKey initVPNFailureText() const;
    QString currentConnectCountryCode() const { return currentConnectCountryCode_; }
    QString currentConnectCountryIp() const { return currentConnectCountryIp_; }
    QBindable<bool> bindableIsKillSwitch() { return &isKillSwitch_; }
    QBindable<bool> bindableIsAutoconnect() { return &isAutoconnect_; }
    QBindable<bool> bindableIsLastSelected() { return &isLastSelected_; }
    QBindable<bool> bindableIsRecommended() { return &isRecommended_; }
    // The selected server's id for the views: -1 automatic, 0 none chosen yet.
    qint64 selectedServerId() const { return selectedServerId_; }
    QBindable<qint64> bindableSelectedServerId() { return &selectedServerId_; }
    QBindable<QString> bindableCurrentConnectCountryCode() { return &currentConnectCountryCode_; }
    QBindable<QString> bindableCurrentConnectCountryIp() { return &currentConnectCountryIp_; }
    // The catalogue's own lists and speed tests.
    const QProperty<QList<ServerModel>> &freeVPNServers() const { return freeVPNServers_; }
    const QProperty<QList<ServerModel>> &premiumVPNServers() const { return premiumVPNServers_; }
    const QProperty<QList<ServerModel>> &privateVPNServers() const { return privateVPNServers_; }
    const QProperty<QList<ServerModel>> &favouritesFreeVPNServers() const { return favouritesFreeVPNServers_; }
    const QProperty<QList<ServerModel>> &favouritesPremiumVPNServers() const { return favouritesPremiumVPNServers_; }
    const QProperty<QList<ServerModel>> &favouritesPrivateVPNServers() const { return favouritesPrivateVPNServers_; }
    const QProperty<QMap<QString, SpeedtestModel>> &speedTests() const { return speedTests_; }
    const QProperty<ServerModel> &selectedVPNServer() const { return selectedVPNServer_; }
    // The status the views show: connecting while a server switch takes the
    // tunnel down.
    const QProperty<VPNStatus> &stateVpn() const { return stateVpn_; }
    const QProperty<qint64> &connectCountryId() const { return connectCountryId_; }
    const QProperty<QList<VpnOutboundOption>> &outboundOptions() const { return outboundOptions_; }

    // The store's own.
    const QProperty<bool> &autoServerOverride() const { return autoServerOverride_; }
    const QProperty<ServerCountryModel> &autoConnectedCountry() const { return autoConnectedCountry_; }
    bool isAutoConnecting() const { return isAutoConnecting_; }
    bool isDisconnecting() const { return isDisconnecting_; }
    QBindable<bool> bindableIsAutoConnecting() { return &isAutoConnecting_; }
    QBindable<bool> bindableIsDisconnecting() { return &isDisconnecting_; }

    // Derived.
    bool isAutoServerSelected() const { return isAutoServerSelected_; }
    bool shouldShowTrafficQuota() const { return shouldShowTrafficQuota_; }
    QBindable<bool> bindableIsAutoServerSelected() { return &isAutoServerSelected_; }
    QBindable<bool> bindableShouldShowTrafficQuota() { return &shouldShowTrafficQuota_; }

    // Connect, disconnect and the choice of server.
    QCoro::Task<> actionConnectVpn(std::optional<bool> automatic = std::nullopt);
    QCoro::Task<> selectVpnServer(ServerModel server);
    QCoro::Task<> autoConnected();
    QCoro::Task<> selectOutboundOption(QString tag);
    QCoro::Task<> refreshOutboundPing();
    QCoro::Task<> setServerSelectionStrategy(bool recommended);
    QCoro::Task<> setSettingsParameters(SettingsPrefKey key);
    // The settings page's switches, which cannot wait. The kill switch and
    // auto-connect ("isKillSwitch", "isAutoConnect") flip their stored value
    // whatever the switch shows; any other name changes nothing.
    Q_INVOKABLE void flipSetting(const QString &keyName);
    Q_INVOKABLE void requestServerSelectionStrategy(bool recommended);
    // The connect button: the store decides between connect, cancel,
    // disconnect and nothing. A failure is logged.
    Q_INVOKABLE void pressConnectButton();
    // Loads the main flow's VPN data again after a load that failed; nothing
    // while one runs or after one that worked.
    Q_INVOKABLE void retryInitVPN();

    // The server list: tabs, search and favourites.
    const QProperty<TabVariantServers> &currentTabVariant() const { return currentTabVariant_; }
    void setCurrentTabVariant(TabVariantServers tab);
    QString searchQuery() const { return searchQuery_; }
    QBindable<QString> bindableSearchQuery() { return &searchQuery_; }
    bool isSearchingByIp() const { return isSearchingByIp_; }
    QBindable<bool> bindableIsSearchingByIp() { return &isSearchingByIp_; }
    const QProperty<QList<ServerModel>> &filteredFreeServers() const { return filteredFreeServers_; }
    const QProperty<QList<ServerModel>> &filteredPremiumServers() const { return filteredPremiumServers_; }
    const QProperty<QList<ServerModel>> &filteredPrivateServers() const { return filteredPrivateServers_; }
    const QProperty<QList<ServerModel>> &filteredFavouriteFreeServers() const { return filteredFavouriteFreeServers_; }
    const QProperty<QList<ServerModel>> &filteredFavouritePremiumServers() const
    {
        return filteredFavouritePremiumServers_;
    }
    const QProperty<QList<ServerModel>> &filteredFavouritePrivateServers() const
    {
        return filteredFavouritePrivateServers_;
    }
    const QProperty<QSet<qint64>> &pendingFavouriteIds() const { return pendingFavouriteIds_; }
    bool isFavouritePending(qint64 serverId) const { return pendingFavouriteIds_.value().contains(serverId); }
    // The search field's text, as typed; each change filters the loaded
    // lists and starts an address search when the text looks like one.
    QString searchText() const { return searchText_; }
    Q_INVOKABLE void setSearchText(const QString &text);
    void searchServers(const QString &text);
    QCoro::Task<> handleServersSearch(QString text);
    QCoro::Task<> toggleFavourite(ServerModel server);
    QCoro::Task<> setFavourites(bool favourite, ServerModel server);

    // Each member of the mirrored values as "name: value", joined by a comma
    // and a line break, ending with a line break and four blanks.
    QString toString() const;

Q_SIGNALS:
    void isKillSwitchChanged();
    void isAutoconnectChanged();
    void isLastSelectedChanged();
    void isRecommendedChanged();
    void selectedServerIdChanged();
    void currentConnectCountryCodeChanged();
    void currentConnectCountryIpChanged();
    void isAutoConnectingChanged();
    void isDisconnectingChanged();
    void isSearchingByIpChanged();
    void searchQueryChanged();
    void isAutoServerSelectedChanged();
    void shouldShowTrafficQuotaChanged();

private:
    void mirrorService();
    void followServiceRequests();
    void syncAutoServerOnce();
    void syncAutoConnectedCountry();
    void onAutoConnectRequested();

    QCoro::Task<> connectVpn(bool automatic);
    QCoro::Task<> disconnectVpn();
    QCoro::Task<bool> confirmServerSwitch(ServerModel server);
    void handleVpnConnectError(const RemoteException &error, bool automatic);
    void showRemoteError(const RemoteException &error, const QString &fallback);
    const AppLocalizations *texts() const;
    void setFavouriteInLists(qint64 serverId, bool favourite);
    // Raises a guard flag in one action; the returned guard lowers it again
    // when it goes, however the gesture ends, unless the store went first.
    template <typename Flag>
    auto raiseUntilDone(Flag VpnStore::*flag)
    {
        {
            ActionGuard action;
            this->*flag = true;
        }
        return qScopeGuard([self = QPointer<VpnStore>(this), flag] {
            if (!self)
                return;
            ActionGuard action;
            self.data()->*flag = false;
        });
    }

    VpnStoreDependencies dependencies_;
    std::shared_ptr<VpnService> vpn_;

    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isKillSwitch_, &VpnStore::isKillSwitchChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isAutoconnect_, &VpnStore::isAutoconnectChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isLastSelected_, &VpnStore::isLastSelectedChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isRecommended_, &VpnStore::isRecommendedChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, qint64, selectedServerId_, &VpnStore::selectedServerIdChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, QString, currentConnectCountryCode_,
                               &VpnStore::currentConnectCountryCodeChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, QString, currentConnectCountryIp_, &VpnStore::currentConnectCountryIpChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isAutoConnecting_, &VpnStore::isAutoConnectingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isDisconnecting_, &VpnStore::isDisconnectingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isSearchingByIp_, &VpnStore::isSearchingByIpChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, QString, searchQuery_, &VpnStore::searchQueryChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, isAutoServerSelected_, &VpnStore::isAutoServerSelectedChanged)
    Q_OBJECT_BINDABLE_PROPERTY(VpnStore, bool, shouldShowTrafficQuota_, &VpnStore::shouldShowTrafficQuotaChanged)

    // Followed by the automatic server's first choice.
    QProperty<bool> isLoadingInitVPN_;
    QProperty<QList<ServerModel>> freeVPNServers_;
    QProperty<QList<ServerModel>> premiumVPNServers_;
    QProperty<QList<ServerModel>> privateVPNServers_;
    QProperty<QList<ServerModel>> favouritesFreeVPNServers_;
    QProperty<QList<ServerModel>> favouritesPremiumVPNServers_;
    QProperty<QList<ServerModel>> favouritesPrivateVPNServers_;
    QProperty<QMap<QString, SpeedtestModel>> speedTests_;
    QProperty<ServerModel> selectedVPNServer_;
    QProperty<VPNStatus> stateVpn_{VPNStatus::disconnected};
    QProperty<qint64> connectCountryId_{0};
    QProperty<QList<VpnOutboundOption>> outboundOptions_;
    QProperty<bool> autoServerOverride_{false};
    QProperty<ServerCountryModel> autoConnectedCountry_;

    QProperty<TabVariantServers> currentTabVariant_{TabVariantServers::country};
    QProperty<QList<ServerModel>> filteredFreeServers_;
    QProperty<QList<ServerModel>> filteredPremiumServers_;
    QProperty<QList<ServerModel>> filteredPrivateServers_;
    QProperty<QList<ServerModel>> filteredFavouriteFreeServers_;
    QProperty<QList<ServerModel>> filteredFavouritePremiumServers_;
    QProperty<QList<ServerModel>> filteredFavouritePrivateServers_;
    QProperty<QSet<qint64>> pendingFavouriteIds_;
    QString searchText_;
    // The six lists' searches, in the order of the filtered lists above.
    std::array<ServerListFilter, 6> searchFilters_;

    // Not shown, but the shown status follows it.
    QProperty<bool> isSwitchingServer_{false};
    bool isConnectActionBusy_ = false;
    bool autoServerSynced_ = false;
    Generation searchGeneration_;

    // What the store follows besides its bindings: the connection's country
    // while connected through the automatic server, the end of the loading,
    // the source lists of the search and the auto-connect request.
    QProperty<std::optional<ServerCountryModel>> autoCountryCandidate_;
    QProperty<bool> autoConnectRequested_{false};
    std::vector<QPropertyNotifier> reactions_;
};

} // namespace orlix
