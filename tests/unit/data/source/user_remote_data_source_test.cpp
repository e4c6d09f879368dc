// The user area's requests and replies against the loopback fixture: paths,
// query strings and bodies byte for byte, and what each reply shape gives.
#include "unit/data/source/remote_harness.h"

#include "data/repositories/user_repository_impl.h"
#include "data/source/remote/user/user_api_service.h"
#include "data/source/remote/user/user_remote_data_source.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"

#include <QUrlQuery>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::api;
using test::failureKind;
using test::HttpFixture;
using test::jsonReply;
using test::runSync;

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kPatch = QStringLiteral("PATCH");
const QString kDelete = QStringLiteral("DELETE");

// Calls go in through the repository and come out at the loopback server, so one check covers the
// repository, the data source, the API service and the client together.
class UserRemoteDataSourceTest : public test::RemoteHarness {
protected:
    void SetUp() override
    {
        // The base class creates the preferences and API base that client() reads, so it must run
        // before the lines below. The repository shares those preferences, which lets a test plant
        // a value in the store and see the repository remove it.
        RemoteHarness::SetUp();
        source = std::make_shared<UserRemoteDataSource>(
            std::make_shared<UserApiService>(client<UserAppServerApiClient>()), preferences);
        repository = std::make_shared<UserRepositoryImpl>(source, preferences);
    }

    // Gives the single request a test expects. The count uses EXPECT because ASSERT works in void
    // functions only. With no request recorded an empty one comes back, so the caller's checks
    // fail instead of reading the front of an empty list.
    test::RecordedRequest onlyRequest()
    {
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1);
        return requests.isEmpty() ? test::RecordedRequest{} : requests.constFirst();
    }

    std::shared_ptr<UserRemoteDataSource> source;
    std::shared_ptr<UserRepositoryImpl> repository;
};

// ---- Account operations ---------------------------------------------------------

TEST_F(UserRemoteDataSourceTest, AccountRequestEmbedsBothPlansInThisExactText)
{
    // The reply holds one of the two plans asked for; the absent one stays without a value and
    // does not fail the account.
    server.on(kGet, api("/account/own"), jsonReply(R"({"_id": 42, "_last_plan": {"type_": 3, "state": 1}})"));
    const auto account = runSync(repository->fetchUser());
    ASSERT_TRUE(account) << account.error().toString().toStdString();
    EXPECT_EQ(account->id, 42);
    EXPECT_EQ(account->lastPlan->type, 3);
    EXPECT_FALSE(account->activePlans.has_value());
    const auto request = onlyRequest();
    // The first check fixes the encoded text, including key order and the lack of spaces; the
    // second gives the same value decoded, which is easier to read when it fails.
    EXPECT_EQ(request.query, QStringLiteral("embedded=%7B%22_last_plan%22%3A1%2C%22_active_plans%22%3A1%7D"));
    EXPECT_EQ(request.queryItem(QStringLiteral("embedded")), QStringLiteral(R"({"_last_plan":1,"_active_plans":1})"));
}

TEST_F(UserRemoteDataSourceTest, ActiveSubscriptionIsGivenAsReceived)
{
    server.on(kGet, api("/subscription/active"), jsonReply("{}"));
    const auto plan = runSync(repository->fetchActiveUserPlan());
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, UserPlanModel{});
    EXPECT_TRUE(onlyRequest().query.isEmpty());
}

TEST_F(UserRemoteDataSourceTest, PasswordChangeGoesToTheAccountAndThenForgetsTheSavedPassword)
{
    // Plants a saved password directly in the store beneath the preferences, so the last check can
    // see whether the successful change removed it.
    ASSERT_TRUE(store->setString(QString::fromLatin1(PrefKeys::password), QStringLiteral("legacy")));
    server.on(kPatch, api("/account/42"), jsonReply(R"({"_status":"OK"})"));
    const auto changed =
        runSync(repository->changePassword(42, QStringLiteral("n3w+pass"), QStringLiteral("old\"one")));
    ASSERT_TRUE(changed) << changed.error().toString().toStdString();
    EXPECT_TRUE(*changed);
    EXPECT_EQ(onlyRequest().body, QByteArray(R"({"password":"n3w+pass","old_password":"old\"one"})"));
    EXPECT_FALSE(store->contains(QString::fromLatin1(PrefKeys::password)));
}

