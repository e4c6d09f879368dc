// The REST client end to end against the loopback fixture: how each failure
// reaches the caller, what goes to the error tracker, what goes on the wire,
// and the time-outs of each backend client on virtual time.
#include "backend_harness.h"

#include "data/client/envelopes/success_response_mappers.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/state_error.h"
#include "support/http/tls_fixture.h"

#include <QDeadlineTimer>
#include <QTcpServer>

#include <functional>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::api;
using test::BackendHarness;
using test::kGet;
using test::kPost;
using test::runSync;
using Reply = test::HttpFixture::Reply;

// The shape in which the client keeps a general message. An empty text gives {"message": ""},
// which is what failures without any message are compared with.
Json messageOf(const char *text)
{
    return Json{{"message", text}};
}

// A port on this machine that nothing listens on.
quint16 closedPort()
{
    // Listening on port 0 lets the system pick a free port; closing the probe gives it back, so a
    // later connection finds no listener. If the probe cannot listen, the answer is port 1.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The type of the transport error a RemoteException was mapped from.
std::optional<HttpErrorType> transportTypeOf(const RemoteException &thrown)
{
    // An exception_ptr can be examined just by rethrowing it. A missing root, an empty pointer and
    // an exception of another type all give nothing, so a comparison with a wanted type then
    // fails.
    if (!thrown.rootException() || !thrown.rootException()->exception)
        return std::nullopt;
    try {
        std::rethrow_exception(thrown.rootException()->exception);
    } catch (const HttpRequestError &e) {
        return e.type();
    } catch (...) {
        return std::nullopt;
    }
}

// Hands every request a cancel token the test holds.
class CancelEverything final : public Interceptor {
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override
    {
        // The copy shares its state with `token`: cancelling that one from the test also cancels a
        // request already on its way.
        options.cancelToken = token;
        co_return RequestStep::next(std::move(options));
    }
    CancelToken token;
};

class RestApiClientTest : public BackendHarness {
protected:
    // Settings for a client built directly, without the backend dependencies. They use the
    // counting `timers`, so afterRequests() can wait for such a client too.
    RestApiClientSettings settings(QString base)
    {
        RestApiClientSettings s;
        s.baseUrl = std::move(base);
        s.network = &network;
        s.scheduler = &timers;
        s.flavor = Flavor::production;
        return s;
    }

    // A failure without a usable reply has no HTTP code but still carries a server error, with
    // code 0 and an empty message, so callers can read messages in one way for all failures.
    static void expectNoReply(const RemoteException &thrown)
    {
        EXPECT_FALSE(thrown.httpErrorCode());
        ASSERT_TRUE(thrown.serverError());
        EXPECT_EQ(*thrown.serverError(), ServerError(0, messageOf("")));
    }
};

// ---- Replies with an error status ------------------------------------------

struct ErrorReply {
    // The status in `reply` serves twice: the fixture sends it, and the test expects it in the
    // exception and in the server error.
    const char *name;
    Reply reply;
    RemoteExceptionKind kind;
    Json messages;
    const char *report; // nullptr: not reported
};

void PrintTo(const ErrorReply &c, std::ostream *out)
{
    *out << c.name;
}

class ErrorReplies : public RestApiClientTest, public testing::WithParamInterface<ErrorReply> {};

TEST_P(ErrorReplies, ReachTheCallerWithTheirKindAndAreReportedOnlyWhenSerious)
{
    const ErrorReply &c = GetParam();
    server.on(kGet, api("/system/status"), c.reply);
    auto client = make<MainAppServerApiClient>();

    const RemoteException thrown = failureOf(client->requestJson(RestMethod::get, QStringLiteral("/system/status")));

    // Comparing names makes a failure print the kinds as words.
    EXPECT_EQ(remoteExceptionKindName(thrown.kind()), remoteExceptionKindName(c.kind));
    EXPECT_EQ(thrown.httpErrorCode(), c.reply.status);
    ASSERT_TRUE(thrown.serverError());
    EXPECT_EQ(thrown.serverError()->generalServerStatusCode, c.reply.status);
    EXPECT_EQ(thrown.generalMessages().dump(), c.messages.dump());
    // One request means that the client neither tried again nor followed a redirect.
    EXPECT_EQ(server.count(kGet, api("/system/status")), 1);
    if (!c.report) {
        // The streamed text is evaluated just when the expectation fails, so front() is not called
        // on an empty vector.
        EXPECT_TRUE(reports.empty()) << reports.front().error.text.toStdString();
        return;
    }
    // Asserted, not just expected, because the lines below index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error.text, QString::fromUtf8(c.report));
    EXPECT_EQ(reports[0].reason, QStringLiteral("[RestApiClient] API request failed"));
    // A state error of its own, not the transport error with the request in it.
    EXPECT_THROW(std::rethrow_exception(reports[0].error.exception), StateError);
}

// Sets nothing but the status, so the reply has no body and names no content type.
Reply bare(int status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

// In these rows the 5xx statuses and the redirects are reported and the 4xx ones are not. Messages
// join in the order of the document, with nulls left out: "Broken" with the issues z "Zed", a null
// and b "Bee" gives "Broken, Zed, Bee". A message made of a field and a name becomes the two with
// a space between, as in "email error.invalid". Text that is not JSON is kept under "error" and
// counts as serverDefined.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ErrorReplies,
    testing::Values(
        // An empty error reply has no body, whatever its content type says.
        ErrorReply{"EmptyJson503", Reply::json(503, ""), RemoteExceptionKind::serverUndefined, messageOf(""),
                   "API GET /system/status failed (serverUndefined, status: 503)"},
        ErrorReply{"EmptyText503", Reply::text(503, ""), RemoteExceptionKind::serverUndefined, messageOf(""),
                   "API GET /system/status failed (serverUndefined, status: 503)"},
        ErrorReply{"NoContentType503", bare(503), RemoteExceptionKind::serverUndefined, messageOf(""),
                   "API GET /system/status failed (serverUndefined, status: 503)"},
        ErrorReply{"ErrorAndIssues500",
                   Reply::json(500, R"({"_error":{"code":"E1","message":"Broken"},)"
                                    R"("_issues":{"z":"Zed","a":null,"b":"Bee"}})"),
                   RemoteExceptionKind::serverDefined, messageOf("Broken, Zed, Bee"),
                   "API GET /system/status failed (serverDefined, status: 500)"},
        ErrorReply{"FieldAndName422",
                   Reply::json(422, R"({"_error":{"message":{"field":"email","name":"error.invalid"}}})"),
                   RemoteExceptionKind::serverDefined, messageOf("email error.invalid"), nullptr},
        ErrorReply{"JsonMessage404", Reply::json(404, R"({"_error":{"message":"Not here"}})"),
                   RemoteExceptionKind::serverDefined, messageOf("Not here"), nullptr},
        ErrorReply{"Empty404", Reply::json(404, ""), RemoteExceptionKind::serverUndefined, messageOf(""), nullptr},
        ErrorReply{"PlainText400", Reply::text(400, "Bad request"), RemoteExceptionKind::serverDefined,
                   Json{{"error", "Bad request"}}, nullptr},
        // A broken JSON error body still says more as text than nothing.
        ErrorReply{"UnparsableJson502", Reply::json(502, "{oops"), RemoteExceptionKind::serverDefined,
                   Json{{"error", "{oops"}}, "API GET /system/status failed (serverDefined, status: 502)"},
        // Redirects are not followed: the redirect itself is the failure, a
        // reply the call cannot use (never a connection or certificate fault),
        // with or without a body.
        ErrorReply{"Redirect302", bare(302).withHeader("Location", "/api/elsewhere"),
                   RemoteExceptionKind::invalidResponse, messageOf(""),
                   "API GET /system/status failed (invalidResponse, status: 302)"},
        ErrorReply{"Redirect301WithBody",
                   Reply::json(301, R"({"_error":{"message":"Moved"}})").withHeader("Location", "https://x.invalid/"),
                   RemoteExceptionKind::invalidResponse, messageOf("Moved"),
                   "API GET /system/status failed (invalidResponse, status: 301)"},
        ErrorReply{"Redirect307", bare(307).withHeader("Location", "/api/elsewhere"),
                   RemoteExceptionKind::invalidResponse, messageOf(""),
                   "API GET /system/status failed (invalidResponse, status: 307)"},
        ErrorReply{"Redirect308", bare(308).withHeader("Location", "/api/elsewhere"),
                   RemoteExceptionKind::invalidResponse, messageOf(""),
                   "API GET /system/status failed (invalidResponse, status: 308)"}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers both ways to a report: an error status, and a 200 whose body the mapper cannot read. The
// flag has to silence each of them without changing the kind that the caller gets.
TEST_F(RestApiClientTest, ReportsNothingWhenTheCallerSaysSo)
{
    server.on(kGet, api("/system/status"), Reply::json(503, ""));
    server.on(kGet, api("/bad"), Reply::json(200, R"({"count":"seven"})"));
    auto client = make<MainAppServerApiClient>();
    RestRequest quiet;
    quiet.reportErrorsToTracker = false;

    EXPECT_EQ(failureOf(client->requestJson(RestMethod::get, QStringLiteral("/system/status"), quiet)).kind(),
              RemoteExceptionKind::serverUndefined);
    // This decoder throws whatever it is given, so the content of the reply does not decide the
    // outcome.
    const auto decode = [](const ResponseBody &body) {
        return JsonObjectResponseMapper::map<int>(body, [](const Json &) -> int { throw TypeError("count"); });
    };
    EXPECT_EQ(failureOf(client->request<int>(RestMethod::get, QStringLiteral("/bad"), decode, quiet)).kind(),
              RemoteExceptionKind::invalidResponse);
    EXPECT_TRUE(reports.empty());
}

TEST_F(RestApiClientTest, UnreadableReplyIsInvalidResponseReportedWithTheTypeErrorItself)
{
    server.on(kGet, api("/plans"), Reply::json(200, R"({"count":"seven"})"));
    auto client = make<UserAppServerApiClient>();
    // "seven" is a string, so the integer check throws a TypeError, and its text names the field
    // and the type that was found.
    const Decoder<int> readCount = [](const Json &object) {
        const Json &count = object.at("count");
        if (!count.is_number_integer())
            throw TypeError(
                QStringLiteral("\"count\": expected a number, got %1").arg(QString::fromUtf8(count.type_name())));
        return count.get<int>();
    };

    // The inner lambda holds readCount by reference. That works because failureOf() runs the call
    // to its end within this statement, while readCount still exists.
    const RemoteException thrown =
        failureOf(client->request<int>(RestMethod::get, QStringLiteral("/plans"), [&](const ResponseBody &body) {
            return JsonObjectResponseMapper::map<int>(body, readCount);
        }));

    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::invalidResponse);
    // A 200 did arrive, but an unreadable one counts as no reply: the exception has no HTTP code
    // and the server error is the empty one.
    expectNoReply(thrown);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error.text, QStringLiteral("\"count\": expected a number, got string"));
    // Rethrowing shows the type behind the report. Here it is the TypeError itself, whereas a
    // failed status is reported with a StateError.
    try {
        std::rethrow_exception(reports[0].error.exception);
    } catch (const TypeError &e) {
        EXPECT_STREQ(e.what(), "\"count\": expected a number, got string");
    } catch (...) {
        ADD_FAILURE() << "the report does not carry the type error";
    }
}

// The counterpart of the unreadable reply: an integer passes through mapper and decoder to the
// caller, and a success reports nothing.
TEST_F(RestApiClientTest, SuccessGoesThroughTheMapperWithTheDecoder)
{
    server.on(kGet, api("/plans"), Reply::json(200, R"({"count":7})"));
    auto client = make<UserAppServerApiClient>();
    const auto readCount = [](const ResponseBody &b) {
        return JsonObjectResponseMapper::map<int>(b, [](const Json &o) { return o.at("count").get<int>(); });
    };
    const int count = runSync(client->request<int>(RestMethod::get, QStringLiteral("/plans"), readCount));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(reports.empty());
}

// ---- Failures without a reply ----------------------------------------------

TEST_F(RestApiClientTest, ConnectionRefusedIsNetworkAndNotReported)
{
    // The client is built from settings and not by make(), because its base has to point at the
    // closed port instead of the fixture.
    auto client =
        std::make_shared<RestApiClient>(settings(QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort())));
    const RemoteException thrown = failureOf(client->requestJson(RestMethod::get, QStringLiteral("/system/status")));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::network);
    expectNoReply(thrown);
    EXPECT_TRUE(reports.empty());
}

