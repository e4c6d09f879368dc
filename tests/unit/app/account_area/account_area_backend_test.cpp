// The account-area services end to end: the real use cases, repository, data
// source and user client over HTTP to the devbackend program on 127.0.0.1,
// signed in as its demo account, which has 60 past connections here.
#include "unit/app/account_area/held_user_repository.h"
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/data/source/remote_harness.h"

#include "app/account/device_sessions_store.h"
#include "app/account/referral_store.h"
#include "app/connection_history/connection_history_store.h"
#include "app/di/app_use_cases.h"
#include "app/navigation/app_navigation_service.h"
#include "app/network_errors/network_request_handler.h"
#include "app/router/router.h"
#include "app/services/connection_history/connection_history_service.h"
#include "app/services/device_sessions/device_sessions_service.h"
#include "app/services/referrals/referral_service.h"
#include "app/services/support/support_service.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/user/user_api_service.h"
#include "data/source/remote/user/user_remote_data_source.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "support/http/devbackend_process.h"

#include <QProcess>
#include <QRegularExpression>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

// The backend is started with this account and the tests sign in with the same constants, so the
// two sides cannot drift apart.
const QString kUser = QStringLiteral("tester@orlixvpn.invalid");
const QString kPassword = QStringLiteral("test-only password");
// ReferralService gets this id as the signed-in user, and the coupon test expects it back on the
// coupon it has posted, so it must match the id the backend gives the demo account.
constexpr qint64 kAccountId = 1;

// GoogleTest builds a new fixture for each test, and SetUp starts a backend for it. That is why a
// test can add coupons or tickets and still rely on exact starting counts: one coupon, four
// tickets, thirty invitees.
class AccountAreaBackendTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        RemoteHarness::SetUp();
        // Thirty days of history at two connections a day make the 60 records that the history
        // test pages through. Changing the number of days breaks its counts of 60 records and 30
        // groups.
        root = test::startDevBackend(backend, QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend"),
                                     {QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword,
                                      QStringLiteral("--history-days"), QStringLiteral("30")});
        // An empty root means the start failed. A fatal failure in SetUp makes GoogleTest skip the
        // test body but still run TearDown, so the kill there is reached without a running backend
        // too.
        ASSERT_FALSE(root.isEmpty()) << backend.readAllStandardError().toStdString();
        // The address is known only once the backend is up, and it has to be in place before the
        // sign-in below sends the first request.
        pointAt(root + QStringLiteral("/api"));
        // Nothing returned by the sign-in is passed on to the user repository by hand. The two
        // stacks meet only in what the harness gives them, its clients and the same preferences.
        auto auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSource>(
            std::make_shared<AuthApiService>(client<AuthAppServerApiClient>()), preferences));
        auto user = std::make_shared<UserRepositoryImpl>(
            std::make_shared<UserRemoteDataSource>(std::make_shared<UserApiService>(client<UserAppServerApiClient>()),
                                                   preferences),
            preferences);
        // The result is checked twice: first that it holds a value and not an error, then that
        // this value is true. Dereferencing comes second because a failed result has no value to
        // read.
        const RemoteResult<bool> signedIn = runSync(RequestLoginUseCase(auth).execute(kUser, kPassword), 10s);
        ASSERT_TRUE(signedIn && *signedIn);

        // Just the use cases these tests reach are filled in. Ticket details and ticket messages
        // are left as AppUseCases makes them, so a test that needs those must add them here first.
        useCases->fetchInviteUsersUseCase = std::make_shared<FetchInviteUsersUseCase>(user);
        useCases->fetchCouponsListUseCase = std::make_shared<FetchCouponsListUseCase>(user);
        useCases->setCouponUseCase = std::make_shared<SetCouponUseCase>(user);
        useCases->fetchTicketsUseCase = std::make_shared<FetchTicketsUseCase>(user);
        useCases->createTicketUseCase = std::make_shared<CreateTicketUseCase>(user);
        useCases->fetchConnectionHistoryUseCase = std::make_shared<FetchConnectionHistoryUseCase>(user);
        useCases->fetchDeviceSessionsUseCase = std::make_shared<FetchDeviceSessionsUseCase>(user);
        useCases->deleteDeviceSessionUseCase = std::make_shared<DeleteDeviceSessionUseCase>(user);
        useCases->deleteOtherDeviceSessionsUseCase = std::make_shared<DeleteOtherDeviceSessionsUseCase>(user);

        // The handler reports to the recording navigation, so messages meant for the user end up
        // in its snackBars and errorDialogs lists, where the tests look for them.
        NetworkRequestHandler::Dependencies handler;
        handler.navigation = navigation;
        handler.texts = texts;
        handler.canImportEndpoint = [] { return false; };
        requests = std::make_shared<NetworkRequestHandler>(std::move(handler));
    }

    void TearDown() override
    {
        // Killing only requests the end, so the wait of up to five seconds lets the process go
        // before its QProcess object is destroyed and before the harness is taken down.
        backend.kill();
        backend.waitForFinished(5000);
        RemoteHarness::TearDown();
    }

    // No couponCode source is set, unlike in the referral service tests, so the codes posted from
    // here are the ones the service makes by itself.
    std::shared_ptr<ReferralService> makeReferrals()
    {
        ReferralService::Dependencies dependencies;
        dependencies.useCases = useCases;
        dependencies.requestHandler = requests;
        dependencies.currentUserId = [] { return kAccountId; };
        return std::make_shared<ReferralService>(std::move(dependencies));
    }

    QProcess backend;
    QString root;
    std::shared_ptr<app::AppUseCases> useCases = std::make_shared<app::AppUseCases>();
    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    std::shared_ptr<test::EnglishTexts> texts = std::make_shared<test::EnglishTexts>();
    std::shared_ptr<NetworkRequestHandler> requests;
};