TEST_F(UserRemoteDataSourceTest, RefusedPasswordChangeKeepsTheSavedPassword)
{
    ASSERT_TRUE(store->setString(QString::fromLatin1(PrefKeys::password), QStringLiteral("legacy")));
    // The refusal is an HTTP 422 with an _error object, its body joined from two adjacent
    // literals. The account's password did not change, so the saved one must stay: removal may
    // follow success alone.
    server.on(kPatch, api("/account/7"),
              jsonReply(R"({"_status":"ERR","_error":{"code":422,"message":"error.validation"},)"
                        R"("_issues":{"old_password":"does not match"}})",
                        422));
    const auto changed = runSync(repository->changePassword(7, QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(failureKind(changed), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(changed.error().httpErrorCode(), 422);
    EXPECT_TRUE(store->contains(QString::fromLatin1(PrefKeys::password)));
}

// The cases have no name, so GoogleTest numbers them; the checks print the reply text to tell
// which one failed.
struct DeleteCase {
    const char *reply;
    bool confirmed;
};

class AccountDeletionTest : public UserRemoteDataSourceTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(AccountDeletionTest, OnlyTheValueTrueIsAConfirmation)
{
    server.on(kDelete, api("/user/remove"), jsonReply(GetParam().reply));
    const auto deleted = runSync(repository->deleteAccount());
    // A reply that does not confirm is still a successful call: the result holds false, and a
    // failure is kept for replies that cannot be read.
    ASSERT_TRUE(deleted) << GetParam().reply;
    EXPECT_EQ(*deleted, GetParam().confirmed) << GetParam().reply;
    EXPECT_TRUE(onlyRequest().body.isEmpty());
}

// The value must be the JSON boolean true. The text "true", the number 1, null and a missing key
// each give false, without conversion.
INSTANTIATE_TEST_SUITE_P(Replies, AccountDeletionTest,
                         ::testing::Values(DeleteCase{R"({"confirmation_sent": true})", true},
                                           DeleteCase{R"({"confirmation_sent": "true"})", false},
                                           DeleteCase{R"({"confirmation_sent": 1})", false},
                                           DeleteCase{R"({"confirmation_sent": null})", false},
                                           DeleteCase{"{}", false}));

TEST_F(UserRemoteDataSourceTest, AccountDeletionReplyThatIsNoObjectIsUnreadable)
{
    // The element true does not help: the top level must be an object before the key is looked up,
    // so a list fails instead of giving false.
    server.on(kDelete, api("/user/remove"), jsonReply("[true]"));
    EXPECT_EQ(failureKind(runSync(repository->deleteAccount())), RemoteExceptionKind::invalidResponse);
}

TEST_F(UserRemoteDataSourceTest, PushDeviceBodiesKeepTheirOrder)
{
    server.on(kPost, api("/push/devices"), jsonReply("{}", 201));
    // The removal is answered by a 204 without a body, and that counts as success, so this call
    // does not need a readable reply.
    server.on(kDelete, api("/push/devices"), HttpFixture::Reply::text(204, QByteArray()));
    ASSERT_TRUE(runSync(repository->registerPushDevice(QStringLiteral("tok"), QStringLiteral("1.4.2"), 2)));
    ASSERT_TRUE(runSync(repository->deletePushDevice(QStringLiteral("tok"))));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).body, QByteArray(R"({"token":"tok","app_version":"1.4.2","language_id":2})"));
    EXPECT_EQ(requests.at(1).method, kDelete);
    EXPECT_EQ(requests.at(1).body, QByteArray(R"({"token":"tok"})"));
}

TEST_F(UserRemoteDataSourceTest, SilentBackendFailsAPushCallAfterFiveSecondsButNotTheAccountRequest)
{
    server.on(kPost, api("/push/devices"), HttpFixture::Reply::hanging());
    const qint64 started = time.nowMs();
    auto push = repository->registerPushDevice(QStringLiteral("tok"), QStringLiteral("1.0"), 1);
    // The virtual clock moves while the call is pending, so the timeout comes without a real
    // five-second wait. The next check measures virtual time: at least 5000 ms must have passed,
    // so the call was not given up early.
    EXPECT_EQ(failureKind(runAdvancing(std::move(push), time, 500ms)), RemoteExceptionKind::timeout);
    EXPECT_GE(time.nowMs() - started, 5000);

    // Virtual seconds pass while the account reply is on its way: far more
    // than five, far less than the client's ninety.
    server.on(kGet, api("/account/own"), jsonReply(R"({"_id": 1})").after(50ms));
    auto account = repository->fetchUser();
    const auto result = runAdvancing(std::move(account), time, 1s, 80);
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    EXPECT_EQ(result->id, 1);
}

// ---- Personal information and quota -------------------------------------------

TEST_F(UserRemoteDataSourceTest, PersonalInfoReadsItsLenientNumbers)
{
    // This reply is read leniently: country_id takes text with spaces around the digits, latitude
    // takes text, and longitude takes a whole number as 13.0. The quota is stricter, as the
    // UsedBytesAsText case below shows.
    server.on(kGet, api("/user/info"), jsonReply(R"({"_status": "OK", "ip": "203.0.113.7", "country_code": "DE",
        "country_id": " 42 ", "latitude": "52.52", "longitude": 13})"));
    const auto info = runSync(repository->fetchPersonalInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->countryId, 42);
    EXPECT_EQ(info->latitude, 52.52);
    EXPECT_EQ(info->longitude, 13.0);
    EXPECT_EQ(info->countryCode, QStringLiteral("DE"));
}

struct BadReplyCase {
    const char *name;
    const char *path;
    const char *body;
};

void PrintTo(const BadReplyCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnreadableReplyTest : public UserRemoteDataSourceTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(UnreadableReplyTest, FailsAsInvalidResponse)
{
    const BadReplyCase &c = GetParam();
    server.on(kGet, api(c.path), jsonReply(c.body));
    const QString path = QString::fromUtf8(c.path);
    // Starts as a kind the final check rejects, so a case whose path matches no branch fails
    // instead of passing untested. A new path therefore needs a branch of its own, and the ticket
    // number in "/support/31" must agree with the one passed there.
    RemoteExceptionKind kind = RemoteExceptionKind::unknown;
    if (path == QLatin1String("/user/info"))
        kind = failureKind(runSync(repository->fetchPersonalInfo()));
    else if (path == QLatin1String("/subscription/clients"))
        kind = failureKind(runSync(repository->fetchTrafficQuota()));
    else if (path == QLatin1String("/user/sessions"))
        kind = failureKind(runSync(repository->fetchDeviceSessions()));
    else if (path == QLatin1String("/support/31"))
        kind = failureKind(runSync(repository->fetchTicketDetail(31)));
    else if (path == QLatin1String("/support_message"))
        kind = failureKind(runSync(repository->fetchTicketMessages(Json::object())));
    else if (path == QLatin1String("/user/connection_history"))
        kind = failureKind(runSync(repository->fetchConnectionHistory(ConnectionHistoryQueryModel{})));
    else if (path == QLatin1String("/account/own"))
        kind = failureKind(runSync(repository->fetchUser()));
    EXPECT_EQ(kind, RemoteExceptionKind::invalidResponse);
}

// Two sorts of unreadable reply: a body of another form than the object expected, and a field of
// another type inside it. Text that looks like a number is not converted, and one such entry fails
// the whole list. SessionsAsBareList holds a readable entry and still fails, because it is not
// under _items.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnreadableReplyTest,
    ::testing::Values(BadReplyCase{"CityAsNumber", "/user/info", R"({"city": 12})"},
                      BadReplyCase{"InfoAsList", "/user/info", "[]"},
                      BadReplyCase{"QuotaAsList", "/subscription/clients", "[]"},
                      BadReplyCase{"UsedBytesAsText", "/subscription/clients", R"({"quota":{"used_bytes":"1"}})"},
                      BadReplyCase{"SessionIdAsText", "/user/sessions", R"({"_items":[{"_id":"12"}]})"},
                      BadReplyCase{"SessionsAsBareList", "/user/sessions", R"([{"_id":12}])"},
                      BadReplyCase{"TicketAsList", "/support/31", R"([{"_id":31}])"},
                      BadReplyCase{"MessageUserIdAsText", "/support_message", R"({"_items":[{"user_id":"7"}]})"},
                      BadReplyCase{"DurationAsText", "/user/connection_history",
                                   R"({"_items":[{"duration_seconds":"12"}]})"},
                      BadReplyCase{"AccountIdAsText", "/account/own", R"({"_id":"17"})"},
                      BadReplyCase{"AccountAsNothing", "/account/own", "null"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserRemoteDataSourceTest, QuotaWithoutAQuotaObjectIsTheEmptyQuota)
{
    // A quota that is not an object is treated as absent and gives the default model. Once it is
    // an object its fields are checked: used_bytes as text fails the call in the cases above.
    server.on(kGet, api("/subscription/clients"), jsonReply(R"({"quota": "unlimited"})"));
    const auto quota = runSync(repository->fetchTrafficQuota());
    ASSERT_TRUE(quota);
    EXPECT_EQ(*quota, TrafficQuotaModel{});
}

// ---- History -----------------------------------------------------------------------

TEST_F(UserRemoteDataSourceTest, HistoryQueryHasOnlyTheDatesItWasGiven)
{
    server.on(kGet, api("/user/connection_history"), jsonReply(R"({"_items": [
        {"status": "failed", "server_country": "de", "date": "2024-03-07T10:00:00Z"},
        {"is_active": true}
    ], "_meta": {"page": 1, "max_results": 25, "total": 2}})"));
    ConnectionHistoryQueryModel query;
    query.page = 1;
    // The 50 asked for goes out as max_results=25, so the query does not simply repeat the model's
    // number.
    query.maxResults = 50;
    // The time of day is dropped: date_from carries the day alone, and no key goes out for a date
    // that was not set.
    query.dateFrom = QDateTime(QDate(2024, 3, 7), QTime(0, 0));
    const auto page = runSync(repository->fetchConnectionHistory(query));
    ASSERT_TRUE(page) << page.error().toString().toStdString();
    EXPECT_EQ(onlyRequest().query, QStringLiteral("page=1&max_results=25&date_from=2024-03-07"));
    EXPECT_EQ(page->total, 2);
    ASSERT_EQ(page->items.size(), 2);
    // The status "failed" becomes problem, and the country code "de" is raised to DE. The second
    // entry has no status text, and is_active alone makes it active.
    EXPECT_EQ(page->items.at(0).status, ConnectionHistoryStatus::problem);
    EXPECT_EQ(page->items.at(0).countryCode, QStringLiteral("DE"));
    EXPECT_EQ(page->items.at(1).status, ConnectionHistoryStatus::active);
}

// ---- Sessions ----------------------------------------------------------------------

TEST_F(UserRemoteDataSourceTest, SessionsComeInReplyOrderWithoutPaging)
{
    // The id 12.0 is a number without a fraction and reads as 12, whereas the text "12" is
    // rejected above. The total of 99 in _meta has no effect on the two sessions returned.
    server.on(kGet, api("/user/sessions"), jsonReply(R"({"_items": [{"_id": 12.0, "is_current": true},
        {"_id": 3, "device_type": "Phone", "platform": "iOS"}], "_meta": {"total": 99}})"));
    const auto sessions = runSync(repository->fetchDeviceSessions());
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 2);
    EXPECT_EQ(sessions->at(0).id, 12);
    EXPECT_TRUE(sessions->at(0).isCurrent);
    EXPECT_EQ(sessions->at(1).title(), QStringLiteral("Phone iOS"));

    // Registering the route again replaces its reply. An empty list is a success with no sessions,
    // not a failure.
    server.on(kGet, api("/user/sessions"), jsonReply(R"({"_items": []})"));
    const auto none = runSync(repository->fetchDeviceSessions());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

struct SessionDeleteCase {
    const char *name;
    HttpFixture::Reply reply;
    std::optional<bool> value; // none: invalidResponse
};

void PrintTo(const SessionDeleteCase &c, std::ostream *out)
{
    *out << c.name;
}

class SessionDeleteTest : public UserRemoteDataSourceTest, public ::testing::WithParamInterface<SessionDeleteCase> {};

TEST_P(SessionDeleteTest, ObjectIsTrueAndABooleanIsItself)
{
    server.on(kDelete, api("/user/sessions/57"), GetParam().reply);
    const auto deleted = runSync(repository->deleteDeviceSession(57));
    const auto request = onlyRequest();
    EXPECT_TRUE(request.body.isEmpty());
    // Asks whether the case has an expected value, not whether that value is true: the False case
    // enters this branch and compares false with false.
    if (GetParam().value) {
        ASSERT_TRUE(deleted) << deleted.error().toString().toStdString();
        EXPECT_EQ(*deleted, *GetParam().value);
    } else {
        EXPECT_EQ(failureKind(deleted), RemoteExceptionKind::invalidResponse);
    }
}

// Both objects give true, with or without a status, and a bare boolean is passed on. A list, a
// text and an empty 204 are failures, so unlike the push device removal this call needs a readable
// body.
INSTANTIATE_TEST_SUITE_P(Replies, SessionDeleteTest,
                         ::testing::Values(SessionDeleteCase{"EmptyObject", jsonReply("{}"), true},
                                           SessionDeleteCase{"Object", jsonReply(R"({"_status":"OK"})"), true},
                                           SessionDeleteCase{"True", jsonReply("true"), true},
                                           SessionDeleteCase{"False", jsonReply("false"), false},
                                           SessionDeleteCase{"List", jsonReply("[]"), std::nullopt},
                                           SessionDeleteCase{"Text", jsonReply(R"("done")"), std::nullopt},
                                           SessionDeleteCase{"NoBody", HttpFixture::Reply::text(204, {}),
                                                             std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserRemoteDataSourceTest, EndingTheOtherSessionsIgnoresTheReply)
{
    // The body is plain text and not JSON, so parsing it would fail the call. The path has no
    // session number, which sets this call apart from the removal of a single session.
    server.on(kDelete, api("/user/sessions"), HttpFixture::Reply::text(200, "ok"));
    const auto ended = runSync(repository->deleteOtherDeviceSessions());
    ASSERT_TRUE(ended);
    EXPECT_TRUE(*ended);
}

// ---- Referrals and support ------------------------------------------------------

TEST_F(UserRemoteDataSourceTest, InviteeQueryGoesOutInOrderAndNumbersAreRead)
{
    // paid_amount arrives as the integer 5 and is read as 5.0. The reply has neither a
    // paid-invoice flag nor _meta, so those read as false and a total of 0.
    server.on(kGet, api("/lookup/invite"), jsonReply(R"({"_items": [{"_id": 1, "paid_amount": 5}]})"));
    Json query = Json::object();
    query["page"] = 1;
    query["max_results"] = 25;
    query["sort"] = "-_created";
    const auto page = runSync(repository->fetchInviteUserList(query));
    ASSERT_TRUE(page);
    EXPECT_EQ(onlyRequest().query, QStringLiteral("page=1&max_results=25&sort=-_created"));
    EXPECT_EQ(page->items.first().paidAmount, 5.0);
    EXPECT_FALSE(page->items.first().hasPaidInvoice);
    EXPECT_EQ(page->total, 0);
}

class CouponReplyTest : public UserRemoteDataSourceTest, public ::testing::WithParamInterface<HttpFixture::Reply> {};

TEST_P(CouponReplyTest, AnySuccessfulReplyCreatesTheCoupon)
{
    server.on(kPost, api("/promo"), GetParam());
    Json body = Json::object();
    body["code"] = "AB12CD3";
    body["user_id"] = 42;
    body["active"] = true;
    body["usage_count"] = 0;
    const auto created = runSync(repository->setCoupon(body));
    ASSERT_TRUE(created) << created.error().toString().toStdString();
    EXPECT_TRUE(*created);
    // Compared byte for byte: the number, the boolean and the zero must go out as JSON values,
    // neither quoted nor left out.
    EXPECT_EQ(onlyRequest().body, QByteArray(R"({"code":"AB12CD3","user_id":42,"active":true,"usage_count":0})"));
}

// The list and the empty 204 show that success does not depend on the reply's form; the session
// removal above rejects the same two.
INSTANTIATE_TEST_SUITE_P(Replies, CouponReplyTest,
                         ::testing::Values(jsonReply(R"({"_id":5,"_status":"OK"})", 201), jsonReply("{}"),
                                           jsonReply("[]"), HttpFixture::Reply::text(204, {})));

TEST_F(UserRemoteDataSourceTest, BodyThatIsNotAMapFailsWithoutARequest)
{
    // A list has no field names to send. No route is registered, and the empty request list proves
    // that the failure comes before the network.
    const auto created = runSync(repository->setCoupon(Json::array({"code"})));
    EXPECT_FALSE(created);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UserRemoteDataSourceTest, TicketSearchKeepsTheBareWhereAndEncodesReservedCharacters)
{
    server.on(kGet, api("/support"), jsonReply(R"({"_items": [{"_id": 31, "priority": 2.0}]})"));
    Json query = Json::object();
    query["sort"] = "-last_message_date";
    // A null goes out as the bare key, without an equals sign, and keeps its place between sort
    // and page.
    query["where"] = nullptr;
    query["page"] = 1;
    query["max_results"] = 500;
    const auto all = runSync(repository->fetchTickets(query));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->items.first().priority, 2);

    // The j delimiters are needed because the text holds a closing parenthesis followed by a
    // quote, which would end a plain raw string early. The backslashes belong to the JSON text
    // itself.
    query["where"] = R"j({"name":"ilike(\"%c++ & \\\"q\\\"%\")"})j";
    ASSERT_TRUE(runSync(repository->fetchTickets(query)));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).query, QStringLiteral("sort=-last_message_date&where&page=1&max_results=500"));
    // QUrlQuery leaves a plus sign as it is when decoding, so the comparison below would accept an
    // unescaped one. Form decoding reads a plus as a space, so neither a plus nor a space may go
    // out as "+".
    EXPECT_FALSE(requests.at(1).query.contains(QLatin1Char('+')));
    const QUrlQuery sent(requests.at(1).query);
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("where"), QUrl::FullyDecoded),
              QStringLiteral(R"j({"name":"ilike(\"%c++ & \\\"q\\\"%\")"})j"));
}

