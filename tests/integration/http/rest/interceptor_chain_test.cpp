// The interceptor chain of each backend client, and the order in which the
// HTTP client runs the steps of a chain.
#include "backend_harness.h"

#include "data/client/rest/api_failover.h"
#include "data/dev/dev_config.h"
#include "data/middleware/access_token_interceptor.h"
#include "data/middleware/dev_base_url_interceptor.h"
#include "data/middleware/pretty_log_interceptor.h"
#include "data/middleware/update_token_interceptor.h"
#include "data/middleware/vpn_http_diagnostic_interceptor.h"

#include <QStringList>

#include <functional>
#include <set>

namespace orlix {
namespace {

using test::api;
using test::BackendHarness;
using test::kGet;
using test::runSync;
using Reply = test::HttpFixture::Reply;

// Overrides nothing; its type alone lets nameOf() tell that the failover's interceptor was
// installed.
class FakeFailoverInterceptor final : public Interceptor {};

// A failover with a fixed on/off answer that keeps the DevConfig passed to makeInterceptor().
// handedDevConfig stays null until that call, so null also shows that a client asked for no
// interceptor.
class FakeFailover final : public ApiFailover {
public:
    explicit FakeFailover(bool on) : on_(on) {}
    bool enabled() const override { return on_; }
    std::shared_ptr<Interceptor> makeInterceptor(std::shared_ptr<DevConfig> devConfig) override
    {
        handedDevConfig = std::move(devConfig);
        return std::make_shared<FakeFailoverInterceptor>();
    }
    std::shared_ptr<DevConfig> handedDevConfig;

private:
    bool on_;
};

// Turns an interceptor's dynamic type into the label used in the expected lists. A type without a
// label here becomes "?", which no expected list contains, so an unexpected interceptor fails the
// comparison instead of being skipped.
QString nameOf(const Interceptor &interceptor)
{
    if (dynamic_cast<const FakeFailoverInterceptor *>(&interceptor))
        return QStringLiteral("Failover");
    if (dynamic_cast<const DevBaseUrlInterceptor *>(&interceptor))
        return QStringLiteral("DevBaseUrl");
    if (dynamic_cast<const AccessTokenInterceptor *>(&interceptor))
        return QStringLiteral("AccessToken");
    if (dynamic_cast<const VpnHttpDiagnosticInterceptor *>(&interceptor))
        return QStringLiteral("VpnHttpDiagnostic");
    if (dynamic_cast<const UpdateTokenInterceptor *>(&interceptor))
        return QStringLiteral("UpdateToken");
    if (dynamic_cast<const PrettyLogInterceptor *>(&interceptor))
        return QStringLiteral("PrettyLog");
    return QStringLiteral("?");
}

// Keeps the order in which the client holds its interceptors, so comparing two lists checks the
// order as well as the presence of each.
QStringList chainOf(RestApiClient &client)
{
    QStringList names;
    for (const auto &interceptor : client.http().interceptors())
        names << nameOf(*interceptor);
    return names;
}

using Maker = std::function<std::shared_ptr<RestApiClient>(const BackendClientDependencies &)>;

// Hides the concrete client type behind one signature, so a single table can hold clients of
// different classes. The shared pointer converts to one of the common base on return.
template <typename Client>
Maker maker()
{
    return [](const BackendClientDependencies &deps) { return std::make_shared<Client>(deps); };
}

struct ClientChain {
    const char *name;
    Maker make;
    QStringList own; // the client's own interceptors, in order
    // When false, expected() leaves out the failover, the base override and the request log, so
    // the whole chain is just `own`.
    bool appConfiguration = true;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// place of its raw bytes.
void PrintTo(const ClientChain &c, std::ostream *out)
{
    *out << c.name;
}

// Must stay above kClients, which copies it: objects at namespace scope in one file are
// initialised in the order of their definitions, so a later kTokens would be copied before it was
// constructed.
const QStringList kTokens{QStringLiteral("AccessToken"), QStringLiteral("UpdateToken")};

const ClientChain kClients[] = {
    {"Auth", maker<AuthAppServerApiClient>(), kTokens},
    {"User", maker<UserAppServerApiClient>(), kTokens},
    {"Main", maker<MainAppServerApiClient>(), kTokens},
    {"General", maker<GeneralAppServerApiClient>(), kTokens},
    {"Catalog", maker<CatalogAppServerApiClient>(), kTokens},
    {"Vpn",
     maker<VPNAppServerApiClient>(),
     {QStringLiteral("AccessToken"), QStringLiteral("VpnHttpDiagnostic"), QStringLiteral("UpdateToken")}},
    {"AppConfig", maker<AppConfigServerApiClient>(), {QStringLiteral("AccessToken")}},
    {"RefreshToken", maker<RefreshTokenAppServerApiClient>(), {}},
    {"Endpoint", maker<EndpointServerApiClient>(), {}, false},
};

class ClientChains : public BackendHarness, public testing::WithParamInterface<ClientChain> {
protected:
    // The chain a client of this row should have.
    static QStringList expected(const ClientChain &c, bool failover, Flavor flavor)
    {
        // For Vpn in a develop build without failover this gives DevBaseUrl, AccessToken,
        // VpnHttpDiagnostic, UpdateToken, PrettyLog. For Endpoint it gives an empty list whatever
        // the flavor.
        QStringList names;
        if (c.appConfiguration && failover)
            names << QStringLiteral("Failover");
        if (c.appConfiguration)
            names << QStringLiteral("DevBaseUrl");
        names << c.own;
        if (c.appConfiguration && flavor == Flavor::develop)
            names << QStringLiteral("PrettyLog");
        return names;
    }
};

TEST_P(ClientChains, OwnInterceptorsBetweenTheBaseOverrideAndTheRequestLog)
{
    const ClientChain &c = GetParam();
    for (const Flavor flavor : {Flavor::production, Flavor::develop}) {
        SCOPED_TRACE(toString(flavor).toStdString());
        auto client = c.make(deps(flavor));
        // deps() fills in no failover, hence the false: these chains are the ones without it, and
        // the flavor decides just whether the log comes last.
        EXPECT_EQ(chainOf(*client), expected(c, false, flavor));
    }
}

TEST_P(ClientChains, FailoverOnlyForTheProductionBaseOfAProductionBuildWhileEnabled)
{
    const ClientChain &c = GetParam();
    struct Case {
        const char *name;
        Flavor flavor;
        bool productionBase;
        bool enabled;
        bool installed;
    };
    // The first row meets all three conditions; each row after it breaks exactly one of them:
    // enabled, base, then flavor.
    const Case cases[] = {
        {"production, production base, enabled", Flavor::production, true, true, true},
        {"disabled", Flavor::production, true, false, false},
        {"another base", Flavor::production, false, true, false},
        {"develop build", Flavor::develop, true, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto failover = std::make_shared<FakeFailover>(k.enabled);
        BackendClientDependencies d = deps(k.flavor);
        d.failover = failover;
        d.devConfig = std::make_shared<DevConfig>(preferences, k.flavor);
        // The test sends no request, so the production address is used just for the choice the
        // client makes while it is constructed.
        d.apiBase = k.productionBase ? ApiBases::production() : apiBase();
        auto client = c.make(d);
        // A client without app configuration gets no failover even in the first row, and then the
        // fake must not have been handed a DevConfig either.
        const bool installed = k.installed && c.appConfiguration;
        EXPECT_EQ(chainOf(*client), expected(c, installed, k.flavor));
        EXPECT_EQ(failover->handedDevConfig, installed ? d.devConfig : nullptr);
    }
}

TEST_P(ClientChains, EachClientHasInterceptorsOfItsOwn)
{
    const ClientChain &c = GetParam();
    // Both clients stay alive until the end of the comparison. If the first were gone, its freed
    // addresses could be used again by the second and look like sharing.
    auto first = c.make(deps());
    auto second = c.make(deps());
    std::set<const Interceptor *> seen;
    for (const auto &interceptor : first->http().interceptors())
        seen.insert(interceptor.get());
    for (const auto &interceptor : second->http().interceptors())
        EXPECT_FALSE(seen.contains(interceptor.get())) << nameOf(*interceptor).toStdString() << " is shared";
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientChains, testing::ValuesIn(kClients),
                         [](const auto &info) { return std::string(info.param.name); });

class ClientBases : public BackendHarness {};

// An empty base makes the user client fall back on the one for its flavor: production first, as
// deps() defaults to that flavor, then development once it is changed. A base that is given wins
// over both, and the endpoint client's base stays empty.
TEST_F(ClientBases, EndpointClientTakesAbsoluteAddressesAndOthersTheApiBase)
{
    BackendClientDependencies d = deps();
    d.apiBase.clear();
    EXPECT_TRUE(EndpointServerApiClient(d).baseUrl().isEmpty());
    EXPECT_EQ(UserAppServerApiClient(d).baseUrl(), ApiBases::production());
    EXPECT_EQ(UserAppServerApiClient(deps()).baseUrl(), apiBase());
    d.flavor = Flavor::develop;
    EXPECT_EQ(UserAppServerApiClient(d).baseUrl(), ApiBases::development());
}

// ---- The order in which the HTTP client runs the steps ---------------------

// Writes each step it runs to a shared log; can be told to reject a request
// or to answer an error with a reply.
class Recorder final : public Interceptor {
public:
    // The log is held by reference so that several recorders write into one sequence; the list has
    // to outlive them.
    Recorder(QString name, QStringList &log) : name_(std::move(name)), log_(log) {}

    // Answers a value the test can change for one instance, not what the class overrides.
    // Untouched, it has all three steps on, which the order tests rely on.
    InterceptorSteps steps() const override { return declared; }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override
    {
        log_ << name_ + QStringLiteral(" request");
        // The error copies the options; the co_return leaves before they would be moved below.
        if (rejectRequests)
            co_return RequestStep::reject(HttpRequestError(HttpErrorType::cancel, options));
        co_return RequestStep::next(std::move(options));
    }
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override
    {
        log_ << name_ + QStringLiteral(" response");
        co_return ResponseStep::next(std::move(response));
    }
    QCoro::Task<ErrorStep> onError(HttpRequestError error) override
    {
        log_ << name_ + QStringLiteral(" error");
        // Turns the error into a reply that carries the failed request's options. Without the flag
        // the error is handed on to the next interceptor.
        if (resolveErrors) {
            HttpResponse answer;
            answer.statusCode = 299;
            answer.requestOptions = error.requestOptions();
            co_return ErrorStep::resolve(std::move(answer));
        }
        co_return ErrorStep::next(std::move(error));
    }

    bool rejectRequests = false;
    bool resolveErrors = false;
    InterceptorSteps declared;

private:
    QString name_;
    QStringList &log_;
};

class ChainOrder : public BackendHarness {
protected:
    // Adding A before B fixes the order the tests expect. This client runs on `time` directly and
    // not on the counting `timers`, so afterRequests() could not wait for its timers.
    void SetUp() override
    {
        BackendHarness::SetUp();
        http = std::make_unique<HttpClient>(BaseOptions{apiBase(), {}, {}, {}, {}}, &network, &time);
        first = std::make_shared<Recorder>(QStringLiteral("A"), log);
        second = std::make_shared<Recorder>(QStringLiteral("B"), log);
        http->addInterceptor(first);
        http->addInterceptor(second);
        server.on(kGet, api("/ok"), Reply::json(200, "{}"));
        server.on(kGet, api("/fail"), Reply::json(500, "{}"));
    }

    // Answers nothing when the call succeeded. Just HttpRequestError is caught, so an exception of
    // another type escapes and fails the test.
    std::optional<HttpErrorType> failureType(const char *path)
    {
        try {
            runSync(http->fetch(http->newRequest(kGet, QString::fromUtf8(path))));
        } catch (const HttpRequestError &e) {
            return e.type();
        }
        return std::nullopt;
    }

    // Declared before the recorders that refer to it, so it is destroyed after them.
    QStringList log;
    std::unique_ptr<HttpClient> http;
    std::shared_ptr<Recorder> first;
    std::shared_ptr<Recorder> second;
};

// Replies and errors pass A before B, just as requests do; the order is not reversed on the way
// back. A 500 goes to the error steps and leaves no response entry in the log.
TEST_F(ChainOrder, RequestReplyAndErrorStepsRunInChainOrder)
{
    EXPECT_EQ(failureType("/ok"), std::nullopt);
    EXPECT_EQ(log, QStringList({"A request", "B request", "A response", "B response"}));
    log.clear();
    EXPECT_EQ(failureType("/fail"), HttpErrorType::badResponse);
    EXPECT_EQ(log, QStringList({"A request", "B request", "A error", "B error"}));
}

// A takes part in replies alone, B in requests and errors. So /ok logs B's request and A's
// response, and /fail logs B's request and B's error.
TEST_F(ChainOrder, OnlyTheStepsAnInterceptorTakesPartInAreCalled)
{
    first->declared = {.request = false, .response = true, .error = false};
    second->declared = {.request = true, .response = false, .error = true};
    EXPECT_EQ(failureType("/ok"), std::nullopt);
    EXPECT_EQ(log, QStringList({"B request", "A response"}));
    log.clear();
    EXPECT_EQ(failureType("/fail"), HttpErrorType::badResponse);
    EXPECT_EQ(log, QStringList({"B request", "B error"}));
}

// The steps a class overrides, its own or a base's between it and Interceptor.
class OnlyErrors : public Interceptor {
public:
    QCoro::Task<ErrorStep> onError(HttpRequestError error) override { co_return ErrorStep::next(std::move(error)); }
};
// Overrides onResponse itself and inherits onError from OnlyErrors, so the check below shows that
// a step overridden in a base between it and Interceptor counts too.
class ErrorsAndReplies final : public OnlyErrors {
public:
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override
    {
        co_return ResponseStep::next(std::move(response));
    }
};

TEST(InterceptorSteps, AreTheStepsTheClassOverrides)
{
    // Compares the three flags one by one, so a failure shows which step is wrong.
    const auto expect = [](InterceptorSteps steps, bool request, bool response, bool error) {
        EXPECT_EQ(steps.request, request);
        EXPECT_EQ(steps.response, response);
        EXPECT_EQ(steps.error, error);
    };
    expect(stepsOverriddenBy<OnlyErrors>(), false, false, true);
    expect(stepsOverriddenBy<ErrorsAndReplies>(), false, true, true);
    expect(stepsOverriddenBy<Recorder>(), true, true, true);
    expect(stepsOverriddenBy<AccessTokenInterceptor>(), true, false, false);
    expect(stepsOverriddenBy<UpdateTokenInterceptor>(), true, false, true);
    // A class that names no steps of its own takes part in all of them.
    expect(Interceptor().steps(), true, true, true);
}

// A's rejection skips B's request step, the network and the error steps of both, A's own included.
// The route exists, so a request that did go out would be seen.
TEST_F(ChainOrder, RejectedRequestGoesStraightToTheCaller)
{
    first->rejectRequests = true;
    EXPECT_EQ(failureType("/ok"), HttpErrorType::cancel);
    EXPECT_EQ(log, QStringList({"A request"}));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A answers the 500 with a reply, so the caller sees success. B's error step is not run, and the
// answer does not go through the response steps of either.
TEST_F(ChainOrder, ErrorAnsweredWithAReplyEndsTheErrorSteps)
{
    first->resolveErrors = true;
    EXPECT_EQ(failureType("/fail"), std::nullopt);
    EXPECT_EQ(log, QStringList({"A request", "B request", "A error"}));
}

} // namespace
} // namespace orlix
