/*
 * Loads the free, premium and private server lists, derives favourites from them and measures
 * server speeds in the background. A list load collects its pages, publishes the list once and
 * queues its speed tests; a pump starts a few at a time, and their answers are gathered and
 * published together on a later turn of the event loop. Favourites are separate lists that must be
 * rebuilt after a list changes. The bookkeeping has no locks, so the calls belong on one thread.
 * Speed tests watch alive_ to notice that the service has gone.
 */
#include "app/services/server_catalog/vpn_server_service.h"

#include "shared/json/json.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("VpnServerService");

} // namespace

VpnServerUseCases VpnServerUseCases::over(const std::shared_ptr<VPNRepository> &repository)
{
    VpnServerUseCases useCases;
    useCases.fetchVpnServers = std::make_shared<FetchVpnServersUseCase>(repository);
    useCases.fetchServerSpeedtest = std::make_shared<FetchServerSpeedtestUseCase>(repository);
    useCases.setFavouritesServer = std::make_shared<SetFavouritesServerUseCase>(repository);
    return useCases;
}

VpnServerService::VpnServerService(VpnServerUseCases useCases, std::shared_ptr<NetworkRequestHandler> requestHandler)
    : useCases_(std::move(useCases)), requestHandler_(std::move(requestHandler))
{
}

// Builds the filter as JSON text inside the query, not as a nested object. With both flags false,
// no address and page 2, `where` holds active true, for_free_use false and private false, and
// `page` is 2. An absent flag differs from false: it does not filter at all.
Json VpnServerService::pageQuery(std::optional<bool> forFreeUse, std::optional<bool> isPrivate, const QString &ip,
                                 int page)
{
    Json where = Json::object();
    where["active"] = true;
    if (forFreeUse)
        where["for_free_use"] = *forFreeUse;
    if (isPrivate)
        where["private"] = *isPrivate;
    if (!ip.isEmpty())
        where["ip"] = ip.toStdString();
    Json query = Json::object();
    query["where"] = where.dump();
    query["embedded"] = Json{{"_country", 1}}.dump();
    query["max_results"] = kPageSize;
    query["sort"] = "country_id";
    query["page"] = page;
    return query;
}

// Asks for pages one after another until the total is covered, a page brings nothing new or the
// page limit is reached. One failed page discards the whole load, so a caller never takes a
// partial list for a complete one after a failure. An empty list is a success, distinct from
// nullopt.
QCoro::Task<std::optional<QList<ServerModel>>> VpnServerService::loadList(std::optional<bool> forFreeUse,
                                                                          std::optional<bool> isPrivate, QString ip)
{
    QList<qint64> order;
    QHash<qint64, ServerModel> byId;
    for (int page = 1;; ++page) {
        const Json query = pageQuery(forFreeUse, isPrivate, ip, page);
        auto useCase = useCases_.fetchVpnServers;
        std::function<QCoro::Task<RemoteResult<PaginationModel<ServerModel>>>()> request = [useCase, query] {
            return useCase->execute(query);
        };
        auto handling = requestHandler_->handle<PaginationModel<ServerModel>>(std::move(request));
        std::optional<PaginationModel<ServerModel>> result = co_await std::move(handling);
        if (!result)
            co_return std::nullopt;
        bool addedAny = false;
        for (const ServerModel &server : result->items) {
            // A server can turn up on two pages if the backend's order shifts between requests. It
            // is listed once, with the data of its latest appearance.
            if (!byId.contains(server.id)) {
                order.append(server.id);
                addedAny = true;
            }
            byId.insert(server.id, server);
        }
        // The page size the backend reports counts, not the one asked for. With 50 per page and a
        // total of 120, pages 1 and 2 continue (50 and 100 < 120) and page 3 stops (150). With the
        // requested 100, paging would end after page 2 and miss 20 servers.
        const qint64 pageSize = result->maxResults > 0 ? result->maxResults : kPageSize;
        // A total that does not match the pages (a page of servers already
        // seen) would otherwise keep the list loading for a thousand requests.
        const bool more = addedAny && pageSize * page < result->total;
        if (!more)
            break;
        // Tested after `more`, so a list that ends exactly on the last allowed page gives no
        // warning. The servers loaded so far are still returned.
        if (page >= kMaxPages) {
            Log::w(QStringLiteral("Server list paging stopped after %1 pages").arg(kMaxPages), kLogName);
            break;
        }
    }
    QList<ServerModel> servers;
    servers.reserve(order.size());
    for (qint64 id : order)
        servers.append(byId.value(id));
    // The query orders by country only; the id settles the order within a country, so reloading
    // the same servers gives the same order.
    std::stable_sort(servers.begin(), servers.end(), [](const ServerModel &a, const ServerModel &b) {
        return a.countryId != b.countryId ? a.countryId < b.countryId : a.id < b.id;
    });
    co_return servers;
}