TEST_F(RestApiClientTest, ConnectionDroppedWithoutReplyIsNetwork)
{
    // The fixture takes this request and ends the connection without an answer. That counts as the
    // same kind as a refused connection, and it is not reported either.
    server.on(kGet, api("/system/status"), Reply::dropped());
    auto client = make<VPNAppServerApiClient>();
    const RemoteException thrown = failureOf(client->requestJson(RestMethod::get, QStringLiteral("/system/status")));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::network);
    EXPECT_TRUE(reports.empty());
}

TEST_F(RestApiClientTest, UntrustedCertificateIsBadCertificateAndReported)
{
    test::TlsFixture tls;
    auto client = std::make_shared<RestApiClient>(settings(tls.baseUrl() + QStringLiteral("/api")));
    const RemoteException thrown = failureOf(client->requestJson(RestMethod::get, QStringLiteral("/system/status")));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::badCertificate);
    expectNoReply(thrown);
    ASSERT_EQ(reports.size(), 1u);
    // Without a reply the report shows -1 as the status, while the exception has no HTTP code at
    // all.
    EXPECT_EQ(reports[0].error.text, QStringLiteral("API GET /system/status failed (badCertificate, status: -1)"));
    // The handshake fails before any HTTP is written, so the server must not have seen the path or
    // the headers.
    EXPECT_TRUE(tls.requests().isEmpty()) << "the request went out over an untrusted connection";
}

