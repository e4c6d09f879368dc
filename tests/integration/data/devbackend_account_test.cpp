// The account area end to end against the devbackend program: use case,
// repository, data source, API service and the user client as the wiring
// makes it, over real HTTP on 127.0.0.1, signed in as the demo account.
#include "unit/data/source/remote_harness.h"

#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/user/user_api_service.h"
#include "data/source/remote/user/user_remote_data_source.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "domain/use_cases/user/fetch_active_user_plan.h"
#include "domain/use_cases/user/user_use_cases.h"
#include "support/http/devbackend_process.h"

#include <QNetworkReply>
#include <QProcess>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::failureKind;
using test::runSync;

// ORLIX_BIN_DIR has to be a string literal from the build, because it is joined with the file name
// at compile time.
const QString kProgram = QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend");
const QString kUser = QStringLiteral("tester@orlixvpn.invalid");
const QString kPassword = QStringLiteral("test-only password");

// Gives a test a freshly started backend and a signed-in account. Since the process is started
// anew for each test, one test may change the password or delete the account without disturbing
// the next.
class DevBackendAccountTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        RemoteHarness::SetUp();
        const QString address = orlix::test::startDevBackend(
            backend, kProgram, {QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
        // Stops SetUp before an empty address could be used, and shows what the program wrote to
        // its error output.
        ASSERT_FALSE(address.isEmpty()) << backend.readAllStandardError().toStdString();
        root = address;
        pointAt(root + QStringLiteral("/api"));

        // Both repositories work on the harness's preferences, so they share what the sign-in
        // stores there. The API address is set before the clients are made.
        auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSource>(
            std::make_shared<AuthApiService>(client<AuthAppServerApiClient>()), preferences));
        user = std::make_shared<UserRepositoryImpl>(
            std::make_shared<UserRemoteDataSource>(std::make_shared<UserApiService>(client<UserAppServerApiClient>()),
                                                   preferences),
            preferences);
        // If this fails, GoogleTest sees the fatal failure after SetUp and skips the test body.
        signIn(kPassword);
    }

    void TearDown() override
    {
        backend.kill();
        backend.waitForFinished(5000);
        RemoteHarness::TearDown();
    }

    // ASSERT needs a function returning void, and a failure leaves only this function. In a test
    // body the lines after the call would still run.
    void signIn(const QString &password)
    {
        const RemoteResult<bool> signedIn = runSync(RequestLoginUseCase(auth).execute(kUser, password), 10s);
        // error() is read only when there is no value; a value of false is reported as "not
        // approved" instead.
        ASSERT_TRUE(signedIn && *signedIn) << (signedIn ? "not approved" : signedIn.error().toString().toStdString());
    }

    // The backend's test-only reset, outside the API.
    void resetBackend()
    {
        QNetworkRequest request(QUrl(root + QStringLiteral("/__control/reset")));
        QNetworkReply *reply = network.post(request, QByteArray());
        QEventLoop loop;
        // The reply finishes through the event loop, so connecting after the request was posted
        // cannot miss the signal.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // If no HTTP answer arrived, the attribute is empty and toInt() gives 0, so a failed
        // connection is caught here too.
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }

    // Waits for a task that is expected to succeed and unwraps it. An error is recorded as a
    // non-fatal failure and a default T is returned, so the test goes on and T must be default
    // constructible. Where an error is the expected outcome, the tests call runSync directly,
    // because this helper would mark them as failed.
    template <typename T>
    T value(QCoro::Task<RemoteResult<T>> task)
    {
        RemoteResult<T> result = runSync(std::move(task), 10s);
        if (!result) {
            ADD_FAILURE() << result.error().toString().toStdString();
            return T{};
        }
        return std::move(*result);
    }

    // Gives empty text when the failure carries no server error, so a contains() check fails
    // instead of dereferencing nothing.
    static QString serverMessage(const RemoteException &failure)
    {
        return failure.serverError() ? failure.serverError()->message() : QString();
    }

    QProcess backend;
    // The address without "/api", kept because the reset path lies beside the API and not under
    // it.
    QString root;
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<UserRepository> user;
};

