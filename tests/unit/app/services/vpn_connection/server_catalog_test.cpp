/*
 * Checks how the server catalogue service loads, merges, speed-tests, searches and marks servers,
 * and at the end how the server list enums give names, titles and icons. A test scripts pages in
 * an in-memory backend, runs a fetch to its end with runSync(), then compares the service's
 * published values with the calls the backend wrote down. Pages are found by the exact filter text
 * plus the page number, so the scripted text has to match what the service sends. Speed tests go
 * on after a fetch returns, which is why processEvents() comes before most checks of their
 * results.
 */
#include "app/l10n/app_localizations.h"
#include "app/services/server_catalog/server_list_enums.h"
#include "app/services/server_catalog/vpn_server_service.h"
#include "shared/async/shared_future.h"
#include "shared/log/log.h"
#include "support/fakes/base_vpn_repository.h"
#include "support/run_sync.h"
#include "unit/app/network_errors/recording_navigation.h"

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

// Fields beyond these three keep their defaults; a test that needs an address sets it on the
// returned model.
ServerModel server(qint64 id, qint64 countryId, bool favourite = false)
{
    ServerModel model;
    model.id = id;
    model.countryId = countryId;
    model.isFavourite = favourite;
    return model;
}

// The catalogue side of the backend: pages by filter, each request written
// down by its "where" text and page number.
class PagedVpnRepository final : public test::BaseVpnRepository {
public:
    QCoro::Task<RemoteResult<PaginationModel<ServerModel>>> fetchVPNServers(Json query) override
    {
        // The filter is a JSON text inside the JSON query. It is used as it stands and not parsed,
        // so a different order of its fields makes a different key.
        const QString where = QString::fromStdString(query["where"].get<std::string>());
        const qint64 page = query["page"].get<qint64>();
        // Written down before the failure check, so failed requests count too.
        requests << QStringLiteral("%1 #%2").arg(where).arg(page);
        const QString key = QStringLiteral("%1 #%2").arg(where).arg(page);
        // The key names one page of one filter, so page 2 can fail while page 1 of the same list
        // still answers.
        if (failing.contains(key))
            co_return RemoteResult<PaginationModel<ServerModel>>(std::unexpected(
                RemoteException(RemoteExceptionKind::serverUndefined, 500, ServerError(500, Json::object()))));
        // A page nobody scripted is a successful, default-constructed reply and not an error.
        PaginationModel<ServerModel> reply = pages.value(key);
        co_return reply;
    }
    QCoro::Task<RemoteResult<SpeedtestModel>> fetchServerSpeedtest(qint64 serverId) override
    {
        // Noted before any waiting, so this list shows the tests that were started, in starting
        // order, and not those that finished.
        speedtests << serverId;
        if (holdAnswers) {
            SharedPromise<void> answer;
            // The queued copy has to share its state with the local promise: answerNextSpeedtest()
            // completes the copy while this coroutine waits on the local one.
            unanswered << answer;
            co_await answer.future();
        }
        SpeedtestModel model;
        // The id comes back as the download figure, so a test can tell whose answer was stored
        // under which server.
        model.download = serverId;
        co_return model;
    }
    QCoro::Task<RemoteResult<bool>> setFavouritesServer(qint64 serverId, bool add) override
    {
        // The flag is written as a number: adding server 2 gives "2 1", removing it gives "2 0".
        favourites << QStringLiteral("%1 %2").arg(serverId).arg(add);
        co_return RemoteResult<bool>(acceptFavourites);
    }

    // The free list's filter text, as the service writes it.
    static QString freeWhere(const QString &ip = {})
    {
        return ip.isEmpty() ? QStringLiteral(R"({"active":true,"for_free_use":true})")
                            : QStringLiteral(R"({"active":true,"for_free_use":true,"ip":"%1"})").arg(ip);
    }
    // Uses the same key as fetchVPNServers(), and a second call for the same key replaces the
    // page. The totals are stored as given, without a check against the items, so a page can claim
    // more servers than exist.
    void setPage(const QString &where, qint64 page, QList<ServerModel> items, qint64 maxResults, qint64 total)
    {
        PaginationModel<ServerModel> model;
        model.items = std::move(items);
        model.maxResults = maxResults;
        model.page = page;
        model.total = total;
        pages.insert(QStringLiteral("%1 #%2").arg(where).arg(page), model);
    }