TEST_F(RestApiClientTest, ReceiveTimeoutIsTimeoutWithAnEmptyMessageAndNotReported)
{
    server.on(kGet, api("/system/status"), Reply::hanging());
    auto client = make<VPNAppServerApiClient>();
    // The coroutine starts as soon as it is called, so the request is under way before anything
    // awaits it. That leaves the test free to move the clock before it collects the result.
    auto call = client->requestJson(RestMethod::get, QStringLiteral("/system/status"));
    // Waits for both timers, connect and receive, and then jumps over the whole 90 s limit of this
    // client in one step.
    afterRequests(1, 90s, 2);
    const RemoteException thrown = failureOf(std::move(call));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::timeout);
    expectNoReply(thrown);
    EXPECT_TRUE(reports.empty());
}

TEST_F(RestApiClientTest, CancelledRequestIsCancellationAndNotReported)
{
    server.on(kGet, api("/system/status"), Reply::hanging());
    auto canceller = std::make_shared<CancelEverything>();
    RestApiClientSettings s = settings(apiBase());
    s.interceptors = {canceller};
    auto client = std::make_shared<RestApiClient>(std::move(s));

    auto call = client->requestJson(RestMethod::get, QStringLiteral("/system/status"));
    // The request has to reach the server first; otherwise the cancel would test the case of a
    // token cancelled too early, which follows below.
    ASSERT_TRUE(server.waitForRequests(1));
    canceller->token.cancel();
    const RemoteException thrown = failureOf(std::move(call));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::cancellation);
    expectNoReply(thrown);
    EXPECT_TRUE(reports.empty());

    // A token cancelled before the request leaves: nothing goes out.
    EXPECT_EQ(failureOf(client->requestJson(RestMethod::get, QStringLiteral("/system/status"))).kind(),
              RemoteExceptionKind::cancellation);
    // Still the one request from the first call.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(RestApiClientTest, UnfinishedHandshakeIsAConnectTimeout)
{
    // Takes the connection and never answers the TLS handshake, so the
    // request never goes out.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    RestApiClientSettings s = settings(QStringLiteral("https://127.0.0.1:%1/api").arg(silent.serverPort()));
    // Just the connect time-out is set, as it is the limit under test.
    s.connectTimeout = 5s;
    auto client = std::make_shared<RestApiClient>(std::move(s));

    auto call = client->requestJson(RestMethod::get, QStringLiteral("/system/status"));
    // Blocks for up to 5 s of real time until the TCP connection is there, so what stays
    // unfinished is the handshake and not the connection.
    ASSERT_TRUE(silent.waitForNewConnection(5000));
    test::processEvents();
    time.advance(5s - 1ms);
    test::processEvents();
    // At 4,999 ms the call must still be waiting; the last millisecond below brings it to exactly
    // 5 s.
    EXPECT_FALSE(call.isReady());
    time.advance(1ms);
    const RemoteException thrown = failureOf(std::move(call));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::timeout);
    // A connect and a receive time-out both reach the caller as the kind timeout, so just the
    // transport error underneath tells which of the two ran out.
    EXPECT_EQ(transportTypeOf(thrown), HttpErrorType::connectionTimeout);
    EXPECT_TRUE(reports.empty());
}