TEST_F(UserRemoteDataSourceTest, MessagesOfATicketAndOneTicketByItsPath)
{
    server.on(kGet, api("/support_message"), jsonReply(R"({"_items": [{"_id": 1, "text": "hi", "user_id": 0}]})"));
    server.on(kGet, api("/support/31"), jsonReply(R"({"_id": 31, "name": "VPN"})"));
    Json query = Json::object();
    query["sort"] = "-_updated";
    query["where"] = jsonText(Json{{"ticket_id", 31}}).toStdString();
    query["page"] = 1;
    query["max_results"] = 500;
    const auto messages = runSync(repository->fetchTicketMessages(query));
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->items.first().text, QStringLiteral("hi"));
    const auto ticket = runSync(repository->fetchTicketDetail(31));
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->name, QStringLiteral("VPN"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    const QString where = QUrlQuery(requests.at(0).query).queryItemValue(QStringLiteral("where"), QUrl::FullyDecoded);
    // Compared as parsed JSON, so spacing in the filter text does not matter here, unlike in the
    // byte-for-byte checks of bodies.
    EXPECT_EQ(Json::parse(where.toStdString()), (Json{{"ticket_id", 31}}));
    EXPECT_EQ(requests.at(1).path, api("/support/31"));
}

// failure and logged are independent: IdAsText is sent and logged, while Refused is a failure and
// not logged.
struct SendCase {
    const char *name;
    HttpFixture::Reply reply;
    std::optional<RemoteExceptionKind> failure; // nothing: sent
    bool logged;                                // a reply that could not be read
};