    QHash<QString, PaginationModel<ServerModel>> pages;
    QSet<QString> failing;
    QStringList requests;
    QList<qint64> speedtests;
    // With holdAnswers, each speed test waits until answered, oldest first.
    bool holdAnswers = false;
    QList<SharedPromise<void>> unanswered;
    // Needs a waiting speed test, as takeFirst() must not be called on an empty list.
    void answerNextSpeedtest() { unanswered.takeFirst().setValue(); }
    QStringList favourites;
    bool acceptFavourites = true;
};

class ServerCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::resetForTesting(); }
    void TearDown() override
    {
        // Lets pending work finish while the service and the backend still exist; the fixture's
        // members are destroyed only after TearDown().
        processEvents();
        Log::resetForTesting();
    }

    // Members are initialised in this order: the handler takes navigation and texts, and the
    // service takes backend and handler, so those have to stay above them.
    std::shared_ptr<PagedVpnRepository> backend = std::make_shared<PagedVpnRepository>();
    std::shared_ptr<RecordingNavigation> navigation = std::make_shared<RecordingNavigation>();
    std::shared_ptr<EnglishTexts> texts = std::make_shared<EnglishTexts>();
    std::shared_ptr<NetworkRequestHandler> handler =
        std::make_shared<NetworkRequestHandler>(NetworkRequestHandler::Dependencies{navigation, texts, {}, {}});
    // Stays bound to the first backend. A test that replaces backend has to build a service of its
    // own over the new one.
    VpnServerService service{VpnServerUseCases::over(backend), handler};
};

// Ids run upwards without gaps, so serversFrom(5, 3) holds 5, 6 and 7. A count of 0 gives the
// empty page that the paging cases use.
QList<ServerModel> serversFrom(qint64 firstId, int count, qint64 countryId = 1)
{
    QList<ServerModel> list;
    for (int i = 0; i < count; ++i)
        list << server(firstId + i, countryId);
    return list;
}

// Keeps the order, so comparing the result checks the sorting as well as the content.
QList<qint64> idsOf(const QList<ServerModel> &servers)
{
    QList<qint64> ids;
    for (const ServerModel &s : servers)
        ids << s.id;
    return ids;
}

// Comparing dumped text also pins the order of the keys. A flag of false is written out, while
// std::nullopt leaves "for_free_use" out altogether, and an empty address adds no "ip".
TEST_F(ServerCatalogTest, QueryCarriesTheFilterInOrderAndOmitsAbsentFlags)
{
    const Json premium = VpnServerService::pageQuery(false, false, {}, 2);
    EXPECT_EQ(premium.dump(), R"({"where":"{\"active\":true,\"for_free_use\":false,\"private\":false}",)"
                              R"("embedded":"{\"_country\":1}","max_results":100,"sort":"country_id","page":2})");
    const Json owned = VpnServerService::pageQuery(std::nullopt, true, QStringLiteral("10.0.0.1"), 1);
    EXPECT_EQ(owned["where"].get<std::string>(), R"({"active":true,"private":true,"ip":"10.0.0.1"})");
}

// How many pages are asked for, by what the "_meta" of each page says.
struct PagingCase {
    const char *name;
    QList<int> pageSizes; // servers on page 1, 2, …
    qint64 maxResults;
    qint64 total;
    int expectedRequests;
};

TEST_F(ServerCatalogTest, PagingStopsWhereTheTotalsSay)
{
    // With 250 servers at 100 a page, the third request is the last. The third case scripts a
    // second page that must not be asked for, since a total of 0 promises nothing more. The last
    // one claims 1,000,000 servers, or 100,000 pages of 10, yet the empty third page ends it.
    const QList<PagingCase> cases{
        {"250 in pages of 100", {100, 100, 50}, 100, 250, 3},
        {"no page size counts as 100", {100, 100, 50}, 0, 250, 3},
        {"no metadata stops after one page", {100, 100}, 0, 0, 1},
        {"empty first page", {0}, 100, 500, 1},
        {"a total that never runs out stops at an empty page", {10, 10, 0}, 10, 1'000'000, 3},
    };
    for (const PagingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend and service for each case keep the recorded requests and the remembered
        // speed tests of one case out of the next.
        backend = std::make_shared<PagedVpnRepository>();
        VpnServerService catalogue(VpnServerUseCases::over(backend), handler);
        // Runs on across pages, for instance 1 to 100, 101 to 200 and 201 to 250, because a page
        // of repeated ids would end the paging for another reason.
        qint64 nextId = 1;
        for (int page = 0; page < c.pageSizes.size(); ++page) {
            backend->setPage(PagedVpnRepository::freeWhere(), page + 1, serversFrom(nextId, c.pageSizes[page]),
                             c.maxResults, c.total);
            nextId += c.pageSizes[page];
        }
        // An empty first page is a success as well.
        EXPECT_TRUE(runSync(catalogue.fetchFreeServers()));
        EXPECT_EQ(backend->requests.size(), c.expectedRequests);
        processEvents();
        EXPECT_EQ(backend->speedtests.size(), catalogue.freeServers().value().size());
    }
}

