/*
 * Checks how the interceptor rewrites outgoing requests and which failures it passes on, without
 * sending the requests themselves. The fixture builds a service with two candidate bases and
 * stores the second as the last one used, so the base in force differs from the production base
 * that requests carry by default. The tests call the interceptor's steps directly and read the
 * outcome variant: options after a request step, an error after an error step. The interceptor
 * shares the stack's developer configuration, so a developer base address set in a test holds for
 * the rest of that test.
 */
#include "data/dev/dev_config.h"
#include "data/endpoints/api_failover_interceptor.h"
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "support/endpoint_stack.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using orlix::ApiFailoverInterceptor;
using orlix::HttpErrorType;
using orlix::HttpRequestError;
using orlix::RequestOptions;
using orlix::test::EndpointStack;
using orlix::test::runSync;
using std::chrono::milliseconds;

const QString kProduction = QStringLiteral("https://prod.invalid/api");
const QString kCloud = QStringLiteral("https://cloud.invalid/api");

// The constructor body runs once the member initialisers are done, so stack is complete when
// kCloud is saved. Without that save the base in force would be production, and a rewritten
// request could not be told from an untouched one.
class ApiFailoverInterceptorTest : public ::testing::Test {
protected:
    ApiFailoverInterceptorTest() { orlix::test::runSync(stack.local->saveLastApiEndpoint(kCloud)); }

    RequestOptions request(const QString &method, const QString &path, const QString &base = kProduction) const
    {
        RequestOptions options;
        options.method = method;
        options.baseUrl = base;
        options.path = path;
        return options;
    }
    // std::get throws if the step holds something other than request options, so a step that ended
    // in an error, for example, fails the test instead of yielding default options.
    RequestOptions afterRequestStep(RequestOptions options)
    {
        auto step = runSync(interceptor->onRequest(std::move(options)));
        return std::get<RequestOptions>(step.outcome);
    }

    // No trusted keys are given: two built-in bases are enough for the failover to take part. The
    // interceptor is made from stack, so it has to be declared after it.
    EndpointStack stack{{}, orlix::ApiFailoverSettings{kProduction, kCloud}};
    std::shared_ptr<orlix::Interceptor> interceptor = stack.failover->makeInterceptor(stack.devConfig);
};

TEST_F(ApiFailoverInterceptorTest, PointsRelativeProductionRequestsAtTheBaseInForce)
{
    struct Case {
        const char *name;
        RequestOptions options;
        QString expectedBase;
    };
    RequestOptions retried = request(QStringLiteral("GET"), QStringLiteral("/account/own"));
    // The marker's value counts, not its presence: true keeps the request on production, while
    // false, set below, is treated like no marker.
    retried.extras.insert(QString::fromLatin1(ApiFailoverInterceptor::kRetriedMarker), true);
    RequestOptions markedFalse = request(QStringLiteral("GET"), QStringLiteral("/account/own"));
    markedFalse.extras.insert(QString::fromLatin1(ApiFailoverInterceptor::kRetriedMarker), false);
    // On the production base a path qualifies when it starts with a single slash: /account/own
    // moves to cloud, while //other.invalid/x, which names a host of its own, and account keep
    // their base. The last two rows carry no production base and come out with the base they had.
    const Case cases[] = {
        {"relative path", request(QStringLiteral("GET"), QStringLiteral("/account/own")), kCloud},
        {"marker false", markedFalse, kCloud},
        {"already repeated", retried, kProduction},
        {"protocol-relative path", request(QStringLiteral("GET"), QStringLiteral("//other.invalid/x")), kProduction},
        {"path without slash", request(QStringLiteral("GET"), QStringLiteral("account")), kProduction},
        {"absolute address", request(QStringLiteral("GET"), QStringLiteral("https://x.invalid/a"), QString()),
         QString()},
        {"another base", request(QStringLiteral("GET"), QStringLiteral("/a"), kCloud), kCloud},
    };
    for (const Case &c : cases)
        EXPECT_EQ(afterRequestStep(c.options).baseUrl, c.expectedBase) << c.name;

    // Comes after the loop because the address stays set in stack, and the rows expecting kCloud
    // need the failover to be active.
    runSync(stack.devConfig->setBaseUrl(QStringLiteral("https://dev.invalid/api")));
    EXPECT_EQ(afterRequestStep(request(QStringLiteral("GET"), QStringLiteral("/a"))).baseUrl, kProduction)
        << "a developer base address sets the failover aside";
}