// Fails every request step with an exception of no known category.
class Broken final : public Interceptor {
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions) override
    {
        throw std::logic_error("interceptor bug");
        // Not reached, but a co_return is what makes this function a coroutine. The exception is
        // therefore kept in the task and comes out where the client awaits it, not at the call
        // itself.
        co_return RequestStep::reject(HttpRequestError(HttpErrorType::unknown, RequestOptions()));
    }
};

TEST_F(RestApiClientTest, FailingInterceptorIsUnknownAndReported)
{
    RestApiClientSettings s = settings(apiBase());
    s.interceptors = {std::make_shared<Broken>()};
    auto client = std::make_shared<RestApiClient>(std::move(s));
    RestRequest args;
    // The report text is compared as a whole below, so it also proves that neither the name nor
    // the value of this parameter gets into it.
    args.queryParameters = {{QStringLiteral("access_token"), QStringLiteral("querytoken9876")}};
    const RemoteException thrown = failureOf(client->requestJson(RestMethod::get, QStringLiteral("/faq"), args));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::unknown);
    expectNoReply(thrown);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error.text, QStringLiteral("API GET /faq failed (unknown, status: -1)"));
    // The exception came from the request step, so nothing may have gone out.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The endpoint client is given a full address, so its report keeps the path of that address, /api