// Five pages beyond the cap are scripted, each with an id of its own, so neither an empty page nor
// a repeated server can be what ends the loop. Reaching the cap still counts as success and keeps
// the servers collected so far.
TEST_F(ServerCatalogTest, PagingThatNeverEndsIsCapped)
{
    // Every page answers with a new server and an endless total.
    for (int page = 1; page <= VpnServerService::kMaxPages + 5; ++page)
        backend->setPage(PagedVpnRepository::freeWhere(), page, {server(page, 1)}, 1, 1'000'000'000);
    EXPECT_TRUE(runSync(service.fetchFreeServers()));
    EXPECT_EQ(backend->requests.size(), VpnServerService::kMaxPages);
    EXPECT_EQ(service.freeServers().value().size(), VpnServerService::kMaxPages);
}

// The total never ends the paging here, only the ids do. In the last case page 2 adds server 3,
// page 3 adds nothing and ends the load after three requests, so server 4 is never seen.
TEST_F(ServerCatalogTest, PagingStopsAtAPageThatAddsNoNewServer)
{
    const struct {
        const char *name;
        QList<QList<qint64>> pages; // the ids of each page; every page claims an endless total
        int expectedRequests;
        QList<qint64> expectedIds;
    } cases[] = {
        {"the same server on every page", {{1}, {1}, {1}}, 2, {1}},
        {"the first page again", {{1, 2}, {1, 2}, {3, 4}}, 2, {1, 2}},
        {"a page that adds one server goes on", {{1, 2}, {2, 3}, {3}, {4}}, 3, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend = std::make_shared<PagedVpnRepository>();
        VpnServerService catalogue(VpnServerUseCases::over(backend), handler);
        for (int page = 0; page < c.pages.size(); ++page) {
            QList<ServerModel> items;
            for (qint64 id : c.pages[page])
                items << server(id, 1);
            backend->setPage(PagedVpnRepository::freeWhere(), page + 1, items, 2, 1'000'000'000);
        }
        EXPECT_TRUE(runSync(catalogue.fetchFreeServers()));
        EXPECT_EQ(backend->requests.size(), c.expectedRequests);
        EXPECT_EQ(idsOf(catalogue.freeServers().value()), c.expectedIds);
        // Finishes pending speed tests before this round's service is destroyed.
        processEvents();
    }
}

TEST_F(ServerCatalogTest, AReloadAndItsSpeedTestsArePublishedOncePerChange)
{
    constexpr int kServers = 300;
    backend->setPage(PagedVpnRepository::freeWhere(), 1, serversFrom(1, kServers), kServers, kServers);
    QList<qsizetype> listsSeen;
    int mapsPublished = 0;
    QProperty<QList<ServerModel>> list;
    // The bindings follow the service's values, so each change it publishes reaches the notifiers
    // below.
    list.setBinding([this] { return service.freeServers().value(); });
    QProperty<int> speedTestCount;
    speedTestCount.setBinding([this] { return int(service.speedTests().value().size()); });
    // A notifier is not called for the value present when it is added, so the initial empty list
    // is not recorded. It also stops when its QPropertyNotifier is destroyed, hence the named
    // variables.
    const QPropertyNotifier listWatch = list.addNotifier([&] { listsSeen << list.value().size(); });
    const QPropertyNotifier mapWatch = speedTestCount.addNotifier([&] { ++mapsPublished; });

    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    processEvents();
    EXPECT_EQ(listsSeen, QList<qsizetype>{kServers}); // never an empty list first
    EXPECT_EQ(service.speedTests().value().size(), kServers);
    EXPECT_LE(mapsPublished, 2); // the answers of one load, not one copy per answer

    // One server more makes the reload a real change, which may add just one entry to listsSeen,
    // also after the new speed test has been answered.
    backend->setPage(PagedVpnRepository::freeWhere(), 1, serversFrom(1, kServers + 1), kServers + 1, kServers + 1);
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    processEvents();
    EXPECT_EQ(listsSeen, (QList<qsizetype>{kServers, kServers + 1}));
}

// Merging the pages gives 10, 5, 2, and sorting turns that into 2, 5, 10. Servers 5 and 2 share
// country 3, so the country alone does not settle their order.
TEST_F(ServerCatalogTest, DuplicatesKeepTheLaterDataAtTheEarlierPlaceAndTheListIsSorted)
{
    ServerModel later = server(5, 3);
    later.ip = QStringLiteral("198.51.100.5");
    // A total of 4 at 2 a page leads to both pages being read, although only three different
    // servers come out.
    backend->setPage(PagedVpnRepository::freeWhere(), 1, {server(10, 7), server(5, 3)}, 2, 4);
    backend->setPage(PagedVpnRepository::freeWhere(), 2, {later, server(2, 3)}, 2, 4);
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    const QList<ServerModel> list = service.freeServers().value();
    EXPECT_EQ(idsOf(list), (QList<qint64>{2, 5, 10}));
    EXPECT_EQ(list[1].ip, QStringLiteral("198.51.100.5"));
}

TEST_F(ServerCatalogTest, AFailedPageKeepsTheListAndReportsFalse)
{
    backend->setPage(PagedVpnRepository::freeWhere(), 1, {server(1, 1)}, 1, 2);
    backend->setPage(PagedVpnRepository::freeWhere(), 2, {server(2, 1)}, 1, 2);
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    // Page 1 now brings server 3 before page 2 fails. The list must still be 1 and 2, so nothing
    // is published until all pages have arrived.
    backend->setPage(PagedVpnRepository::freeWhere(), 1, {server(3, 1)}, 1, 2);
    backend->failing << PagedVpnRepository::freeWhere() + QStringLiteral(" #2");
    EXPECT_FALSE(runSync(service.fetchFreeServers()));
    EXPECT_EQ(idsOf(service.freeServers().value()), (QList<qint64>{1, 2}));
    EXPECT_EQ(navigation->errorDialogs.size(), 1);
}

// The memory of tested servers belongs to the service object: the paging cases use the same ids
// again with a new service and expect every server to be tested. Here a reload and a direct call
// both find the servers already done.
TEST_F(ServerCatalogTest, EachServerIsSpeedTestedOncePerProcess)
{
    backend->setPage(PagedVpnRepository::freeWhere(), 1, {server(1, 1), server(2, 1)}, 100, 2);
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    processEvents();
    EXPECT_EQ(backend->speedtests, (QList<qint64>{1, 2}));
    EXPECT_EQ(service.speedTests().value().value(QStringLiteral("2")).download, 2);
    runSync(service.fetchServerSpeedtest(1));
    EXPECT_EQ(backend->speedtests.size(), 2);
}

TEST_F(ServerCatalogTest, SpeedTestsRunAFewAtATimeInListOrderAndWaitWhileHeld)
{
    constexpr int kServers = 10;
    backend->holdAnswers = true;
    backend->setPage(PagedVpnRepository::freeWhere(), 1, serversFrom(1, kServers), 100, kServers);
    service.holdSpeedtests();
    service.holdSpeedtests(); // holds nest
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    // One release against two holds, so nothing may start yet.
    service.releaseSpeedtests();
    EXPECT_TRUE(backend->speedtests.isEmpty()) << "started while held";
    EXPECT_EQ(service.queuedSpeedtests(), kServers);
    // A second load of the same list while they wait queues nobody twice.
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    EXPECT_EQ(service.queuedSpeedtests(), kServers);

    service.releaseSpeedtests();
    // No events are processed in between: the release itself starts the first four.
    EXPECT_EQ(backend->speedtests, (QList<qint64>{1, 2, 3, 4}));
    for (int answered = 0; answered < kServers; ++answered) {
        ASSERT_FALSE(backend->unanswered.isEmpty()) << answered;
        // With 10 servers and 4 at once, 4 stay running until six are answered, then 3, 2 and 1 as
        // the queue is empty.
        EXPECT_EQ(service.runningSpeedtests(), std::min(VpnServerService::kMaxSpeedtestsAtOnce, kServers - answered));
        backend->answerNextSpeedtest();
        // Lets the answered test end and the next in the queue take its place before the next
        // round counts.
        processEvents();
    }
    EXPECT_EQ(backend->speedtests, idsOf(serversFrom(1, kServers)));
    EXPECT_EQ(service.runningSpeedtests(), 0);
    EXPECT_EQ(service.speedTests().value().size(), kServers);
}

TEST_F(ServerCatalogTest, SearchLooksWithoutChangingTheListsAndFailsAsAWhole)
{
    const QString ip = QStringLiteral("203.0.113.11");
    // Only the free filter is scripted for this address; other filters get the default page, so
    // the premium result is empty without being a failure.
    backend->setPage(PagedVpnRepository::freeWhere(ip), 1, {server(101, 1)}, 100, 1);
    std::optional<ServerSearchResult> found = runSync(service.searchServersByIp(ip));
    ASSERT_TRUE(found);
    EXPECT_EQ(idsOf(found->freeServers), QList<qint64>{101});
    EXPECT_TRUE(found->premiumServers.isEmpty());
    EXPECT_TRUE(service.freeServers().value().isEmpty());
    EXPECT_TRUE(backend->speedtests.isEmpty());

    // The free request would still find server 101, but one failed request empties the whole
    // result, so no partial find is passed on.
    backend->failing << QStringLiteral(R"({"active":true,"private":true,"ip":"%1"} #1)").arg(ip);
    EXPECT_FALSE(runSync(service.searchServersByIp(ip)));
}

TEST_F(ServerCatalogTest, FavouritesFollowTheListsAndTheBackendAnswer)
{
    backend->setPage(PagedVpnRepository::freeWhere(), 1, {server(1, 1, true), server(2, 1)}, 100, 2);
    ASSERT_TRUE(runSync(service.fetchFreeServers()));
    service.fetchFreeFavouritesServers();
    EXPECT_EQ(idsOf(service.favouriteFreeServers().value()), QList<qint64>{1});

    // A successful answer from the backend changes no list by itself; updateFavourite() does that
    // in a separate step.
    EXPECT_TRUE(runSync(service.setFavouriteServer(true, {}, server(2, 1))));
    EXPECT_EQ(backend->favourites, QStringList{QStringLiteral("2 1")});
    EXPECT_EQ(idsOf(service.favouriteFreeServers().value()), QList<qint64>{1}); // the store updates the lists
    service.updateFavourite(2, true);
    service.updateFavourite(1, false);
    EXPECT_EQ(idsOf(service.favouriteFreeServers().value()), QList<qint64>{2});
    // An id that is in no list is ignored and adds no server.
    service.updateFavourite(999, true);
    EXPECT_EQ(idsOf(service.freeServers().value()), (QList<qint64>{1, 2}));
    EXPECT_EQ(idsOf(service.favouriteFreeServers().value()), QList<qint64>{2});
}

} // namespace
} // namespace orlix::test

namespace orlix::test {
namespace {

TEST(ServerListEnumsTest, NamesTitlesAndIcons)
{
    EXPECT_EQ(toString(TabVariantServers::favourites), QStringLiteral("TabVariantServers.favourites"));
    EXPECT_EQ(toString(ServerType::vip), QStringLiteral("ServerType.vip"));
    EXPECT_EQ(toString(LevelConnectedVpn::empty), QStringLiteral("LevelConnectedVpn.empty"));
    // Dereferenced without a check, so the English texts have to exist for this test to run.
    const AppLocalizations &english = *AppLocalizations::forLanguage(u"en");
    EXPECT_EQ(fetchName(TabVariantServers::country, english), QStringLiteral("Countries"));
    EXPECT_EQ(fetchName(TabVariantServers::favourites, english), QStringLiteral("Favorites"));
    EXPECT_EQ(iconPath(LevelConnectedVpn::high), QStringLiteral("assets/icons/high_vpn_connection.svg"));
    // The empty level has no icon of its own and borrows the one for low.
    EXPECT_EQ(iconPath(LevelConnectedVpn::empty), iconPath(LevelConnectedVpn::low));
}

} // namespace
} // namespace orlix::test