TEST_F(DevBackendAccountTest, ActivePlanIsChosenAmongTheAccountsPlans)
{
    // The demo subscription is an add-on (type 4), so the account decides:
    // basic (1, in force), premium (3, in force), family (2, expired).
    const UserPlanModel plan = value(FetchActiveUserPlan(user).execute());
    // The expired family plan drops out; of the two in force, premium (type 3) is preferred to
    // basic (type 1).
    EXPECT_EQ(plan.id, 42);
    EXPECT_EQ(plan.type, 3);
    EXPECT_TRUE(plan.isInForce());
    EXPECT_EQ(plan.activePlanDetails.newId, 142);
    EXPECT_EQ(plan.activePlanDetails.typE, 13);
    ASSERT_FALSE(plan.activePlanDetails.translations.isEmpty());
    // QString compares null and empty text as equal, so either passes. Reading index 1 needs at
    // least two feature items in the first translation.
    EXPECT_EQ(plan.activePlanDetails.translations.first().featuresItems.at(1).icon, QString());

    const UserDetailModel account = value(FetchUserUseCase(user).execute());
    EXPECT_EQ(account.id, 1);
    EXPECT_EQ(account.username, kUser);
    EXPECT_EQ(account.numberOfVpnConnects, 5);
    EXPECT_EQ(account.invitedAmount, 15.0);
    ASSERT_TRUE(account.activePlans.has_value());
    EXPECT_EQ(account.activePlans->size(), 3);
    ASSERT_TRUE(account.lastPlan.has_value());
    // The last plan is 43, while the active plan chosen above is 42: the two must not be taken for
    // one another.
    EXPECT_EQ(account.lastPlan->id, 43);
}

TEST_F(DevBackendAccountTest, PersonalInfoAndQuotaWithMissingFields)
{
    const PersonalInfoModel info = value(FetchPersonalInfoUseCase(user).execute());
    EXPECT_EQ(info.countryId, 1);
    EXPECT_EQ(info.latitude, 52.52);
    EXPECT_EQ(info.status, QStringLiteral("OK"));
    // Expects empty text for the browser without a failed call, since value() would have recorded
    // an error.
    EXPECT_EQ(info.browser, QString());

    const TrafficQuotaModel quota = value(FetchTrafficQuotaUseCase(user).execute());
    // Compares the whole model at once, so the empty text in second place is checked together with
    // the numbers.
    EXPECT_EQ(quota, (TrafficQuotaModel{true, QString(), 1073741824, 52428800}));
}

TEST_F(DevBackendAccountTest, HistoryComesPageByPageAndWithinItsPeriod)
{
    FetchConnectionHistoryUseCase history(user);
    ConnectionHistoryQueryModel query;
    // The query is passed with its defaults, which have to ask for the first page with 25 rows.
    const auto first = value(history.execute(query));
    EXPECT_EQ(first.total, 40);
    EXPECT_EQ(first.maxResults, 25);
    ASSERT_EQ(first.items.size(), 25);
    EXPECT_EQ(first.items.first().status, ConnectionHistoryStatus::active);
    // A connection that is still active carries -1 as its duration, so code that adds up or shows
    // durations must treat that value apart.
    EXPECT_EQ(first.items.first().durationSeconds, -1);
    EXPECT_EQ(first.items.at(1).status, ConnectionHistoryStatus::problem);
    EXPECT_EQ(first.items.at(1).countryName, QStringLiteral("nl"));
    EXPECT_EQ(first.items.at(1).countryCode, QStringLiteral("NL"));
    EXPECT_EQ(first.items.at(4).status, ConnectionHistoryStatus::unknown);
    // The row with an unknown status also has no country code; it is still delivered and not
    // dropped from the page.
    EXPECT_EQ(first.items.at(4).countryCode, QString());

    query.page = 2;
    const auto second = value(history.execute(query));
    EXPECT_EQ(second.page, 2);
    // 40 rows in pages of 25 leave 40 - 25 = 15 for the second page.
    EXPECT_EQ(second.items.size(), 15);

    // The period below holds only 6 rows, less than one page of 25, so staying on page 2 would
    // show none of them.
    query.page = 1;
    query.dateFrom = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    query.dateTo = QDateTime(QDate(2024, 4, 3), QTime(23, 59));
    const auto period = value(history.execute(query));
    EXPECT_EQ(period.total, 6);
    for (const ConnectionHistoryModel &row : period.items) {
        // Start times are text with the date first, so comparing them as text follows time. The
        // upper limit is the day after the period: a late hour on 2024-04-03 still sorts below
        // "2024-04-04".
        EXPECT_GE(row.startedAt, QStringLiteral("2024-04-01")) << row.toString().toStdString();
        EXPECT_LT(row.startedAt, QStringLiteral("2024-04-04")) << row.toString().toStdString();
    }

    // Clearing the end leaves the period open, so only the start limits the rows, here from noon
    // on.
    query.dateTo = std::nullopt;
    query.dateFrom = QDateTime(QDate(2024, 4, 9), QTime(12, 0));
    EXPECT_EQ(value(history.execute(query)).total, 4);
}

