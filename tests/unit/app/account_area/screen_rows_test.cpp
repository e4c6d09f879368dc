// What the account-area screens draw, as the stores give it: the partner
// link, the coupons' "+", when the next invitee page loads, the FAQ entries,
// the outside pages and the session cards.
#include "unit/app/account_area/account_area_fixture.h"

#include "app/about/outside_links_store.h"
#include "app/account/device_sessions_store.h"
#include "app/account/referral_store.h"
#include "app/services/device_sessions/device_sessions_service.h"
#include "app/services/referrals/partner_link.h"
#include "app/services/referrals/referral_service.h"
#include "app/stores/catalog_store.h"

#include <QUrlQuery>

#include <cmath>
#include <limits>

namespace orlix {
namespace {

using test::runSync;

// Runs makePartnerLink over a table of pages and codes. A page gives a link only when it is an
// https address with a host and no user information; the last five rows break one of these
// conditions each or more, and expect no link at all instead of a half-built one. An empty code is
// not a refusal: it gives a link that ends in "refCode=".
TEST(PartnerLink, TheCodeGoesInThroughTheQueryBuilder)
{
    struct Case {
        const char *name;
        QString page;
        QString code;
        std::optional<QString> address; // none: no link
    };
    // Rows with an address check the exact encoding. In "a&b=c#d+e f%" the characters &, =, #, +
    // and % would each change how the query is read, so they become %26, %3D, %23, %2B and %25,
    // and the space %20. In the row with two old codes both are removed and the new one goes to
    // the end, after "a=b".
    const QList<Case> cases{
        {"plain page", "https://my.orlix.test/authentication/signup", "AB12",
         "https://my.orlix.test/authentication/signup?refCode=AB12"},
        {"other items stay", "https://my.orlix.test/signup?lang=de&x=1", "AB12",
         "https://my.orlix.test/signup?lang=de&x=1&refCode=AB12"},
        {"an old code is replaced, every one of them", "https://my.orlix.test/s?refCode=OLD&a=b&refCode=OLD2", "NEW",
         "https://my.orlix.test/s?a=b&refCode=NEW"},
        {"delimiters in the code are escaped", "https://my.orlix.test/s", "a&b=c#d+e f%",
         "https://my.orlix.test/s?refCode=a%26b%3Dc%23d%2Be%20f%25"},
        {"non-ASCII code", "https://my.orlix.test/s", QString::fromUtf8("код"),
         "https://my.orlix.test/s?refCode=%D0%BA%D0%BE%D0%B4"},
        {"no code yet", "https://my.orlix.test/s", "", "https://my.orlix.test/s?refCode="},
        {"plain http", "http://my.orlix.test/s", "AB12", std::nullopt},
        {"user information", "https://me:pw@my.orlix.test/s", "AB12", std::nullopt},
        {"no host", "https:///signup", "AB12", std::nullopt},
        {"not an address", "javascript:alert(1)", "AB12", std::nullopt},
        {"empty", "", "AB12", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<PartnerLink> link = makePartnerLink(c.page, c.code);
        // An ASSERT, because the lines below read *c.address, which must not happen when the two
        // sides disagree about having a link.
        ASSERT_EQ(link.has_value(), c.address.has_value()) << c.name;
        if (!link)
            continue;
        EXPECT_EQ(link->address, *c.address) << c.name;
        // The shown text carries the code as typed, not escaped: for "a&b=c#d+e f%" it differs
        // from the end of the address.
        EXPECT_EQ(link->shownText, QStringLiteral("?refCode=") + c.code) << c.name;
        // Decodes the address again, so the check does not rest on the expected strings alone.
        // queryItemValue returns the first match, so an old code left in front of the new one
        // would also fail here.
        EXPECT_EQ(QUrlQuery(QUrl(link->address)).queryItemValue(QStringLiteral("refCode"), QUrl::FullyDecoded), c.code)
            << c.name << ": the code reads back whole";
    }
}

// The "+" belongs to the row with index count - 1, and no row has it when the count is exactly
// five. It comes back with six coupons, on index 5, so the rule is "not equal to five" and not
// "fewer than five".
TEST(ReferralRows, ThePlusSitsOnTheLastCouponUnlessThereAreExactlyFive)
{
    struct Case {
        qsizetype count;
        // One entry per coupon, in row order; empty for no coupons, where the loop below asks
        // nothing.
        QList<bool> hasAdd;
    };
    const QList<Case> cases{{0, {}},
                            {1, {true}},
                            {2, {false, true}},
                            {4, {false, false, false, true}},
                            {5, {false, false, false, false, false}},
                            {6, {false, false, false, false, false, true}}};
    for (const Case &c : cases) {
        QList<bool> seen;
        for (qsizetype i = 0; i < c.count; ++i)
            seen << ReferralStore::couponHasAdd(i, c.count);
        EXPECT_EQ(seen, c.hasAdd) << c.count << " coupons";
    }
}

// A list is near its end when maxExtent - position is at most 200, and also when that distance is
// not a finite number. Answering true for the unknown cases lets the list go on loading instead of
// stopping for good.
TEST(ReferralRows, TheNextPageLoadsWithin200PixelsOfTheEndOrWhenThatCannotBeTold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        double maxExtent;
        double position;
        bool near;
    };
    // The limit is inclusive: 1000 - 799 = 201 is far, 1000 - 800 = 200 is near, and 1000 - 1200 =
    // -200 is near too. NaN needs its own check, since a comparison with NaN is false. In the last
    // two rows 1e300 + 1e300 = 2e300 still fits in a double and is simply far, while 1e308 + 1e308
    // passes the largest double, about 1.8e308, and becomes infinite.
    const QList<Case> cases{
        {"far", 1000, 100, false},
        {"201 left", 1000, 799, false},
        {"200 left", 1000, 800, true},
        {"at the end", 1000, 1000, true},
        {"past the end", 1000, 1200, true},
        {"no scrolling", 0, 0, true},
        {"NaN extent", nan, 0, true},
        {"NaN position", 1000, nan, true},
        {"infinite extent", inf, 0, true},
        {"far beyond any page", 1e300, -1e300, false},
        {"a distance too big to hold", 1e308, -1e308, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReferralStore::isNearEnd(c.maxExtent, c.position), c.near) << c.name;
}

class ReferralStoreRows : public test::AccountAreaFixture {};

// Uses a real ReferralService over the fixture's scripted repository, so the rows are checked
// along the whole way from a reply to the QVariant maps that the store hands out.
TEST_F(ReferralStoreRows, RowsFollowTheServiceAndTheLinkFollowsItsSources)
{
    ReferralService::Dependencies service;
    service.useCases = useCases;
    service.requestHandler = requests;
    auto referrals = std::make_shared<ReferralService>(std::move(service));
    // The link's two sources. The lambdas below hold them by reference, so they are declared
    // before the store and outlive it.
    QProperty<QString> code(QStringLiteral("AB12"));
    QProperty<QString> page(QStringLiteral("https://my.orlix.test/s?x=1"));
    ReferralStore::Dependencies dependencies{referrals, navigation, texts, {}, {}};
    dependencies.referralCode = [&code] { return code.value(); };
    dependencies.signUpPage = [&page] { return page.value(); };
    ReferralStore store(std::move(dependencies));
    int linkChanges = 0;
    QObject::connect(&store, &ReferralStore::partnerLinkChanged, [&linkChanges] { ++linkChanges; });

    EXPECT_EQ(store.partnerLink(), QStringLiteral("https://my.orlix.test/s?x=1&refCode=AB12"));
    EXPECT_EQ(store.partnerLinkText(), QStringLiteral("?refCode=AB12"));
    // The assignment is the only trigger: the test calls nothing on the store, yet its text and
    // its change signal must follow.
    code = QStringLiteral("CD34");
    EXPECT_EQ(store.partnerLinkText(), QStringLiteral("?refCode=CD34"));
    // A page that is no longer https takes the link away. The address must turn empty, not keep
    // the last good one.
    page = QStringLiteral("http://my.orlix.test/s");
    EXPECT_FALSE(store.hasPartnerLink());
    EXPECT_TRUE(store.partnerLink().isEmpty());
    // One change for the code and one for the page. The test asks for at least two, so extra
    // signals are allowed but a lost one is not.
    EXPECT_GE(linkChanges, 2);

    // With no coupon there is no row to carry the "+", so the title shows it. Once two coupons are
    // in, the title drops it and the last row has it.
    EXPECT_TRUE(store.showsCouponTitleAdd());
    repository->coupons.answer = [](int) -> RemoteResult<PaginationModel<CouponModel>> {
        PaginationModel<CouponModel> page;
        page.items = {CouponModel{}, CouponModel{}};
        page.items[0].code = QStringLiteral("AAAAAAA");
        page.items[1].code = QStringLiteral("BBBBBBB");
        return page;
    };
    int rowChanges = 0;
    QObject::connect(&store, &ReferralStore::couponRowsChanged, [&rowChanges] { ++rowChanges; });
    // The load is started on the service, not on the store, so the store's rows have to follow the
    // service's list by themselves.
    runSync(referrals->fetchCouponsList());
    EXPECT_GE(rowChanges, 1);
    EXPECT_FALSE(store.showsCouponTitleAdd());
    const QVariantList rows = store.couponRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).toMap().value(QStringLiteral("code")).toString(), QStringLiteral("BBBBBBB"));
    EXPECT_FALSE(rows.at(0).toMap().value(QStringLiteral("hasAdd")).toBool());
    EXPECT_TRUE(rows.at(1).toMap().value(QStringLiteral("hasAdd")).toBool());