TEST_F(AccountAreaBackendTest, InviteesComeNewestFirstPageByPageUntilTheTotal)
{
    auto referrals = makeReferrals();
    // Passing true starts from page one; the call without it further down asks for the next page.
    // The backend's thirty invitees have the ids 129 down to 100, so page one holds 25 and page
    // two the last five.
    runSync(referrals->fetchInviteUsers(true));
    ASSERT_EQ(referrals->inviteUsers().value().size(), 25);
    EXPECT_EQ(referrals->inviteUsers().value().first().id, 129);
    EXPECT_TRUE(referrals->hasMoreInviteUsers().value());
    runSync(referrals->fetchInviteUsers());
    ASSERT_EQ(referrals->inviteUsers().value().size(), 30);
    EXPECT_EQ(referrals->inviteUsers().value().last().id, 100);
    EXPECT_FALSE(referrals->hasMoreInviteUsers().value());
    EXPECT_FALSE(referrals->hasInviteUsersError().value());
}

TEST_F(AccountAreaBackendTest, CouponsAreMadeWithSecureCodesUntilTheBackendRefusesWithItsIssues)
{
    auto referrals = makeReferrals();
    ReferralStore store({referrals, navigation, texts, {}, {}});
    runSync(referrals->fetchCouponsList());
    // The demo account starts with one coupon, which the counts below build on.
    ASSERT_EQ(referrals->couponsList().value().size(), 1);

    // The list grows to two without a fetch by the test, because a successful setCoupon reloads
    // it.
    EXPECT_TRUE(runSync(referrals->setCoupon({})));
    ASSERT_EQ(referrals->couponsList().value().size(), 2);
    const QString code = referrals->couponsList().value().last().code;
    // The anchors \A and \z hold the whole string to seven characters, whereas $ would also accept
    // a line break after them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[A-Za-z0-9]{7}\\z")).match(code).hasMatch())
        << code.toStdString();
    EXPECT_EQ(referrals->couponsList().value().last().userId, kAccountId);

    // The backend allows ten; the eleventh is refused with "_issues".
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(runSync(referrals->setCoupon({})));
    // One coupon from the start, one made above and eight from the loop: 1 + 1 + 8 = 10.
    ASSERT_EQ(referrals->couponsList().value().size(), 10);
    std::optional<RemoteException> refusal;
    EXPECT_FALSE(runSync(referrals->setCoupon([&refusal](const RemoteException &failure) { refusal = failure; })));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind(), RemoteExceptionKind::serverDefined);
    EXPECT_TRUE(refusal->toString().contains(QStringLiteral("coupon limit reached")))
        << refusal->toString().toStdString();
    // A caller that passes its own failure callback gets the exception there, and the service
    // shows nothing itself. Telling the user is left to the store, as the next step checks.
    EXPECT_TRUE(navigation->snackBars.isEmpty());

    // This is refused as well, since the account still has ten coupons. Through the store the
    // refusal becomes one snack bar, and the list stays as it was.
    runSync(store.setCoupon());
    EXPECT_EQ(navigation->snackBars, QStringList{AppLocalizations::forLanguage(u"en")->couponError()});
    EXPECT_EQ(referrals->couponsList().value().size(), 10);
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
}