// included, and drops host and query. Clients with a base report the path as the caller gave it,
// for example /system/status without /api.
TEST_F(RestApiClientTest, ReportNamesThePathWithoutAddressOrQuery)
{
    server.on(kGet, api("/manifest.json"), Reply::json(503, ""));
    auto endpoint = make<EndpointServerApiClient>();
    failureOf(endpoint->requestJson(RestMethod::get, apiBase() + QStringLiteral("/manifest.json?sig=abc")));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error.text,
              QStringLiteral("API GET /api/manifest.json failed (serverUndefined, status: 503)"));
}

// ---- What goes on the wire -------------------------------------------------

struct Sent {
    RestMethod method;
    const char *methodName;
    // Whether the test passes a body to the call; bodySent says whether the fixture must then
    // receive one.
    bool giveBody;
    bool bodySent;
};

TEST_F(RestApiClientTest, BodyAndContentTypeGoOutOnlyWhereTheyBelong)
{
    // GET is the one method here that drops a body it was given. POST and DELETE are tried both
    // ways, as they may go out with or without one.
    const Sent cases[] = {
        {RestMethod::get, "GET", true, false},         {RestMethod::post, "POST", true, true},
        {RestMethod::post, "POST", false, false},      {RestMethod::put, "PUT", true, true},
        {RestMethod::patch, "PATCH", true, true},      {RestMethod::delete_, "DELETE", true, true},
        {RestMethod::delete_, "DELETE", false, false},
    };
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
        server.on(QString::fromLatin1(method), api("/push/devices"), Reply::json(200, "{}"));
    auto client = make<UserAppServerApiClient>();
    const Json body = Json::parse(R"({"token":"device-1","platform":"linux"})");

    for (const Sent &c : cases) {
        SCOPED_TRACE(std::string(c.methodName) + (c.giveBody ? " with a body" : " without a body"));
        RestRequest args;
        if (c.giveBody)
            args.body = body;
        runSync(client->requestJson(c.method, QStringLiteral("/push/devices"), args));
        // The calls run one after another, so the newest recorded request belongs to this row.
        const test::RecordedRequest sent = server.requests().constLast();
        EXPECT_EQ(sent.method, QString::fromLatin1(c.methodName));
        if (c.bodySent) {
            // Parsing with exceptions off turns a broken body into a discarded value, which fails
            // the comparison instead of ending the loop with an exception.
            EXPECT_EQ(Json::parse(sent.body.toStdString(), nullptr, false), body);
            EXPECT_EQ(sent.header("Content-Type"), "application/json");
        } else {
            EXPECT_TRUE(sent.body.isEmpty()) << sent.body.toStdString();
            // Without a body no content type may be sent either, as it would describe something
            // that is not there.
            EXPECT_FALSE(sent.hasHeader("Content-Type")) << sent.header("Content-Type").toStdString();
        }
    }
}

// A JSON body brings application/json with it just when the caller has set no content type; the
// caller's own value has to win, and unrelated headers must pass through unchanged.
TEST_F(RestApiClientTest, CallersHeadersAndContentTypeAreKept)
{
    server.on(QStringLiteral("PATCH"), api("/account"), Reply::json(200, "{}"));
    auto client = make<UserAppServerApiClient>();
    RestRequest args;
    args.body = Json{{"name", "N"}};
    args.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/merge-patch+json"));
    args.headers.set(QStringLiteral("X-Request-Id"), QStringLiteral("r-17"));
    runSync(client->requestJson(RestMethod::patch, QStringLiteral("/account"), args));
    const test::RecordedRequest sent = server.requests().constLast();
    EXPECT_EQ(sent.header("Content-Type"), "application/merge-patch+json");
    EXPECT_EQ(sent.header("X-Request-Id"), "r-17");
}