void PrintTo(const SendCase &c, std::ostream *out)
{
    *out << c.name;
}

class SendMessageTest : public UserRemoteDataSourceTest, public ::testing::WithParamInterface<SendCase> {};

// A 2xx reply means the backend stored the message: a reply of an unexpected
// form is logged, never a failure that makes the user send it twice.
TEST_P(SendMessageTest, AnyTwoHundredReplyIsSent)
{
    // Logging is switched on for this test and the shared buffer emptied before the call, since
    // the count further down must cover this call alone.
    Log::setEnabled(true);
    LogBuffer::instance().clear();
    server.on(kPost, api("/support_message"), GetParam().reply);
    Json body = Json::object();
    body["text"] = "Still broken";
    body["ticket_id"] = 31;
    const auto sent = runSync(repository->createMessageTicket(body));
    EXPECT_EQ(onlyRequest().body, QByteArray(R"({"text":"Still broken","ticket_id":31})"));
    if (!GetParam().failure) {
        ASSERT_TRUE(sent) << sent.error().toString().toStdString();
        EXPECT_TRUE(*sent);
    } else {
        EXPECT_EQ(failureKind(sent), *GetParam().failure);
    }
    // The count is exact: one entry under UserApiService for a reply that could not be read, and
    // none in the other cases, the refused one included.
    EXPECT_EQ(LogBuffer::instance().snapshot(QStringLiteral("UserApiService")).size(), GetParam().logged ? 1 : 0);
    Log::setEnabled(false);
    LogBuffer::instance().clear();
}