    repository->invitees.answer = [](int) -> RemoteResult<PaginationModel<InviteUserModel>> {
        PaginationModel<InviteUserModel> page;
        page.items = {InviteUserModel{}};
        page.items[0].invitedUsername = QStringLiteral("friend@orlix.test");
        page.items[0].paidAmount = 1234.5;
        return page;
    };
    runSync(store.fetchInviteUsers());
    const QVariantList invitees = store.inviteeRows();
    ASSERT_EQ(invitees.size(), 1);
    EXPECT_EQ(invitees.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("friend@orlix.test"));
    // 1234.5 is shown with a no-break space between the thousands, a decimal comma and two
    // decimals.
    EXPECT_EQ(invitees.first().toMap().value(QStringLiteral("reward")).toString(), QString::fromUtf8("1\u00A0234,50"));
}

// The key is the language code, "_" and the entry's id, so the same entry has a different key in
// each language: "de_42" and "en_42". An empty code still gives a key, "_42".
TEST(FaqItems, TheKeyNamesTheLanguageAndTheTextsFallBackToThePlainOnes)
{
    FaqModel entry;
    entry.id = 42;
    entry.question = QStringLiteral("Plain?");
    entry.answer = QStringLiteral("Plain.");
    entry.questionTranslations = {{QStringLiteral("RU"), QStringLiteral("Вопрос?")},
                                  {QStringLiteral("de"), QStringLiteral("Frage?")}};
    // Only German has an answer here, so "de" is the one code in the table that finds translated
    // texts.
    entry.answerTranslations = {{QStringLiteral("de"), QStringLiteral("Antwort.")}};
    struct Case {
        QString code;
        QString key;
        QString question;
        QString answer;
    };
    const QList<Case> cases{
        {"de", "de_42", "Frage?", "Antwort."},
        {"ru", "ru_42", "Plain?", "Plain."}, // the map holds "RU", not "ru": the exact code only
        {"en", "en_42", "Plain?", "Plain."},
        {"", "_42", "Plain?", "Plain."},
    };
    for (const Case &c : cases) {
        const QVariantMap item = CatalogStore::faqItem(entry, c.code);
        EXPECT_EQ(item.value(QStringLiteral("key")).toString(), c.key) << c.code.toStdString();
        EXPECT_EQ(item.value(QStringLiteral("question")).toString(), c.question) << c.code.toStdString();
        EXPECT_EQ(item.value(QStringLiteral("answer")).toString(), c.answer) << c.code.toStdString();
    }
}

// Links as a configuration gives them, changed by the test.
class ScriptedLinks final : public ExternalLinkSource {
public:
    // Before loading, the caller's fallback is used; afterwards only the configured address
    // counts. A configured address that is not acceptable therefore gives no link and does not
    // bring the fallback back. Both go through the same check.
    std::optional<QUrl> externalLink(OutsideLink link, const QString &fallback) const override
    {
        if (!loaded)
            return acceptableHttpsLink(fallback);
        return acceptableHttpsLink(link == OutsideLink::site ? site : signUp);
    }
    // Plain fields that notify nobody: a store sees a change here only when it asks again.
    bool loaded = false;
    QString site;
    QString signUp;
};

// The store keeps the addresses it read when it was made and reads the source again in refresh().
TEST(OutsideLinks, ThePagesFollowTheConfigurationWhenItChanges)
{
    auto links = std::make_shared<ScriptedLinks>();
    OutsideAddresses fallbacks;
    fallbacks.site = QStringLiteral("https://orlix.test/");
    fallbacks.signUp = QStringLiteral("https://my.orlix.test/authentication/signup");
    OutsideLinksStore store(links, fallbacks);
    EXPECT_EQ(store.siteLink(), fallbacks.site);
    EXPECT_EQ(store.signUpLink(), fallbacks.signUp);

    links->loaded = true;
    // Plain http is not accepted, so after the refresh the site link is empty, although a valid
    // fallback exists.
    links->site = QStringLiteral("http://orlix.test/");
    links->signUp = QStringLiteral("https://join.orlix.test/?a=1");
    EXPECT_EQ(store.siteLink(), fallbacks.site) << "nothing changes until told";
    int changes = 0;
    QObject::connect(&store, &OutsideLinksStore::siteLinkChanged, [&changes] { ++changes; });
    store.refresh();
    EXPECT_TRUE(store.siteLink().isEmpty());
    EXPECT_EQ(store.signUpLink(), QStringLiteral("https://join.orlix.test/?a=1"));
    // Both links changed, but the site's signal must come exactly once for the one change of the
    // site link.
    EXPECT_EQ(changes, 1);

    // Without a source the store serves the fallbacks themselves.
    OutsideLinksStore withoutSource(nullptr, fallbacks);
    EXPECT_EQ(withoutSource.siteLink(), fallbacks.site);
}

class SessionRows : public test::AccountAreaFixture {};

// Follows three sessions from the repository's reply to the cards, then ends one of them while its
// call is held open.
TEST_F(SessionRows, EachCardHasItsTitleItsDateAndWhetherItIsBeingEnded)
{
    const auto session = [](qint64 id, QString type, QString lastSeen, bool current) {
        DeviceSessionModel model;
        model.id = id;
        model.deviceType = std::move(type);
        model.lastSeenAt = std::move(lastSeen);
        model.isCurrent = current;
        return model;
    };
    // The second date has no zone and is read as UTC. The third session has a blank type and an
    // unreadable date; both must come out as empty text, and the card must still be there.
    const QList<DeviceSessionModel> sessions{session(1, "Desktop", "2024-04-10T12:00:00Z", true),
                                             session(2, "Phone", "2024-03-05T08:00:00", false),
                                             session(3, " ", "not a date", false)};
    repository->sessions.answer = [sessions](int) -> RemoteResult<QList<DeviceSessionModel>> { return sessions; };
    auto service = std::make_shared<DeviceSessionsService>(DeviceSessionsService::Dependencies{useCases, requests});
    DeviceSessionsStore store(DeviceSessionsStore::Dependencies{service, navigation, texts});
    runSync(store.load());

    const QVariantList rows = store.sessionRows();
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap current = rows.at(0).toMap();
    EXPECT_EQ(current.value(QStringLiteral("title")).toString(), QStringLiteral("Desktop"));
    EXPECT_TRUE(current.value(QStringLiteral("isCurrent")).toBool());
    const QVariantMap phone = rows.at(1).toMap();
    EXPECT_EQ(phone.value(QStringLiteral("id")).toLongLong(), 2);
    // The expected day is worked out in the local zone of the machine, since 08:00 UTC on 5 March
    // is still 4 March at UTC-10. A fixed string would make the test depend on where it runs.
    EXPECT_EQ(phone.value(QStringLiteral("lastLogin")).toString(),
              QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC).toLocalTime().toString("dd.MM.yyyy"));
    const QVariantMap unknown = rows.at(2).toMap();
    EXPECT_TRUE(unknown.value(QStringLiteral("title")).toString().isEmpty());
    EXPECT_TRUE(unknown.value(QStringLiteral("lastLogin")).toString().isEmpty());
    EXPECT_FALSE(unknown.value(QStringLiteral("isDeleting")).toBool());

    // While an ending runs, its card says so.
    int changes = 0;
    QObject::connect(&store, &DeviceSessionsStore::sessionRowsChanged, [&changes] { ++changes; });
    // With no answer set, the call stays open until reply() below, which gives the test time to
    // look at the card in between.
    repository->deleteSession.answer = nullptr;
    // The call begins at once, before runSync, so the flag is already up on the next line. The
    // task is kept so that it can be finished after the reply.
    auto ending = store.deleteSession(2);
    EXPECT_TRUE(store.sessionRows().at(1).toMap().value(QStringLiteral("isDeleting")).toBool());
    EXPECT_GE(changes, 1);
    repository->deleteSession.reply(true);
    runSync(std::move(ending));
    // The scripted sessions reply still holds all three, so two rows mean that the ended session
    // was taken out of the list, not that the list was loaded again.
    EXPECT_EQ(store.sessionRows().size(), 2);
}

} // namespace
} // namespace orlix