// Leaves the matching favourites list untouched; the caller has to run the matching
// fetch…FavouritesServers() afterwards.
QCoro::Task<bool> VpnServerService::replaceList(QProperty<QList<ServerModel>> &list, std::optional<bool> forFreeUse,
                                                std::optional<bool> isPrivate)
{
    auto loading = loadList(forFreeUse, isPrivate, QString());
    std::optional<QList<ServerModel>> loaded = co_await std::move(loading);
    if (!loaded)
        co_return false;
    // One change for one load: a view bound to the list resets once.
    list.setValue(*loaded);
    if (!loaded->isEmpty())
        queueSpeedtests(*loaded);
    co_return true;
}

QCoro::Task<bool> VpnServerService::fetchFreeServers()
{
    return replaceList(freeServers_, true, std::nullopt);
}

QCoro::Task<bool> VpnServerService::fetchPremiumServers()
{
    // Premium means neither free nor private, so both flags are sent as false. The free list
    // leaves `private` out of its filter, and the private list leaves out `for_free_use`.
    return replaceList(premiumServers_, false, false);
}

QCoro::Task<bool> VpnServerService::fetchPrivateServers()
{
    return replaceList(privateServers_, std::nullopt, true);
}

// Works from the loaded list alone, without a request, and keeps its order. An empty list gives
// empty favourites.
void VpnServerService::rebuildFavourites(const QProperty<QList<ServerModel>> &list,
                                         QProperty<QList<ServerModel>> &favourites)
{
    QList<ServerModel> marked;
    for (const ServerModel &server : list.value()) {
        if (server.isFavourite)
            marked.append(server);
    }
    favourites.setValue(marked);
}

void VpnServerService::fetchFreeFavouritesServers()
{
    rebuildFavourites(freeServers_, favouriteFreeServers_);
}

void VpnServerService::fetchPremiumFavouritesServers()
{
    rebuildFavourites(premiumServers_, favouritePremiumServers_);
}

void VpnServerService::fetchPrivateFavouritesServers()
{
    rebuildFavourites(privateServers_, favouritePrivateServers_);
}

void VpnServerService::holdSpeedtests()
{
    ++speedtestHolds_;
}

void VpnServerService::releaseSpeedtests()
{
    // Only the release that brings the count to zero starts the queue: after two holds, the first
    // release does nothing. A release without a hold is ignored, so the count never goes negative.
    if (speedtestHolds_ > 0 && --speedtestHolds_ == 0)
        pumpSpeedtests();
}

void VpnServerService::queueSpeedtests(const QList<ServerModel> &servers)
{
    for (const ServerModel &server : servers) {
        // The set mirrors the queue for a quick lookup, so a server found in two lists waits only
        // once. Both must change together.
        if (!queuedSpeedtestIds_.contains(server.id)) {
            queuedSpeedtestIds_.insert(server.id);
            speedtestQueue_.append(server.id);
        }
    }
    pumpSpeedtests();
}

// A loop rather than a call from each finished test: tests that answer at
// once (all of them, when the network is down) would otherwise nest one call
// per server.
void VpnServerService::pumpSpeedtests()
{
    // A test that finishes at once calls back into this method while the loop runs. It returns
    // here, and the loop sees the lowered running count and takes the next id.
    if (pumping_ || speedtestHolds_ > 0)
        return;
    pumping_ = true;
    while (runningSpeedtests_ < kMaxSpeedtestsAtOnce && !speedtestQueue_.isEmpty()) {
        const qint64 id = speedtestQueue_.takeFirst();
        queuedSpeedtestIds_.remove(id);
        ++runningSpeedtests_;
        // The returned task is dropped on purpose: a QCoro task starts when called and runs on
        // without its handle. The slot was counted beforehand, because the test may finish within
        // this call.
        runQueuedSpeedtest(id);
    }
    pumping_ = false;
}

QCoro::Task<> VpnServerService::runQueuedSpeedtest(qint64 serverId)
{
    const std::weak_ptr<void> alive = alive_;
    auto test = guardedSpeedtest(serverId);
    co_await std::move(test);
    // Checked before any member is touched, as the service may have been destroyed during the
    // test.
    if (alive.expired())
        co_return;
    // guardedSpeedtest() swallows the test's exceptions, so a failed test also gives its slot
    // back. Otherwise four such failures would stop the queue for good.
    --runningSpeedtests_;
    pumpSpeedtests();
}

QCoro::Task<> VpnServerService::guardedSpeedtest(qint64 serverId)
{
    try {
        auto test = fetchServerSpeedtest(serverId);
        co_await std::move(test);
    } catch (...) {
        Log::e(QStringLiteral("VPN server speed test failed unexpectedly"), kLogName,
               ErrorObject::fromException(std::current_exception()));
    }
}

