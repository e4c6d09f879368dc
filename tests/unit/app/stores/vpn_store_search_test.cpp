/*
 * Checks server search at two levels. The first tests call isIpSearch, filterServers and
 * ServerListFilter directly, on plain texts and on lists built by named. The others type into a
 * VpnStore and read its filtered lists: a name filters the loaded servers at once, while an
 * address waits a second on virtual time, then asks the catalogue for the free, premium and
 * private kinds, and the answers replace the lists. Stars change the same filtered lists, so they
 * are tested here too. The catalogue has to be filled before the store is made, which SetUp does.
 */
#include "app/stores/server_search.h"
#include "shared/json/json.h"
#include "unit/app/stores/vpn_store_harness.h"

#include <functional>
#include <optional>

namespace orlix::test {
namespace {

TEST(ServerSearch, AnAddressIsDigitsAndDotsWithADigit)
{
    struct Case {
        const char *query;
        bool address;
    };
    // The text has to match to the last character: the trailing space in "1.2 " already makes it a
    // name, so any trimming is the caller's work. "..." lacks the digit, and the last case shows
    // that digits of another script do not count.
    for (const Case &c :
         {Case{"10.0", true}, Case{"8", true}, Case{"203.0.113.7", true}, Case{"...", false}, Case{"", false},
          Case{"1.2 ", false}, Case{"1,2", false}, Case{"de", false}, Case{"1a", false}, Case{"١٢", false}}) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(isIpSearch(QString::fromUtf8(c.query)), c.address);
    }
}

ServerModel named(qint64 id, const char *name, QMap<QString, QString> names = {})
{
    ServerModel server = catalogueServer(id, id, "XX", "203.0.113.1");
    server.country.name = QString::fromUtf8(name);
    server.country.names = std::move(names);
    return server;
}

TEST(ServerSearch, TheFilterMatchesAnyNameOfTheCountry)
{
    const QList<ServerModel> servers{named(1, "Germany", {{"RU", "Германия"}, {"DE", "Deutschland"}}),
                                     named(2, "Denmark"), named(3, "France", {{"RU", "Франция"}})};
    struct Case {
        const char *query;
        QList<qint64> ids;
    };
    // "de" finds Germany through Deutschland and Denmark by its own name. "герм" finds "Германия",
    // so case is ignored, and "ц" finds "Франция", so a match may lie inside a name. "x" finds
    // nothing although the servers were made with "XX".
    for (const Case &c : {Case{"de", {1, 2}}, Case{"герм", {1}}, Case{"ц", {3}}, Case{"x", {}}, Case{"...", {}}}) {
        SCOPED_TRACE(c.query);
        QList<qint64> ids;
        for (const ServerModel &server : filterServers(servers, QString::fromUtf8(c.query)))
            ids << server.id;
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_EQ(filterServers(servers, QString()), servers);
}

// The filter judges a country once per search; servers that carry the same
// country id with other names are still judged by their own names.
TEST(ServerSearch, ServersOfOneCountryIdAreJudgedByTheirOwnNames)
{
    QList<ServerModel> servers{named(1, "Germany", {{"DE", "Deutschland"}}), named(2, "Germany"), named(3, "Germania"),
                               named(4, "Germany", {{"DE", "Deutschland"}})};
    // One shared id is the trap: if the first verdict for 7 were reused for every server,
    // "deutsch" would return all four instead of 1 and 4. Server 4 repeats the names of server 1
    // behind two that differ.
    for (ServerModel &server : servers)
        server.country.id = 7;
    struct Case {
        const char *query;
        QList<qint64> ids;
    };
    for (const Case &c : {Case{"deutsch", {1, 4}}, Case{"germany", {1, 2, 4}}, Case{"germania", {3}}}) {
        SCOPED_TRACE(c.query);
        QList<qint64> ids;
        for (const ServerModel &server : filterServers(servers, QString::fromUtf8(c.query)))
            ids << server.id;
        EXPECT_EQ(ids, c.ids);
    }
}

// A keystroke that keeps the servers on show of the same list answers
// nothing new, so thousands of servers are neither copied nor compared; any
// other change is answered as filterServers would answer it.
TEST(ServerSearch, OnlyAKeystrokeThatKeepsTheShownServersAnswersNothing)
{
    const QList<ServerModel> servers{named(1, "France"), named(2, "France"), named(3, "Germany")};
    struct Case {
        const char *name;
        const char *query;
        std::function<QList<ServerModel>(const QList<ServerModel> &)> sourceNow;
        std::function<QList<ServerModel>(const QList<ServerModel> &)> shownNow;
        bool answered;
    };
    const auto same = [](const QList<ServerModel> &list) { return list; };
    const auto copied = [](const QList<ServerModel> &list) {
        QList<ServerModel> copy = list;
        // Copies of a QList share their data until detached. This gives an equal list with storage
        // of its own, so the last two cases differ from the first in identity and not in content.
        copy.detach();
        return copy;
    };
    // Each row starts from "f", which shows 1 and 2. "fr" still gives 1 and 2 and needs no answer;
    // "g" gives 3 and an empty query gives all three, so both are answered.
    const QList<Case> cases{
        {"more letters of the same name", "fr", same, same, false},
        {"other servers kept", "g", same, same, true},
        {"every server kept", "", same, same, true},
        {"the list on show set by someone else", "fr", same, copied, true},
        {"the list reloaded, even with equal servers", "fr", copied, same, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The filter remembers its last answer, so each case needs a new one.
        ServerListFilter filter;
        const std::optional<QList<ServerModel>> first = filter.filter(servers, QStringLiteral("f"), {});
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, filterServers(servers, QStringLiteral("f")));
        const QList<ServerModel> source = c.sourceNow(servers);
        const QString query = QString::fromUtf8(c.query);
        const std::optional<QList<ServerModel>> next = filter.filter(source, query, c.shownNow(*first));
        EXPECT_EQ(next.has_value(), c.answered);
        if (next) {
            EXPECT_EQ(*next, filterServers(source, query));
        }
    }
}

class VpnStoreSearchTest : public VpnStoreHarness {
protected:
    void SetUp() override
    {
        VpnStoreHarness::SetUp();
        ServerModel germany = catalogueServer(101, 1, "DE", "203.0.113.11");
        germany.country.name = QStringLiteral("Germany");
        germany.country.names = {{QStringLiteral("DE"), QStringLiteral("Deutschland")}};
        ServerModel netherlands = catalogueServer(201, 2, "NL", "203.0.113.21");
        netherlands.country.name = QStringLiteral("Netherlands");
        netherlands.isFavourite = true;
        catalogue->lists.insert(QStringLiteral("free"), {germany, netherlands});
        // This server is in no loaded list, so 501 in a result can come only from a search. The
        // catalogue finds it under premium alone; the other kinds answer with empty lists.
        ServerModel found = catalogueServer(501, 5, "US", "198.51.100.123");
        found.isFavourite = true;
        catalogue->found.insert(QStringLiteral("premium"), {found});
        loadAndMakeStore();
    }
    QList<qint64> idsOf(const QProperty<QList<ServerModel>> &list) const
    {
        QList<qint64> ids;
        for (const ServerModel &server : list.value())
            ids << server.id;
        return ids;
    }
};

TEST_F(VpnStoreSearchTest, ANameFiltersTheLoadedListsAtOnce)
{
    EXPECT_EQ(idsOf(vpnStore->filteredFreeServers()), (QList<qint64>{101, 201}));
    EXPECT_EQ(idsOf(vpnStore->filteredFavouriteFreeServers()), QList<qint64>{201});
    // Outer spaces and case do not count for the match, so this still finds Deutschland, while the
    // stored query keeps the text as typed.
    vpnStore->setSearchText(QStringLiteral("  DEUT "));
    EXPECT_EQ(vpnStore->searchQuery(), QStringLiteral("  DEUT "));
    EXPECT_FALSE(vpnStore->isSearchingByIp());
    EXPECT_EQ(idsOf(vpnStore->filteredFreeServers()), QList<qint64>{101});
    EXPECT_TRUE(vpnStore->filteredFavouriteFreeServers().value().isEmpty());
    vpnStore->setSearchText(QString());
    EXPECT_EQ(idsOf(vpnStore->filteredFreeServers()), (QList<qint64>{101, 201}));
    // Switching tabs runs no search.
    vpnStore->setCurrentTabVariant(TabVariantServers::favourites);
    EXPECT_EQ(vpnStore->currentTabVariant().value(), TabVariantServers::favourites);
    EXPECT_TRUE(catalogue->searched.isEmpty());
}

TEST_F(VpnStoreSearchTest, TypingAnAddressSendsOneSearchASecondAfterTheLastKey)
{
    vpnStore->setSearchText(QStringLiteral("1"));
    EXPECT_TRUE(vpnStore->isSearchingByIp());
    pass(300ms);
    vpnStore->setSearchText(QStringLiteral("12"));
    pass(300ms);
    vpnStore->setSearchText(QStringLiteral(" 123"));
    EXPECT_TRUE(vpnStore->isSearchingByIp());
    // An address leaves the shown lists alone until the answer.
    EXPECT_EQ(idsOf(vpnStore->filteredFreeServers()), (QList<qint64>{101, 201}));
    // The keys fall at 0, 300 and 600 ms. 950 ms after the last one nothing has been sent, though
    // the first key is 1550 ms old; 100 ms more completes the second. Each key therefore restarts
    // the wait.
    pass(950ms);
    EXPECT_TRUE(catalogue->searched.isEmpty());
    EXPECT_TRUE(vpnStore->isSearchingByIp());
    pass(100ms);
    waitUntil([this] { return !vpnStore->isSearchingByIp(); });
    EXPECT_EQ(catalogue->searched, (QStringList{"123 free", "123 premium", "123 private"}));
    EXPECT_FALSE(vpnStore->isSearchingByIp());
    EXPECT_TRUE(vpnStore->filteredFreeServers().value().isEmpty());
    EXPECT_EQ(idsOf(vpnStore->filteredPremiumServers()), QList<qint64>{501});
    EXPECT_EQ(idsOf(vpnStore->filteredFavouritePremiumServers()), QList<qint64>{501});
    EXPECT_TRUE(vpnStore->filteredFavouriteFreeServers().value().isEmpty());
}

TEST_F(VpnStoreSearchTest, ALateAnswerIsDropped)
{
    catalogue->holdSearches = true;
    vpnStore->setSearchText(QStringLiteral("123"));
    pass(1100ms);
    ASSERT_EQ(catalogue->searched.size(), 3);
    // The three searches for "123" are out when the text becomes a name, which matches nothing. If
    // their held answers were still applied, premium would show 501.
    vpnStore->setSearchText(QStringLiteral("123 germ"));
    EXPECT_FALSE(vpnStore->isSearchingByIp());
    EXPECT_TRUE(vpnStore->filteredFreeServers().value().isEmpty());
    catalogue->holdSearches = false;
    catalogue->releaseSearches();
    processEvents();
    EXPECT_FALSE(vpnStore->isSearchingByIp());
    EXPECT_TRUE(vpnStore->filteredPremiumServers().value().isEmpty());
    vpnStore->setSearchText(QStringLiteral("germ"));
    EXPECT_EQ(idsOf(vpnStore->filteredFreeServers()), QList<qint64>{101});
}

TEST_F(VpnStoreSearchTest, AnAddressNoLongerInTheFieldEndsTheProgressWithoutASearch)
{
    vpnStore->setSearchText(QStringLiteral("12"));
    pass(300ms);
    // A call with a text the field does not hold (the field still says "12").
    const Pending<void> stray(vpnStore->handleServersSearch(QStringLiteral("34")));
    EXPECT_TRUE(vpnStore->isSearchingByIp());
    // The stray call takes the place of the waiting search for "12", and after its own second
    // finds "12" in the field instead of "34". So neither text is sent, and the progress still has
    // to end.
    pass(1100ms);
    EXPECT_TRUE(stray.done());
    EXPECT_TRUE(catalogue->searched.isEmpty());
    EXPECT_FALSE(vpnStore->isSearchingByIp());
}

TEST_F(VpnStoreSearchTest, AFailedSearchEndsTheProgressAndKeepsTheLists)
{
    // One failing kind is enough to discard the whole search: had the free answer been applied,
    // the free list would be empty instead of 101 and 201.
    catalogue->failing = QStringLiteral("private");
    vpnStore->setSearchText(QStringLiteral("203.0"));
    pass(1100ms);
    waitUntil([this] { return !vpnStore->isSearchingByIp(); }, 2s);
    EXPECT_FALSE(vpnStore->isSearchingByIp());
    EXPECT_EQ(idsOf(vpnStore->filteredFreeServers()), (QList<qint64>{101, 201}));
}

TEST_F(VpnStoreSearchTest, AStarChangesAtOnceAndOnceAtATime)
{
    catalogue->holdFavourites = true;
    // This copy keeps its empty star, so the second toggle below asks for the same change again
    // while the first is still held.
    const ServerModel germany = vpnStore->filteredFreeServers().value().first();
    const Pending<void> toggling(vpnStore->toggleFavourite(germany));
    EXPECT_TRUE(vpnStore->isFavouritePending(101));
    EXPECT_TRUE(vpnStore->filteredFreeServers().value().first().isFavourite);
    EXPECT_EQ(idsOf(vpnStore->filteredFavouriteFreeServers()), (QList<qint64>{101, 201}));
    const Pending<void> ignored(vpnStore->toggleFavourite(germany));
    EXPECT_TRUE(ignored.done());
    catalogue->releaseFavourites();
    processEvents();
    ASSERT_TRUE(toggling.done());
    EXPECT_EQ(catalogue->favouriteCalls, QStringList{"101 1"});
    EXPECT_FALSE(vpnStore->isFavouritePending(101));
    EXPECT_TRUE(facade->freeServers().value().first().isFavourite);
    EXPECT_EQ(idsOf(vpnStore->favouritesFreeVPNServers()), (QList<qint64>{101, 201}));
}

TEST_F(VpnStoreSearchTest, ARefusedOrBrokenStarGoesBack)
{
    const ServerModel netherlands = vpnStore->filteredFreeServers().value().at(1);
    ASSERT_TRUE(netherlands.isFavourite);
    catalogue->favouriteAnswer = false;
    runSync(vpnStore->toggleFavourite(netherlands));
    EXPECT_TRUE(vpnStore->filteredFreeServers().value().at(1).isFavourite);
    EXPECT_EQ(idsOf(vpnStore->filteredFavouriteFreeServers()), QList<qint64>{201});

    catalogue->favouriteAnswer = RemoteResult<bool>(
        std::unexpected(remoteFailure(RemoteExceptionKind::serverDefined, 400, Json{{"message", "no such server"}})));
    runSync(vpnStore->toggleFavourite(netherlands));
    EXPECT_TRUE(vpnStore->filteredFreeServers().value().at(1).isFavourite);
    // Exactly one message after two failed attempts: the plain false before put the star back
    // silently, and only the error is told.
    EXPECT_EQ(dialogs->snackBars, QStringList{"Unable to update favorites. Please try again."});

    catalogue->favouriteThrows = true;
    // The exception reaches the caller, but the star and the pending mark are still put back; a
    // mark left behind would block later toggles of 201.
    EXPECT_THROW(runSync(vpnStore->toggleFavourite(netherlands)), std::exception);
    EXPECT_TRUE(vpnStore->filteredFreeServers().value().at(1).isFavourite);
    EXPECT_TRUE(facade->freeServers().value().at(1).isFavourite);
    EXPECT_FALSE(vpnStore->isFavouritePending(201));
}

TEST_F(VpnStoreSearchTest, AStarOnAnAddressSearchKeepsItsResults)
{
    vpnStore->setSearchText(QStringLiteral("198.51"));
    pass(1100ms);
    waitUntil([this] { return !vpnStore->isSearchingByIp(); });
    ASSERT_EQ(idsOf(vpnStore->filteredPremiumServers()), QList<qint64>{501});
    // 501 carries a star, so the toggle removes it. It is missing from the loaded lists, so a
    // plain refilter of those would drop it from view.
    runSync(vpnStore->toggleFavourite(vpnStore->filteredPremiumServers().value().first()));
    ASSERT_EQ(idsOf(vpnStore->filteredPremiumServers()), QList<qint64>{501});
    EXPECT_FALSE(vpnStore->filteredPremiumServers().value().first().isFavourite);
    EXPECT_TRUE(vpnStore->filteredFavouritePremiumServers().value().isEmpty());
    EXPECT_TRUE(vpnStore->filteredFreeServers().value().isEmpty());
}

} // namespace
} // namespace orlix::test