TEST_F(DevBackendAccountTest, SessionsEndOneByOneAndAllButThisOne)
{
    const QList<DeviceSessionModel> sessions = value(FetchDeviceSessionsUseCase(user).execute());
    ASSERT_EQ(sessions.size(), 4);
    EXPECT_TRUE(sessions.at(0).isCurrent);
    EXPECT_EQ(sessions.at(0).title(), QStringLiteral("Desktop Linux"));
    EXPECT_EQ(sessions.at(2).title(), QStringLiteral("Windows Edge"));
    // A title can be empty, so code that shows sessions cannot count on having text.
    EXPECT_EQ(sessions.at(3).title(), QString());

    DeleteDeviceSessionUseCase deleteOne(user);
    EXPECT_TRUE(value(deleteOne.execute(qint64(12))));
    // Ending the same session twice is an error, not a repeated success: the second call finds
    // nothing and gets 404.
    const auto again = runSync(deleteOne.execute(qint64(12)), 10s);
    EXPECT_EQ(failureKind(again), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(again.error().httpErrorCode(), 404);
    // Session 11 is the one this test is signed in with. It exists, so the refusal is 400 and not
    // 404.
    const auto own = runSync(deleteOne.execute(qint64(11)), 10s);
    EXPECT_EQ(failureKind(own), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(own.error().httpErrorCode(), 400);

    EXPECT_TRUE(value(DeleteOtherDeviceSessionsUseCase(user).execute()));
    const QList<DeviceSessionModel> left = value(FetchDeviceSessionsUseCase(user).execute());
    // Of the four sessions, 12 was ended by itself and two more with the bulk call; only the
    // current one, 11, is left.
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().id, 11);

    // The reset brings the demo data back (and signs everybody out).
    resetBackend();
    // The reset ended the session in use, so the next request needs a new sign-in first.
    signIn(kPassword);
    EXPECT_EQ(value(FetchDeviceSessionsUseCase(user).execute()).size(), 4);
}

TEST_F(DevBackendAccountTest, InviteesComeNewestFirstAndPaged)
{
    FetchInviteUsersUseCase invitees(user);
    Json query = Json::object();
    query["page"] = 1;
    query["max_results"] = 25;
    // The leading minus asks for descending order, so the newest comes first.
    query["sort"] = "-_created";
    const auto first = value(invitees.execute(query));
    EXPECT_EQ(first.total, 30);
    ASSERT_EQ(first.items.size(), 25);
    // With friend29 at index 0, index n holds friend(29 - n); that is why index 2 below is
    // friend27.
    EXPECT_EQ(first.items.first().invitedUsername, QStringLiteral("friend29@orlixvpn.invalid"));
    EXPECT_EQ(first.items.first().paidAmount, 0.0);
    EXPECT_EQ(first.items.at(2).paidAmount, 5.0); // friend27 paid
    EXPECT_TRUE(first.items.at(2).hasPaidInvoice);
    query["page"] = 2;
    // 30 invitees less the 25 of the first page leave 5.
    EXPECT_EQ(value(invitees.execute(query)).items.size(), 5);
}

TEST_F(DevBackendAccountTest, CouponCreationErrorsComeWithTheBackendsIssues)
{
    SetCouponUseCase setCoupon(user);
    Json bad = Json::object();
    // Two fields are wrong at once, a code of 3 characters and another account's id, so the checks
    // below can see that one answer reports both issues.
    bad["code"] = "abc";
    bad["user_id"] = 99;
    bad["active"] = true;
    bad["usage_count"] = 0;
    const auto refused = runSync(setCoupon.execute(bad), 10s);
    EXPECT_EQ(failureKind(refused), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(refused.error().httpErrorCode(), 422);
    EXPECT_TRUE(serverMessage(refused.error()).contains(QStringLiteral("must be 7 letters or digits")))
        << serverMessage(refused.error()).toStdString();
    EXPECT_TRUE(serverMessage(refused.error()).contains(QStringLiteral("must be your own account")));

    // Only the two refused fields change; the code now has exactly 7 letters and digits, and the
    // id is the account's own.
    Json good = bad;
    good["code"] = "NEW4567";
    good["user_id"] = 1;
    EXPECT_TRUE(value(setCoupon.execute(good)));
    // The same body a second time: the input is still well formed, so what is refused is the code
    // already in use.
    const auto taken = runSync(setCoupon.execute(good), 10s);
    EXPECT_EQ(failureKind(taken), RemoteExceptionKind::serverDefined);
    EXPECT_TRUE(serverMessage(taken.error()).contains(QStringLiteral("is not unique")));

    Json list = Json::object();
    list["page"] = 1;
    list["max_results"] = 10;
    const auto coupons = value(FetchCouponsListUseCase(user).execute(list));
    // One coupon was there before and one was added; neither the malformed nor the repeated
    // request left an entry.
    ASSERT_EQ(coupons.items.size(), 2);
    EXPECT_EQ(coupons.items.first().usageCount, 2);
    EXPECT_EQ(coupons.items.last().code, QStringLiteral("NEW4567"));
    EXPECT_TRUE(coupons.items.last().active);
}

TEST_F(DevBackendAccountTest, TicketsAreSearchedCreatedAndAnswered)
{
    auto ticketQuery = [](std::optional<QString> search) {
        Json query = Json::object();
        query["sort"] = "-last_message_date";
        // The filter is JSON written as text inside the JSON query. Searching for OFFICE makes the
        // name condition ilike("%OFFICE%"), and jsonText escapes its quotes. Without a search,
        // "where" is sent as null.
        if (search)
            query["where"] = jsonText(Json{{"name", "ilike(\"%" + search->toStdString() + "%\")"}}).toStdString();
        else
            query["where"] = nullptr;
        query["page"] = 1;
        query["max_results"] = 500;
        return query;
    };
    FetchTicketsUseCase tickets(user);
    const auto all = value(tickets.execute(ticketQuery(std::nullopt)));
    ASSERT_EQ(all.items.size(), 4);
    EXPECT_EQ(all.items.first().id, 31);
    EXPECT_EQ(all.items.first().priority, 2);
    // The ticket's name has "office" in lower case, so this match shows that the search ignores
    // case.
    EXPECT_EQ(value(tickets.execute(ticketQuery(QStringLiteral("OFFICE")))).items.size(), 1);
    // The search text holds plus signs, backslashes and quotes, which must survive both the JSON
    // and the request. value() records a failure if the backend refuses the query, so 0 items
    // means it was understood and matched nothing.
    EXPECT_EQ(value(tickets.execute(ticketQuery(QStringLiteral("c++ \\\"x\\\"")))).items.size(), 0);

    Json ticket = Json::object();
    ticket["name"] = "Slow in the evening";
    ticket["text"] = "Speed drops after 8 pm.";
    ticket["priority"] = 3;
    ticket["department"] = 1;
    EXPECT_TRUE(value(CreateTicketUseCase(user).execute(ticket)));
    Json incomplete = ticket;
    // A name of blanks only counts as missing, so the backend answers 422.
    incomplete["name"] = "  ";
    const auto refused = runSync(CreateTicketUseCase(user).execute(incomplete), 10s);
    EXPECT_EQ(refused.error().httpErrorCode(), 422);
    EXPECT_EQ(value(tickets.execute(ticketQuery(QStringLiteral("evening")))).items.size(), 1);

    // Builds the query for the messages of ticket 31, newest first. It is used before and after
    // sending, so the two results differ only by the new message.
    auto messageQuery = [] {
        Json query = Json::object();
        query["sort"] = "-_updated";
        query["where"] = jsonText(Json{{"ticket_id", 31}}).toStdString();
        query["page"] = 1;
        query["max_results"] = 500;
        return query;
    };
    const auto chat = value(FetchTicketMessagesUseCase(user).execute(messageQuery()));
    ASSERT_EQ(chat.items.size(), 2);
    EXPECT_EQ(chat.items.first().userId, 0); // the support side answered last
    EXPECT_TRUE(chat.items.first().unread);

    Json message = Json::object();
    message["text"] = "Tried that, still stuck.";
    message["ticket_id"] = 31;
    EXPECT_TRUE(value(SendMessageToTicketUseCase(user).execute(message)));
    const auto after = value(FetchTicketMessagesUseCase(user).execute(messageQuery()));
    ASSERT_EQ(after.items.size(), 3);
    EXPECT_EQ(after.items.first().text, QStringLiteral("Tried that, still stuck."));
    EXPECT_EQ(after.items.first().userId, 1);

    const TicketModel detail = value(FetchTicketDetailUseCase(user).execute(qint64(31)));
    EXPECT_EQ(detail.name, QStringLiteral("Cannot connect from the office"));
    // The message just sent has to move the ticket's last message date forward. The dates are text
    // from year down to second, so comparing them as text gives the order in time.
    EXPECT_GT(detail.lastMessageDate, QStringLiteral("2024-04-02T11:00:00Z"));
    const auto missing = runSync(FetchTicketDetailUseCase(user).execute(qint64(77)), 10s);
    EXPECT_EQ(missing.error().httpErrorCode(), 404);
}

TEST_F(DevBackendAccountTest, PasswordChangeAndPushDevices)
{
    RecoveryPasswordUseCase change(user);
    // The arguments are the account id, the new password and the current one. A wrong current
    // password gives 422, while another account's id gives 403 even with the right password.
    const auto wrong = runSync(change.execute(qint64(1), QStringLiteral("brand new"), QStringLiteral("not it")), 10s);
    EXPECT_EQ(failureKind(wrong), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(wrong.error().httpErrorCode(), 422);
    const auto foreign = runSync(change.execute(qint64(2), QStringLiteral("brand new"), kPassword), 10s);
    EXPECT_EQ(foreign.error().httpErrorCode(), 403);
    EXPECT_TRUE(value(change.execute(qint64(1), QStringLiteral("brand new"), kPassword)));
    // Signing in with the new password shows that the change took effect; kPassword is outdated
    // from here on.
    signIn(QStringLiteral("brand new"));

    EXPECT_TRUE(value(
        RegisterPushDeviceUseCase(user).execute(QStringLiteral("push-token"), QStringLiteral("1.4.2"), qint64(2))));
    EXPECT_TRUE(value(DeletePushDeviceUseCase(user).execute(QStringLiteral("push-token"))));
    // The token was removed by the call before, so a second removal gets 404.
    const auto gone = runSync(DeletePushDeviceUseCase(user).execute(QStringLiteral("push-token")), 10s);
    EXPECT_EQ(gone.error().httpErrorCode(), 404);

    // Has to stay last, as the steps above need the account.
    EXPECT_TRUE(value(DeleteAccountUseCase(user).execute()));
}

} // namespace
} // namespace orlix