// Tests a server at most once at a time, and not again once it has an answer. Direct calls bypass
// the queue, its limit and any hold. A failed result is not stored, so a later call may try again.
QCoro::Task<> VpnServerService::fetchServerSpeedtest(qint64 serverId)
{
    const QString key = QString::number(serverId);
    // An id is skipped in each of three stages: answer published, answer waiting to be published,
    // request under way.
    if (speedTests_.value().contains(key) || arrivedSpeedtests_.contains(key) ||
        pendingSpeedtestIds_.contains(serverId))
        co_return;
    pendingSpeedtestIds_.insert(serverId);
    // The tests of a load run on after it; should the catalogue go first,
    // their answers are dropped instead of written into freed memory.
    const std::weak_ptr<void> alive = alive_;
    const auto useCase = useCases_.fetchServerSpeedtest;
    try {
        auto call = useCase->execute(serverId);
        RemoteResult<SpeedtestModel> result = co_await std::move(call);
        if (alive.expired())
            co_return;
        if (result && !speedTests_.value().contains(key) && !arrivedSpeedtests_.contains(key))
            queueSpeedtest(key, *result);
    } catch (...) {
        // The id is released before the exception goes on, or this server could not be tested
        // again.
        if (!alive.expired())
            pendingSpeedtestIds_.remove(serverId);
        throw;
    }
    // Released only after queueSpeedtest() has stored the answer, so no gap opens in which a
    // second test could start.
    pendingSpeedtestIds_.remove(serverId);
}

// The answers of one load arrive together (all of them at once when the
// network is down): they are merged and published once per turn of the event
// loop, not one copy of the whole map per answer.
void VpnServerService::queueSpeedtest(const QString &key, const SpeedtestModel &result)
{
    // Read before the insert: the first answer finds the buffer empty and schedules the flush,
    // later ones just join it. Three answers in one turn make one queued call and one change of
    // the map.
    const bool flushQueued = !arrivedSpeedtests_.isEmpty();
    arrivedSpeedtests_.insert(key, result);
    if (flushQueued)
        return;
    const std::weak_ptr<void> alive = alive_;
    // The queued call belongs to the application object, not to this service, so it can still run
    // after the service is destroyed; hence the test of `alive` inside.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
            if (!alive.expired())
                publishSpeedtests();
        },
        Qt::QueuedConnection);
}

void VpnServerService::publishSpeedtests()
{
    if (arrivedSpeedtests_.isEmpty())
        return;
    QMap<QString, SpeedtestModel> next = speedTests_.value();
    for (auto it = arrivedSpeedtests_.cbegin(); it != arrivedSpeedtests_.cend(); ++it)
        next.insert(it.key(), it.value());
    // Emptied before the map is set, so an answer that arrives while observers react is kept and
    // schedules a flush of its own.
    arrivedSpeedtests_.clear();
    speedTests_.setValue(std::move(next));
}

// The three loads start when called, before the first co_await, and so run side by side. All three
// are awaited even if the first one fails. Using loadList() directly keeps the published lists and
// the speed test queue out of it. An empty address adds no filter and loads the full lists.
QCoro::Task<std::optional<ServerSearchResult>> VpnServerService::searchServersByIp(QString ip)
{
    auto free = loadList(true, std::nullopt, ip);
    auto premium = loadList(false, false, ip);
    auto owned = loadList(std::nullopt, true, ip);
    std::optional<QList<ServerModel>> freeFound = co_await std::move(free);
    std::optional<QList<ServerModel>> premiumFound = co_await std::move(premium);
    std::optional<QList<ServerModel>> privateFound = co_await std::move(owned);
    if (!freeFound || !premiumFound || !privateFound)
        co_return std::nullopt;
    ServerSearchResult found;
    found.freeServers = *freeFound;
    found.premiumServers = *premiumFound;
    found.privateServers = *privateFound;
    co_return found;
}

// Only asks the backend; the lists change when the caller runs updateFavourite(). A handled
// failure and an answer of false both come back as false.
QCoro::Task<bool> VpnServerService::setFavouriteServer(bool favourite, OnError onError, ServerModel server)
{
    auto useCase = useCases_.setFavouritesServer;
    const qint64 id = server.id;
    std::function<QCoro::Task<RemoteResult<bool>>()> request = [useCase, id, favourite] {
        return useCase->execute(id, favourite);
    };
    auto handling = requestHandler_->handle<bool>(std::move(request), std::move(onError));
    const std::optional<bool> accepted = co_await std::move(handling);
    co_return accepted.value_or(false);
}

// Changes the mark locally, without a request. The action spans the lists and the rebuilt
// favourites, so they change together.
void VpnServerService::updateFavourite(qint64 serverId, bool favourite)
{
    ActionGuard action;
    for (QProperty<QList<ServerModel>> *list : {&freeServers_, &premiumServers_, &privateServers_}) {
        // Edits a copy and sets it back, because changing the stored value in place would not
        // notify observers. Ids are unique within a list, so the first match ends the search; the
        // other lists are still searched, and one without the server is not set.
        QList<ServerModel> servers = list->value();
        for (ServerModel &server : servers) {
            if (server.id == serverId) {
                server.isFavourite = favourite;
                list->setValue(servers);
                break;
            }
        }
    }
    // Must follow the loop, since the favourites are filtered from the lists just changed.
    fetchFreeFavouritesServers();
    fetchPremiumFavouritesServers();
    fetchPrivateFavouritesServers();
}

} // namespace orlix