TEST_F(ApiFailoverInterceptorTest, CapsTimeOutsReceiveOnlyForReads)
{
    struct Case {
        const char *method;
        std::optional<milliseconds> connect;
        std::optional<milliseconds> receive;
        milliseconds expectedConnect;
        std::optional<milliseconds> expectedReceive;
    };
    // Connect is capped at 10 s for every method listed, receive at 30 s for GET and HEAD. An
    // unset or zero limit becomes the cap, a shorter one such as 5 s stays, and 10'001 ms is cut
    // to 10'000. POST keeps its 90 s and DELETE stays without a receive limit: a client that gives
    // up waiting on a write cannot know whether it took effect.
    const Case cases[] = {
        {"GET", 90'000ms, 90'000ms, 10'000ms, 30'000ms},
        {"GET", std::nullopt, std::nullopt, 10'000ms, 30'000ms},
        {"GET", 0ms, 0ms, 10'000ms, 30'000ms},
        {"GET", 5'000ms, 5'000ms, 5'000ms, 5'000ms},
        {"GET", 10'000ms, 30'000ms, 10'000ms, 30'000ms},
        {"GET", 10'001ms, 30'001ms, 10'000ms, 30'000ms},
        {"HEAD", 90'000ms, 90'000ms, 10'000ms, 30'000ms},
        {"POST", 90'000ms, 90'000ms, 10'000ms, 90'000ms},
        {"DELETE", std::nullopt, std::nullopt, 10'000ms, std::nullopt},
    };
    for (const Case &c : cases) {
        RequestOptions options = request(QString::fromLatin1(c.method), QStringLiteral("/x"));
        options.connectTimeout = c.connect;
        options.receiveTimeout = c.receive;
        const RequestOptions out = afterRequestStep(options);
        EXPECT_EQ(out.connectTimeout, c.expectedConnect) << c.method;
        EXPECT_EQ(out.receiveTimeout, c.expectedReceive) << c.method;
    }
    // Requests the failover leaves alone keep their time-outs too.
    RequestOptions other = request(QStringLiteral("GET"), QStringLiteral("/x"), QStringLiteral("https://o.invalid"));
    other.connectTimeout = 90'000ms;
    EXPECT_EQ(afterRequestStep(other).connectTimeout, 90'000ms);
}

TEST_F(ApiFailoverInterceptorTest, ErrorsItMustNotHandlePassUnchanged)
{
    orlix::HttpResponse answered;
    answered.statusCode = 502;
    RequestOptions retried = request(QStringLiteral("GET"), QStringLiteral("/a"), kCloud);
    retried.extras.insert(QString::fromLatin1(ApiFailoverInterceptor::kRetriedMarker), true);
    struct Case {
        const char *name;
        HttpRequestError error;
    };
    // Each row departs in one respect from a connectionError on a relative path under a candidate
    // base. The first four change the kind of failure, the next two the address, and the last
    // differs by its marker alone.
    const Case cases[] = {
        {"the server answered",
         HttpRequestError(HttpErrorType::badResponse, request(QStringLiteral("GET"), QStringLiteral("/a"), kCloud),
                          answered)},
        {"a certificate failure",
         HttpRequestError(HttpErrorType::badCertificate, request(QStringLiteral("GET"), QStringLiteral("/a"), kCloud))},
        {"cancelled",
         HttpRequestError(HttpErrorType::cancel, request(QStringLiteral("GET"), QStringLiteral("/a"), kCloud))},
        {"not a transport failure",
         HttpRequestError(HttpErrorType::unknown, request(QStringLiteral("GET"), QStringLiteral("/a"), kCloud))},
        {"base not a candidate",
         HttpRequestError(HttpErrorType::connectionError,
                          request(QStringLiteral("GET"), QStringLiteral("/a"), QStringLiteral("https://o.invalid")))},
        {"absolute address",
         HttpRequestError(HttpErrorType::connectionError,
                          request(QStringLiteral("GET"), QStringLiteral("https://o.invalid/a"), QString()))},
        {"already repeated", HttpRequestError(HttpErrorType::connectionError, retried)},
    };
    for (const Case &c : cases) {
        const auto step = runSync(interceptor->onError(c.error));
        // The pointer leads into step, so step must be a named variable. It is null when the
        // outcome is not an error, and the assertion then ends the test before it is used.
        const auto *passed = std::get_if<HttpRequestError>(&step.outcome);
        ASSERT_NE(passed, nullptr) << c.name;
        EXPECT_EQ(passed->type(), c.error.type()) << c.name;
    }
    // A search checks connectivity before it pings, so zero calls show that these errors were
    // turned away before that point.
    EXPECT_EQ(stack.connectivity->calls, 0) << "no search was even considered";

    // This error has a candidate base, a relative path and no marker, which leaves the developer
    // address as what keeps it from being handled. Set before the loop, the address could have
    // explained the rows' results by itself.
    runSync(stack.devConfig->setBaseUrl(QStringLiteral("https://dev.invalid/api")));
    const auto step = runSync(interceptor->onError(HttpRequestError(
        HttpErrorType::connectionError, request(QStringLiteral("GET"), QStringLiteral("/a"), kCloud))));
    EXPECT_TRUE(std::holds_alternative<HttpRequestError>(step.outcome));
    EXPECT_EQ(stack.connectivity->calls, 0);
}

} // namespace
