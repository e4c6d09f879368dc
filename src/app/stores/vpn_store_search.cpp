// The server list's state: the tab, the search by country name or by server
// address, and the favourite star that changes at once and goes back when the
// backend refuses.

#include "app/navigation/text_lookup.h"
#include "app/services/vpn/vpn_service.h"
#include "app/stores/server_search.h"
#include "app/stores/vpn_store.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

namespace orlix {

namespace {

using namespace std::chrono_literals;

// Fills the shown server lists from two sources. Text that is not an address is filtered at once
// from the catalogue's lists, while an address waits out a pause and is answered by the backend.
// Each new text takes a new search generation, which makes older waiting calls give up. A
// favourite change writes the catalogue and the shown lists together, and is written back with the
// old value when it fails.
constexpr auto kAddressSearchPause = 1s;

QString normalised(const QString &text)
{
    return text.trimmed().toLower();
}

} // namespace

void VpnStore::setCurrentTabVariant(TabVariantServers tab)
{
    ActionGuard action;
    currentTabVariant_ = tab;
}

void VpnStore::setSearchText(const QString &text)
{
    searchText_ = text;
    {
        ActionGuard action;
        searchQuery_ = text;
    }
    // Both calls run for every text, and each tests for an address itself. The second is needed
    // for names too, because its new generation stops an address search that is still waiting.
    searchServers(text);
    spawn(handleServersSearch(text), QStringLiteral("VpnStore.handleServersSearch"));
}

void VpnStore::searchServers(const QString &text)
{
    const QString query = normalised(text);
    // An address waits for the backend's answer instead.
    if (isIpSearch(query))
        return;
    ActionGuard action;
    const auto search = [&](ServerListFilter &filter, const QList<ServerModel> &servers,
                            QProperty<QList<ServerModel>> &shown) {
        // The filter may answer with nothing; the shown list is then not written at all, so its
        // bindings stay quiet.
        if (auto found = filter.filter(servers, query, shown.value()))
            shown = std::move(*found);
    };
    // Each list has its own filter, so an index has to stay with its list.
    search(searchFilters_[0], freeVPNServers_.value(), filteredFreeServers_);
    search(searchFilters_[1], premiumVPNServers_.value(), filteredPremiumServers_);
    search(searchFilters_[2], privateVPNServers_.value(), filteredPrivateServers_);
    search(searchFilters_[3], favouritesFreeVPNServers_.value(), filteredFavouriteFreeServers_);
    search(searchFilters_[4], favouritesPremiumVPNServers_.value(), filteredFavouritePremiumServers_);
    search(searchFilters_[5], favouritesPrivateVPNServers_.value(), filteredFavouritePrivateServers_);
}

QCoro::Task<> VpnStore::handleServersSearch(QString text)
{
    // Taken before the address test, so typing a name also outdates an earlier address search.
    const Generation::Value generation = searchGeneration_.next();
    const QString query = normalised(text);
    const bool ip = isIpSearch(query);
    {
        ActionGuard action;
        isSearchingByIp_ = ip;
    }
    if (!ip)
        co_return;
    QPointer<VpnStore> self(this);
    auto vpn = vpn_;
    // Lets the typing settle: of two addresses entered 0.4 s apart, the first call wakes at 1.0 s,
    // finds a newer generation and returns, and only the second, at 1.4 s, asks the backend.
    co_await dependencies_.scheduler->delay(kAddressSearchPause);
    // A newer call owns the progress state.
    if (!self || !searchGeneration_.isCurrent(generation))
        co_return;
    // Only the newest call ends the progress, whatever happens from here on.
    auto release = qScopeGuard([self, generation] {
        if (!self || !self->searchGeneration_.isCurrent(generation))
            return;
        ActionGuard action;
        self->isSearchingByIp_ = false;
    });
    if (query != normalised(searchQuery_.value()))
        co_return;
    auto searching = vpn->searchServersByIp(query);
    const std::optional<ServerSearchResult> found = co_await std::move(searching);
    // No result leaves the lists as they were. The generation is checked again because a newer
    // text may have come during the request.
    if (!found || !self || !searchGeneration_.isCurrent(generation))
        co_return;
    ActionGuard action;
    filteredFreeServers_ = found->freeServers;
    filteredPremiumServers_ = found->premiumServers;
    filteredPrivateServers_ = found->privateServers;
    // Taken from the results, not from the catalogue, so the favourite lists are narrowed to the
    // same address.
    filteredFavouriteFreeServers_ = favouritesOf(found->freeServers);
    filteredFavouritePremiumServers_ = favouritesOf(found->premiumServers);
    filteredFavouritePrivateServers_ = favouritesOf(found->privateServers);
}

QCoro::Task<> VpnStore::toggleFavourite(ServerModel server)
{
    const qint64 id = server.id;
    // A second press on the same star is ignored until the first is settled; other servers are not
    // held up.
    if (isFavouritePending(id))
        co_return;
    const bool favourite = !server.isFavourite;
    {
        ActionGuard action;
        QSet<qint64> pending = pendingFavouriteIds_.value();
        pending.insert(id);
        pendingFavouriteIds_ = pending;
        setFavouriteInLists(id, favourite);
    }
    QPointer<VpnStore> self(this);
    auto release = qScopeGuard([self, id] {
        if (!self)
            return;
        ActionGuard action;
        // Read afresh, since other servers may have joined or left the set during the wait; only
        // this id is removed, on success and on failure alike.
        QSet<qint64> pending = self->pendingFavouriteIds_.value();
        pending.remove(id);
        self->pendingFavouriteIds_ = pending;
    });
    try {
        auto setting = setFavourites(favourite, server);
        co_await std::move(setting);
    } catch (...) {
        if (self) {
            ActionGuard action;
            // Covers a thrown failure; a plain refusal is put back inside setFavourites. That call
            // got a copy, so server still holds the old value.
            self->setFavouriteInLists(id, server.isFavourite);
        }
        throw;
    }
}

QCoro::Task<> VpnStore::setFavourites(bool favourite, ServerModel server)
{
    QPointer<VpnStore> self(this);
    auto vpn = vpn_;
    VpnService::OnError onError = [self](const RemoteException &error) {
        if (!self)
            return;
        if (const AppLocalizations *table = self->texts())
            self->showRemoteError(error, table->unableToUpdateFavourites());
    };
    // The id and the old value are read before server is moved into the call, as they are needed
    // after the wait.
    const qint64 id = server.id;
    const bool before = server.isFavourite;
    auto setting = vpn->setFavouriteServer(favourite, std::move(onError), std::move(server));
    const bool accepted = co_await std::move(setting);
    if (!self)
        co_return;
    if (accepted) {
        searchServers(searchText_);
        co_return;
    }
    ActionGuard action;
    setFavouriteInLists(id, before);
}

// The callers already hold an ActionGuard. The shown lists are changed directly before any
// filtering, so the star flips even if a filter then answers with nothing.
void VpnStore::setFavouriteInLists(qint64 serverId, bool favourite)
{
    // The catalogue's lists are the store's, so they change with it.
    vpn_->updateFavourite(serverId, favourite);
    filteredFreeServers_ = withFavourite(filteredFreeServers_.value(), serverId, favourite);
    filteredPremiumServers_ = withFavourite(filteredPremiumServers_.value(), serverId, favourite);
    filteredPrivateServers_ = withFavourite(filteredPrivateServers_.value(), serverId, favourite);
    // For a name the favourite lists are filtered again from the catalogue. For an address
    // searchServers would return early, so they are taken from the results updated above: starring
    // server 9 among results 4 and 9 adds 9 to them.
    if (!isIpSearch(normalised(searchQuery_.value()))) {
        searchServers(searchText_);
        return;
    }
    filteredFavouriteFreeServers_ = favouritesOf(filteredFreeServers_.value());
    filteredFavouritePremiumServers_ = favouritesOf(filteredPremiumServers_.value());
    filteredFavouritePrivateServers_ = favouritesOf(filteredPrivateServers_.value());
}

} // namespace orlix