// An entry is logged for an object whose known field has another type: _id as text or _status as a
// number. Extra keys, a list, plain text and no body pass without one. The 400 lies outside the
// 2xx range and is the one case that fails.
INSTANTIATE_TEST_SUITE_P(
    Replies, SendMessageTest,
    ::testing::Values(SendCase{"Submitted", jsonReply(R"({"_id":7,"_status":"OK"})", 201), std::nullopt, false},
                      SendCase{"IdAsText", jsonReply(R"({"_id":"7","_status":"OK"})", 201), std::nullopt, true},
                      SendCase{"StatusAsNumber", jsonReply(R"({"_id":7,"_status":1})", 201), std::nullopt, true},
                      SendCase{"ExtraKeys", jsonReply(R"({"_id":7,"_links":{"self":"x"}})", 201), std::nullopt, false},
                      SendCase{"List", jsonReply("[7]", 201), std::nullopt, false},
                      SendCase{"Text", HttpFixture::Reply::text(200, "stored"), std::nullopt, false},
                      SendCase{"NoBody", HttpFixture::Reply::text(204, {}), std::nullopt, false},
                      SendCase{"Refused", jsonReply(R"({"_status":"ERR","_error":{"code":400,"message":"x"}})", 400),
                               RemoteExceptionKind::serverDefined, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserRemoteDataSourceTest, NewTicketIgnoresWhateverTheReplyHolds)
{
    // An id given as text makes an account or a session unreadable in the cases above, yet
    // creating a ticket succeeds with it.
    server.on(kPost, api("/support"), jsonReply(R"({"_id":"not a number"})", 201));
    Json body = Json::object();
    body["name"] = "Slow";
    body["text"] = "Very slow";
    body["priority"] = 2;
    body["department"] = 1;
    const auto created = runSync(repository->createTicket(body));
    ASSERT_TRUE(created) << created.error().toString().toStdString();
    EXPECT_EQ(onlyRequest().body, QByteArray(R"({"name":"Slow","text":"Very slow","priority":2,"department":1})"));
}

} // namespace
} // namespace orlix