TEST_F(AccountAreaBackendTest, ASearchWithAQuoteAndABackslashFindsExactlyThatTicket)
{
    auto support = std::make_shared<SupportService>(SupportService::Dependencies{useCases, requests, &time});
    Json body = Json::object();
    // The name holds both characters that have a meaning inside a quoted pattern, so it is found
    // again only if each is escaped on the way out and read back literally by the backend.
    body["name"] = R"(Quote " and back\slash)";
    body["text"] = "Filed by the test";
    body["priority"] = 1;
    body["department"] = 1;
    EXPECT_TRUE(runSync(support->setTicket(body, {})));
    // Four tickets were there before; the fifth appears because setTicket reloads the list after
    // posting.
    EXPECT_EQ(support->ticketsList().value().size(), 5);

    // The search text is a piece from the middle of the name and ends in a backslash. Left
    // unescaped, that backslash would swallow the quote that closes the pattern.
    runSync(support->fetchTickets(QStringLiteral(R"(" and back\)")));
    ASSERT_EQ(support->ticketsList().value().size(), 1);
    EXPECT_EQ(support->ticketsList().value().first().name, QStringLiteral(R"(Quote " and back\slash)"));

    // A text that tries to close the pattern matches nothing instead.
    runSync(support->fetchTickets(QStringLiteral(R"(%"), name: ilike("%)")));
    EXPECT_TRUE(support->ticketsList().value().isEmpty());
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
    // A fetch without a text drops the search, so the five tickets return.
    runSync(support->fetchTickets());
    EXPECT_EQ(support->ticketsList().value().size(), 5);
}

TEST_F(AccountAreaBackendTest, HistoryLoadsPagesOneTwoThreeThenNothing)
{
    ConnectionHistoryService::Dependencies dependencies{useCases, requests, [] { return QList<ServerCountryModel>{}; }};
    auto service = std::make_shared<ConnectionHistoryService>(std::move(dependencies));
    ConnectionHistoryStore store({service, std::make_shared<AppNavigationService>(), &time});
    // The store's own first load is overtaken by this one and dropped.
    runSync(store.load());
    ASSERT_EQ(store.records().size(), 25);
    // The pages bring 25, 25 and 10 records. After the second there are 50 of 60, so more is still
    // on offer; the third reaches the total and ends it.
    runSync(store.loadMore());
    EXPECT_EQ(store.records().size(), 50);
    EXPECT_TRUE(store.hasMore());
    runSync(store.loadMore());
    EXPECT_EQ(store.records().size(), 60);
    EXPECT_FALSE(store.hasMore());
    runSync(store.loadMore()); // nothing more is asked for
    EXPECT_EQ(store.records().size(), 60);
    // Two a day for thirty days, newest day first.
    ASSERT_EQ(store.groupedConnectionHistory().value().size(), 30);
    EXPECT_GT(store.groupedConnectionHistory().value().first().date,
              store.groupedConnectionHistory().value().last().date);
}

TEST_F(AccountAreaBackendTest, SessionsSortThisDeviceFirstAndAllOthersEnd)
{
    auto service = std::make_shared<DeviceSessionsService>(DeviceSessionsService::Dependencies{useCases, requests});
    runSync(service->fetch());
    QList<qint64> ids;
    for (const DeviceSessionModel &session : service->sessions().value())
        ids << session.id;
    // Session 11 is this device, and 14 is the one whose time cannot be read.
    EXPECT_EQ(ids, (QList<qint64>{11, 12, 13, 14})) << "an unreadable last sighting goes last";
    runSync(service->deleteOtherSessions());
    ASSERT_EQ(service->sessions().value().size(), 1);
    EXPECT_TRUE(service->sessions().value().first().isCurrent);
    // The list was already cut down locally by the deletion. Fetching again shows that the backend
    // has ended the other sessions too.
    runSync(service->fetch());
    EXPECT_EQ(service->sessions().value().size(), 1);
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
}

} // namespace
} // namespace orlix
