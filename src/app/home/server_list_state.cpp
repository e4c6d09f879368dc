/*
 * Derives what the server list shows from the stores through property bindings, so the view never
 * has to ask for a refresh. The filtered server lists flow into sections_, which feeds both area_
 * and entries_, and a notifier hands entries_ on to the lines_ model. Taps run the other way: they
 * call the VPN store and set nothing here, and the outcome returns through the bindings. Store
 * pointers can be null, so they are tested before each use.
 */
#include "app/home/server_list_state.h"

#include "app/l10n/app_localizations.h"
#include "app/stores/locale_store.h"
#include "app/stores/user_store.h"
#include "app/stores/vpn_store.h"
#include "shared/async/spawn.h"

#include <QQmlEngine>

namespace orlix {

namespace {

const AppLocalizations &textsFor(const QString &language)
{
    const AppLocalizations *table = AppLocalizations::forLanguage(language);
    // An unknown language falls back to English, whose table has to exist because its pointer is
    // dereferenced untested.
    return table ? *table : *AppLocalizations::forLanguage(u"en");
}

// The rules decide the area; the state only names it for the views.
constexpr ServerListState::Area areaOf(ServerListArea area)
{
    // There is no default label, so a compiler can warn when an enumerator is added. Loading
    // leaves the switch and shares the final return with values outside the enum.
    switch (area) {
    case ServerListArea::loading:
        break;
    case ServerListArea::empty:
        return ServerListState::Area::Empty;
    case ServerListArea::list:
        return ServerListState::Area::List;
    case ServerListArea::error:
        return ServerListState::Area::Failed;
    }
    return ServerListState::Area::Loading;
}

TabVariantServers tabFrom(int value)
{
    // Any number but the favourites one counts as the country tab, so an arbitrary int from QML
    // never turns into an invalid enum value.
    return value == int(TabVariantServers::favourites) ? TabVariantServers::favourites : TabVariantServers::country;
}

} // namespace

ServerListState::ServerListState(Stores stores, QObject *parent) : QObject(parent), stores_(std::move(stores))
{
    signals_.connect(currentTab_, this, &ServerListState::currentTabChanged);
    signals_.connect(isAutoSelected_, this, &ServerListState::isAutoSelectedChanged);
    signals_.connect(isAutoConnecting_, this, &ServerListState::isAutoConnectingChanged);
    signals_.connect(area_, this, &ServerListState::areaChanged);
    // The search text is not stored here: the getter reads it from the store, so the store's
    // signal is passed on as this object's own.
    if (stores_.vpn)
        connect(stores_.vpn.data(), &VpnStore::searchQueryChanged, this, &ServerListState::searchTextChanged);

    currentTab_.setBinding(
        [this] { return int(stores_.vpn ? stores_.vpn->currentTabVariant().value() : TabVariantServers::country); });
    isAutoSelected_.setBinding([this] { return stores_.vpn && stores_.vpn->bindableIsAutoServerSelected().value(); });
    isAutoConnecting_.setBinding([this] { return stores_.vpn && stores_.vpn->bindableIsAutoConnecting().value(); });
    sections_.setBinding([this] {
        if (!stores_.vpn)
            return ServerListSections{};
        // Reading currentTab_ inside the binding makes the sections follow the tab. The three
        // lists have the same type, so their order must match the struct's fields, vip, free,
        // premium: a swap would still compile and put servers under the wrong title.
        if (tabFrom(currentTab_) == TabVariantServers::favourites)
            return ServerListSections{stores_.vpn->filteredFavouritePrivateServers().value(),
                                      stores_.vpn->filteredFavouriteFreeServers().value(),
                                      stores_.vpn->filteredFavouritePremiumServers().value()};
        return ServerListSections{stores_.vpn->filteredPrivateServers().value(),
                                  stores_.vpn->filteredFreeServers().value(),
                                  stores_.vpn->filteredPremiumServers().value()};
    });
    // Without a VPN store the searching and loading arguments are both true, so the area is
    // Loading. An id of 0 stands for no chosen server. The arguments are all evaluated before the
    // call, even when the first one already decides the result.
    area_.setBinding([this] {
        const ServerListSections &sections = sections_.value();
        const bool allEmpty = sections.vip.isEmpty() && sections.free.isEmpty() && sections.premium.isEmpty();
        return areaOf(serverListArea(!stores_.vpn || stores_.vpn->bindableIsSearchingByIp().value(),
                                     stores_.user && stores_.user->bindableIsLoadingInitUser().value(),
                                     !stores_.vpn || stores_.vpn->isLoadingInitVPN(),
                                     stores_.vpn && stores_.vpn->isInitVPNFailed(),
                                     stores_.vpn ? stores_.vpn->selectedVPNServer().value().id : 0, allEmpty));
    });
    // A new speed test, selection, language or section list rebuilds the whole list of entries.
    // That stays cheap for the view because the model compares old and new lines and announces
    // only the difference where it can.
    entries_.setBinding([this] {
        if (!stores_.vpn)
            return QList<ServerListEntry>{};
        ServerRowContext context;
        context.speedTests = stores_.vpn->speedTests().value();
        context.isAutoServerSelected = isAutoSelected_;
        context.selectedServerId = stores_.vpn->selectedVPNServer().value().id;
        context.language = stores_.locale ? stores_.locale->bindableSelectLocalization().value() : QString();
        return serverListEntries(sections_.value(), context);
    });
    // The state, not QML's collector, decides when the lines go.
    QQmlEngine::setObjectOwnership(&lines_, QQmlEngine::CppOwnership);
    // The notifier below reports later changes only, so the first lines are handed over by hand.
    lines_.setEntries(entries_.value());
    // The returned notifier must be kept in a member: destroying it ends the subscription, and the
    // model would stop following entries_.
    entriesReaction_ = entries_.addNotifier([this] { lines_.setEntries(entries_.value()); });
}

// Members are destroyed in reverse order of declaration, so entriesReaction_ goes before lines_
// and entries_ and cannot write to a model that is already gone.
ServerListState::~ServerListState() = default;

bool ServerListState::showsAutoRow() const
{
    return tabFrom(currentTab_) == TabVariantServers::country;
}

QString ServerListState::searchText() const
{
    return stores_.vpn ? stores_.vpn->searchText() : QString();
}

QString ServerListState::tabTitle(int tab, const QString &language) const
{
    return fetchName(tabFrom(tab), textsFor(language));
}

QString ServerListState::failureText(const QString &language) const
{
    return textsFor(language).text(stores_.vpn ? stores_.vpn->initVPNFailureText() : TextKey::errorNoInternetMessage);
}

QString ServerListState::tabIcon(int tab) const
{
    return tabFrom(tab) == TabVariantServers::favourites ? QStringLiteral("assets/desktop_icons/heart.svg")
                                                         : QStringLiteral("assets/desktop_icons/global.svg");
}

QString ServerListState::rowName(const QString &countryName, bool isVip, int speedLevel, const QString &language) const
{
    // The level arrives from QML as a plain number, so it is checked before the cast. The check
    // relies on empty and high being the lowest and highest enumerators.
    const LevelConnectedVpn level =
        speedLevel >= int(LevelConnectedVpn::empty) && speedLevel <= int(LevelConnectedVpn::high)
            ? LevelConnectedVpn(speedLevel)
            : LevelConnectedVpn::empty;
    return serverRowName(countryName, isVip, level, textsFor(language));
}

QString ServerListState::heartName(const QString &rowName, const QString &language) const
{
    // A row name of "Germany" with the title "Favorites" gives "Germany, Favorites".
    return rowName + QStringLiteral(", ") + textsFor(language).favouriteTitle();
}

QString ServerListState::sectionTitle(int section, const QString &language) const
{
    const AppLocalizations &texts = textsFor(language);
    // Free leaves the switch and shares the last return with unknown numbers, so a title is
    // returned for any section.
    switch (ServerType(section)) {
    case ServerType::vip:
        return texts.vipServersTitle();
    case ServerType::premium:
        return texts.premiumServersTitle();
    case ServerType::free:
        break;
    }
    return texts.freeServersTitle();
}

void ServerListState::selectTab(int tab)
{
    // Both sides pass through tabFrom, so an unknown number compares as the country tab, and
    // choosing the tab already shown sends nothing.
    if (stores_.vpn && tabFrom(tab) != tabFrom(currentTab_))
        stores_.vpn->setCurrentTabVariant(tabFrom(tab));
}

void ServerListState::editSearch(const QString &text)
{
    if (stores_.vpn)
        stores_.vpn->setSearchText(text);
}

void ServerListState::tapAutoRow()
{
    // The store's work is a coroutine started without waiting for it. The flag check ignores
    // further taps while an automatic connection is under way.
    if (stores_.vpn && !isAutoConnecting_)
        spawn(stores_.vpn->autoConnected(), QStringLiteral("ServerListState.autoConnected"));
}

std::optional<ServerModel> ServerListState::shownServer(qint64 serverId) const
{
    // Only the servers of the current tab and search are looked through, so an id whose line has
    // just left the list finds nothing and the tap is dropped. If an id were in several sections,
    // the VIP one would win, then the free one. The result is a copy, so it stays valid when
    // sections_ is recomputed.
    const ServerListSections &sections = sections_.value();
    for (const QList<ServerModel> *list : {&sections.vip, &sections.free, &sections.premium})
        for (const ServerModel &server : *list)
            if (server.id == serverId)
                return server;
    return std::nullopt;
}

void ServerListState::tapServer(qint64 serverId)
{
    const std::optional<ServerModel> server = shownServer(serverId);
    // The view sends only an id, while the store takes the whole server, hence the lookup first.
    if (stores_.vpn && server && !isAutoConnecting_)
        spawn(stores_.vpn->selectVpnServer(*server), QStringLiteral("ServerListState.selectVpnServer"));
}

void ServerListState::tapHeart(qint64 serverId)
{
    const std::optional<ServerModel> server = shownServer(serverId);
    if (stores_.vpn && server && !isAutoConnecting_)
        spawn(stores_.vpn->toggleFavourite(*server), QStringLiteral("ServerListState.toggleFavourite"));
}

void ServerListState::retryLoad()
{
    // The area is not set here, since its binding computes it from the store's loading and failure
    // state.
    if (stores_.vpn)
        stores_.vpn->retryInitVPN();
}

} // namespace orlix