TEST_F(RestApiClientTest, AHeaderWithAControlCharacterIsNeverSent)
{
    server.on(kGet, api("/faq"), Reply::json(200, "{}"));
    auto client = make<MainAppServerApiClient>();
    // The first value would begin a second header line if it were written as it is. The others
    // check a lone line feed, a NUL, the control character U+0085 beyond ASCII, and a line break
    // in the name instead of the value.
    const std::pair<QString, QString> headers[] = {
        {QStringLiteral("X-Request-Id"), QStringLiteral("r\r\nX-Injected: 1")},
        {QStringLiteral("X-Request-Id"), QStringLiteral("r\n")},
        {QStringLiteral("X-Request-Id"), QString(QChar(0)) + QStringLiteral("r")},
        {QStringLiteral("X-Request-Id"), QStringLiteral("r\u0085")},
        {QStringLiteral("X-Injected: 1\r\nX-Request-Id"), QStringLiteral("r")},
    };
    for (const auto &[name, value] : headers) {
        SCOPED_TRACE(value.toStdString());
        RestRequest args;
        args.headers.set(name, value);
        const RemoteException thrown = failureOf(client->requestJson(RestMethod::get, QStringLiteral("/faq"), args));
        // A refused header is a failure on this side, so it has no status and is reported to the
        // caller as unknown.
        EXPECT_EQ(thrown.kind(), RemoteExceptionKind::unknown);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// The order of the parameters is kept. A plus sign becomes %2B because many servers read a bare
// one as a space, and a space becomes %20. Names are encoded like values: "k y" gives k%20y. A
// parameter without a value goes out as its name alone, with no equals sign. Other characters are
// encoded byte by byte in UTF-8, so the euro sign takes three escapes, %E2%82%AC.
TEST_F(RestApiClientTest, QueryValuesArrivePercentEncoded)
{
    server.on(kGet, api("/history"), Reply::json(200, "{}"));
    auto client = make<UserAppServerApiClient>();
    RestRequest args;
    args.queryParameters = {{QStringLiteral("plus"), QStringLiteral("a+b")},
                            {QStringLiteral("amp"), QStringLiteral("x&y=z")},
                            {QStringLiteral("space"), QStringLiteral("two words")},
                            {QStringLiteral("utf"), QStringLiteral("çé€")},
                            {QStringLiteral("flag"), std::nullopt},
                            {QStringLiteral("k y"), QStringLiteral("v")}};
    runSync(client->requestJson(RestMethod::get, QStringLiteral("/history"), args));

    const test::RecordedRequest sent = server.requests().constLast();
    EXPECT_EQ(sent.path, api("/history"));
    EXPECT_EQ(sent.query, QStringLiteral("plus=a%2Bb&amp=x%26y%3Dz&space=two%20words&utf=%C3%A7%C3%A9%E2%82%AC"
                                         "&flag&k%20y=v"));
    // Reads the values back on the server's side: after decoding they must equal what the caller
    // passed.
    EXPECT_EQ(sent.queryItem(QStringLiteral("plus")), QStringLiteral("a+b"));
    EXPECT_EQ(sent.queryItem(QStringLiteral("amp")), QStringLiteral("x&y=z"));
    EXPECT_EQ(sent.queryItem(QStringLiteral("utf")), QStringLiteral("çé€"));
}

TEST_F(RestApiClientTest, ACallsOwnReplyLimitHolds)
{
    // 64 bytes of JSON; the call allows 63, then 64.
    const QByteArray body = R"({"text":")" + QByteArray(53, 'x') + R"("})";
    // Nine bytes before the text, 53 of text and two after it make 64. The check guards the limits
    // below, which depend on that exact size.
    ASSERT_EQ(body.size(), 64);
    server.on(kGet, api("/config"), Reply::json(200, body));
    auto client = make<AppConfigServerApiClient>();
    RestRequest tight;
    // One byte less than the body, so it is refused; with 64 the same reply is accepted, which
    // makes the limit inclusive.
    tight.maxResponseBytes = 63;
    const RemoteException refused = failureOf(client->requestJson(RestMethod::get, QStringLiteral("/config"), tight));
    EXPECT_EQ(refused.kind(), RemoteExceptionKind::invalidResponse);
    RestRequest enough;
    enough.maxResponseBytes = 64;
    EXPECT_EQ(runSync(client->requestJson(RestMethod::get, QStringLiteral("/config"), enough)), Json::parse(body));
}

TEST_F(RestApiClientTest, PathsAreAppendedToTheBaseWithItsPath)
{
    server.on(kGet, api("/countries/de/servers"), Reply::json(200, "{}"));
    auto client = make<MainAppServerApiClient>();
    // By the usual rules for resolving a URL, a path that begins with a slash would replace the
    // base's own path and lose /api. The recorded path shows that the client appends instead.
    runSync(client->requestJson(RestMethod::get, QStringLiteral("/countries/de/servers")));
    EXPECT_EQ(server.count(kGet, api("/countries/de/servers")), 1);
}

// Unlike requestJson(), fetch() neither maps nor reports: a success gives the reply with its
// status and text, and an error status throws the HttpRequestError with the reply still inside.
TEST_F(RestApiClientTest, FetchHandsOverTheRawReplyAndTheRawError)
{
    server.on(kPost, api("/client-logs"), Reply::text(201, "stored"));
    server.on(kPost, api("/client-logs/big"), Reply::json(503, ""));
    auto client = make<AppConfigServerApiClient>();

    RequestOptions options = client->http().newRequest(kPost, QStringLiteral("/client-logs"));
    options.body = QByteArray("line 1\nline 2\n");
    options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
    const HttpResponse reply = runSync(client->fetch(options));
    EXPECT_EQ(reply.statusCode, 201);
    ASSERT_TRUE(reply.text());
    EXPECT_EQ(*reply.text(), QStringLiteral("stored"));
    EXPECT_EQ(server.requests().constLast().body, QByteArray("line 1\nline 2\n"));
    EXPECT_EQ(server.requests().constLast().header("Content-Type"), "text/plain");

    // The same options are sent again with their body and headers; just the path changes.
    options.path = QStringLiteral("/client-logs/big");
    try {
        runSync(client->fetch(options));
        ADD_FAILURE() << "a 503 succeeded";
    } catch (const HttpRequestError &e) {
        EXPECT_EQ(e.type(), HttpErrorType::badResponse);
        // The reply has to be present before its status is read below.
        ASSERT_TRUE(e.response());
        EXPECT_EQ(e.response()->statusCode, 503);
    }
    EXPECT_TRUE(reports.empty());
}

// ---- Time-outs on virtual time ---------------------------------------------

struct TimeoutCase {
    const char *name;
    std::function<std::shared_ptr<RestApiClient>(const BackendClientDependencies &)> make;
    // The limit expected for connecting as well as for receiving.
    std::chrono::milliseconds limit;
    // True for a client without a base of its own, which needs the full address in each call.
    bool absolute = false;
};

void PrintTo(const TimeoutCase &c, std::ostream *out)
{
    *out << c.name;
}

template <typename Client>
std::function<std::shared_ptr<RestApiClient>(const BackendClientDependencies &)> maker()
{
    return [](const BackendClientDependencies &deps) { return std::make_shared<Client>(deps); };
}

class ClientTimeouts : public BackendHarness, public testing::WithParamInterface<TimeoutCase> {};

// Pins the limit to the millisecond: with 5 s, the call is still waiting after 4,999 ms and gives
// up after one more. That is why the clock moves in two steps.
TEST_P(ClientTimeouts, SilentServerIsGivenUpOnAtTheLimitAndNotBefore)
{
    const TimeoutCase &c = GetParam();
    server.on(kGet, api("/slow"), Reply::hanging());
    const auto client = c.make(deps());
    const QString path = c.absolute ? apiBase() + QStringLiteral("/slow") : QStringLiteral("/slow");
    EXPECT_EQ(client->receiveTimeout(), c.limit);
    EXPECT_EQ(client->connectTimeout(), c.limit);

    auto call = client->requestJson(RestMethod::get, path);
    // Two timers have to exist before the clock moves: the connect timer, and the receive timer
    // that starts once the request is out.
    afterRequests(1, c.limit - 1ms, 2);
    // Lets a call that has timed out too early finish first; without this isReady() could still be
    // false and hide it.
    test::processEvents();
    EXPECT_FALSE(call.isReady()) << "gave up before " << c.limit.count() << " ms";
    time.advance(1ms);
    const RemoteException thrown = failureOf(std::move(call));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::timeout);
    // The request was out: waiting for the reply is what timed out.
    EXPECT_EQ(transportTypeOf(thrown), HttpErrorType::receiveTimeout);
    // A time-out must not lead to a second attempt.
    EXPECT_EQ(server.requests().size(), 1);
}

// The configuration and endpoint clients give up after 5 s, the other seven after 90 s.
INSTANTIATE_TEST_SUITE_P(Clients, ClientTimeouts,
                         testing::Values(TimeoutCase{"AppConfig", maker<AppConfigServerApiClient>(), 5s},
                                         TimeoutCase{"Endpoint", maker<EndpointServerApiClient>(), 5s, true},
                                         TimeoutCase{"Auth", maker<AuthAppServerApiClient>(), 90s},
                                         TimeoutCase{"User", maker<UserAppServerApiClient>(), 90s},
                                         TimeoutCase{"Main", maker<MainAppServerApiClient>(), 90s},
                                         TimeoutCase{"General", maker<GeneralAppServerApiClient>(), 90s},
                                         TimeoutCase{"Catalog", maker<CatalogAppServerApiClient>(), 90s},
                                         TimeoutCase{"Vpn", maker<VPNAppServerApiClient>(), 90s},
                                         TimeoutCase{"RefreshToken", maker<RefreshTokenAppServerApiClient>(), 90s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RestApiClientTest, PerCallReceiveTimeoutOverridesTheClients)
{
    server.on(kPost, api("/network/start"), Reply::hanging());
    auto client = make<VPNAppServerApiClient>();
    RestRequest args;
    // Far below the 90 s this client would wait by itself, so giving up at 3 s can come just from
    // the value of the call.
    args.receiveTimeout = 3s;
    auto call = client->requestJson(RestMethod::post, QStringLiteral("/network/start"), args);
    afterRequests(1, 3s - 1ms, 2);
    test::processEvents();
    EXPECT_FALSE(call.isReady());
    time.advance(1ms);
    const RemoteException thrown = failureOf(std::move(call));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::timeout);
    EXPECT_EQ(transportTypeOf(thrown), HttpErrorType::receiveTimeout);
}

// The receive time limits the silence between parts of a reply, not the reply as a whole. By the
// end 3 s and then another 5 s have passed since the request, more than the client's 5 s, and the
// call gives up just at the end of the second stretch.
TEST_F(RestApiClientTest, TheReceiveTimeRunsFromTheLastChunkOfTheReply)
{
    // Ten bytes of the hundred it announces, a while after the request, then
    // silence.
    server.on(kGet, api("/partial"), Reply::json(200, "{\"a\":12345").withHeader("Content-Length", "100").after(200ms));
    auto client = make<AppConfigServerApiClient>();
    auto call = client->requestJson(RestMethod::get, QStringLiteral("/partial"));
    afterRequests(1, 3s, 2); // out, and waiting for the reply: 3 of its 5 s pass
    QDeadlineTimer deadline(5s);
    // Virtual time must stand still until the last chunk has restarted the timer. Moved sooner,
    // the 3 s already spent and the next 4,999 ms would together exceed the 5 s of the timer
    // before it.
    while (time.restartedCount() < 2 && !deadline.hasExpired()) // the head, then the ten bytes
        test::processEvents();
    ASSERT_GE(time.restartedCount(), 2) << "the chunk of the reply never came";

    time.advance(5s - 1ms);
    test::processEvents();
    // About 8 s after the request the call must still be waiting, as just 4,999 ms of them came
    // after the last chunk.
    EXPECT_FALSE(call.isReady()) << "gave up counting from the request, not from the last chunk";
    time.advance(1ms);
    const RemoteException thrown = failureOf(std::move(call));
    EXPECT_EQ(transportTypeOf(thrown), HttpErrorType::receiveTimeout);
}

TEST_F(RestApiClientTest, EmptyUploadStillTimesOutWaitingForTheReply)
{
    server.on(kPost, api("/client-logs"), Reply::hanging());
    auto client = make<AppConfigServerApiClient>();
    RequestOptions options = client->http().newRequest(kPost, QStringLiteral("/client-logs"));
    // An empty body is still a body: the request goes out with a Content-Length of 0, as checked
    // at the end.
    options.body = QByteArray();
    // Shorter than the client's own 5 s, so it is the value in the options that ends the wait.
    options.receiveTimeout = 2s;
    auto call = client->fetch(options);
    // Fails if the second timer does not start, so it also proves that an upload of no bytes gets
    // its receive timer.
    afterRequests(1, 2s, 2);
    try {
        // This limit is real time, a bound for a call that does not finish; the virtual 2 s have
        // already passed.
        runSync(std::move(call), 5s);
        ADD_FAILURE() << "the upload succeeded";
    } catch (const HttpRequestError &e) {
        EXPECT_EQ(e.type(), HttpErrorType::receiveTimeout);
    }
    EXPECT_EQ(server.requests().constLast().header("Content-Length"), "0");
}

TEST_F(RestApiClientTest, FinishedRequestLeavesNoTimerBehind)
{
    // The delay keeps the request open for a while, so its timers have a chance to start before
    // the reply ends it.
    server.on(kGet, api("/system/status"), Reply::json(200, R"({"ok":true})").after(30ms));
    auto client = make<AppConfigServerApiClient>();
    EXPECT_EQ(runSync(client->requestJson(RestMethod::get, QStringLiteral("/system/status"))),
              Json::parse(R"({"ok":true})"));
    // `timers` passes each timer on to `time`, so this count covers the connect timer as well as
    // the receive timer. One left behind could fire later for a request that is already over.
    EXPECT_EQ(time.pendingTimers(), 0) << "a finished request left a timer behind";
}

} // namespace
} // namespace orlix
