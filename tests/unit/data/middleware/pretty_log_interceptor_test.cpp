// The develop flavour's request log on a real chain against the loopback
// fixture: its blocks, and that credentials never appear in them.
#include "data/client/http/http_client.h"
#include "data/middleware/pretty_log_interceptor.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "support/http/http_fixture.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTcpServer>

namespace orlix {
namespace {

using test::runSync;
using Reply = test::HttpFixture::Reply;

// The raw values planted in the traffic: the first three go out with signIn(), the last comes back
// in replies. expectNoSecrets() searches for exactly these, so a credential added to a test has to
// be added here too.
const char *const kSecrets[] = {"secret-token-1234567", "hunter22pass", "rt-98765432", "reply-token-456789"};

// Sends requests through a client whose only interceptor is the logger, then reads the resulting
// blocks back from LogBuffer. Reports are collected separately, because an error in the log must
// not also become a reported error.
class PrettyLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::resetForTesting();
        // Captures this fixture, so TearDown() has to reset Log before the fixture is destroyed.
        Log::setOnError([this](const ErrorObject &error, const auto &, const auto &, bool) { reports << error.text; });
        Log::setEnabled(true);
        LogBuffer::instance().clear();
        http = makeClient(server.baseUrl());
    }
    void TearDown() override
    {
        Log::resetForTesting();
        LogBuffer::instance().clear();
        test::processEvents();
    }

    // Takes the base as a parameter so that a test can swap in a client for an address where
    // nothing listens.
    std::unique_ptr<HttpClient> makeClient(const QString &base)
    {
        auto client = std::make_unique<HttpClient>(BaseOptions{base, {}, {}, {}, {}}, &network, &time);
        client->addInterceptor(std::make_shared<PrettyLogInterceptor>());
        return client;
    }

    // A sign-in with every kind of credential the log must hide.
    RequestOptions signIn(const QString &path)
    {
        RequestOptions options = http->newRequest(QStringLiteral("POST"), path);
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer secret-token-1234567"));
        // Not a credential, so it has to stay readable in the logged address and in the query
        // line.
        options.queryParameters = {{QStringLiteral("page"), QStringLiteral("2")}};
        // The refresh token sits one object deeper than the password, so masking only the top
        // level of the body would let it through.
        options.body = Json::parse(
            R"({"email":"user@orlix.test","password":"hunter22pass","device":{"refresh_token":"rt-98765432"}})");
        return options;
    }

    // Reports whether the request ended in HttpRequestError. Other exceptions pass through and
    // fail the test, so they can't be mistaken for the expected failure.
    static bool fails(QCoro::Task<HttpResponse> task)
    {
        try {
            runSync(std::move(task));
        } catch (const HttpRequestError &) {
            return true;
        }
        return false;
    }

    // Keeps only entries tagged HTTP, in the order they were logged: the request first, then its
    // outcome.
    QList<LogEntry> entries() const { return LogBuffer::instance().snapshot(QStringLiteral("HTTP")); }

    // Reads the whole buffer and not just the HTTP tag, so a secret logged under another tag is
    // found as well.
    void expectNoSecrets() const
    {
        for (const LogEntry &entry : LogBuffer::instance().snapshot()) {
            for (const char *secret : kSecrets)
                EXPECT_FALSE(entry.message.contains(QLatin1String(secret)))
                    << secret << " in " << entry.message.toStdString();
        }
    }

    test::HttpFixture server;
    test::ManualTime time;
    QNetworkAccessManager network;
    // Destroyed before network and time, which it points to.
    std::unique_ptr<HttpClient> http;
    QStringList reports;
};

TEST_F(PrettyLogTest, RequestAndReplyAreLoggedWithCredentialsMasked)
{
    server.on(QStringLiteral("POST"), QStringLiteral("/api/auth/login"),
              Reply::json(200, R"({"token":"reply-token-456789"})"));
    runSync(http->fetch(signIn(QStringLiteral("/api/auth/login"))));

    const QList<LogEntry> logged = entries();
    // One entry for the request and one for the reply. A block is a single entry with line breaks
    // in it, not an entry per line.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[0].level, LogLevel::debug);
    const QStringList lines = logged[0].message.split(QLatin1Char('\n'));
    // At least four lines: address, headers, query and the start of the body. The indented body
    // runs on over further lines, so the exact number is left open.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("→ [POST] ") + server.baseUrl() + QStringLiteral("/api/auth/login?page=2"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  headers: {"))) << lines[1].toStdString();
    // The scheme stays readable and only the token after it is masked, which still shows what kind
    // of authorization was sent.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Authorization: Bearer *"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("  query: {page: 2}"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("  body: {")));
    EXPECT_TRUE(logged[0].message.contains(QStringLiteral(R"("email": "user@orlix.test")")));
    // Eight asterisks stand for a password of twelve characters, so the mask does not give away
    // its length.
    EXPECT_TRUE(logged[0].message.contains(QStringLiteral(R"("password": "********")")));
    for (const QString &line : lines)
        EXPECT_FALSE(line.endsWith(QLatin1Char(' '))) << '"' << line.toStdString() << '"';

    EXPECT_EQ(logged[1].level, LogLevel::debug);
    // A successful reply is logged as one line with status, method and path. Its body is left out
    // altogether, so the token in it has no place to appear.
    EXPECT_EQ(logged[1].message, QStringLiteral("← [200] POST /api/auth/login"));
    expectNoSecrets();
}

TEST_F(PrettyLogTest, RequestWithoutQueryOrBodyHasNeitherLine)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/api/faq"), Reply::json(200, "{}"));
    runSync(http->fetch(http->newRequest(QStringLiteral("GET"), QStringLiteral("/api/faq"))));
    const QStringList lines = entries().at(0).message.split(QLatin1Char('\n'));
    // Address and headers only: an absent query or body leaves no empty line behind.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("→ [GET] ") + server.baseUrl() + QStringLiteral("/api/faq"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  headers: ")));
}

TEST_F(PrettyLogTest, FailedReplyIsAnErrorBlockWithTheMaskedBodyNeverReported)
{
    server.on(QStringLiteral("POST"), QStringLiteral("/api/auth/refresh"),
              Reply::json(400, R"({"token":"reply-token-456789","_error":{"message":"bad"}})"));
    EXPECT_TRUE(fails(http->fetch(signIn(QStringLiteral("/api/auth/refresh")))));

    const QList<LogEntry> logged = entries();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[1].level, LogLevel::error);
    const QStringList lines = logged[1].message.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    // Unlike the line for a success, the failure block repeats the full address with its query.
    EXPECT_EQ(lines[0],
              QStringLiteral("✗ [400] POST ") + server.baseUrl() + QStringLiteral("/api/auth/refresh?page=2"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  message: "))) << lines[1].toStdString();
    // The body of a failed reply is printed, so here the reply's token has to be masked rather
    // than left out.
    EXPECT_EQ(lines[2], QStringLiteral("  response: {"));
    EXPECT_TRUE(logged[1].message.contains(QStringLiteral(R"("message": "bad")")));
    expectNoSecrets();
    // The entry has level error, yet the handler set in SetUp() must not be called for it.
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
}

// Indenting grows with the nesting: a few kilobytes nested deep once printed
// to hundreds of megabytes. Every body is cut to a bounded start.
TEST_F(PrettyLogTest, BodiesArePrintedAsABoundedPrefix)
{
    // Valid JSON of only 6,000 bytes in which indentation does the damage: the bracket at depth n
    // would be indented by n levels.
    const QByteArray deep = QByteArray(3000, '[') + QByteArray(3000, ']');
    // The opposite shape, many shallow items: eight lists around each 1 plus the outer list make
    // nine levels.
    QByteArray wide = "[";
    for (int i = 0; i < 3000; ++i)
        wide += "[[[[[[[[1]]]]]]]],";
    // Closes with a plain 0 because the loop leaves a comma behind, and a comma right before the
    // bracket would not be valid JSON.
    wide += "0]";
    const struct {
        const char *name;
        QByteArray body;
    } cases[] = {{"nested 3,000 deep", deep}, {"3,000 items nested 9 deep", wide}};
    for (const auto &c : cases) {
        // Emptied for each case, so the count of two below covers this request and its reply
        // alone.
        LogBuffer::instance().clear();
        server.on(QStringLiteral("POST"), QStringLiteral("/api/x"), Reply::json(400, c.body));
        RequestOptions options = http->newRequest(QStringLiteral("POST"), QStringLiteral("/api/x"));
        // The same body goes out and comes back with status 400, so the limit is checked on the
        // request block and on the failure block.
        options.body = c.body;
        EXPECT_TRUE(fails(http->fetch(std::move(options))));

        const QList<LogEntry> logged = entries();
        ASSERT_EQ(logged.size(), 2) << c.name;
        for (const LogEntry &entry : logged) {
            // The limit applies to the body; the 512 extra characters leave room for the other
            // lines of the block and the note about the cut.
            EXPECT_LT(entry.message.size(), PrettyLogInterceptor::kMaxBodyCharacters + 512) << c.name;
            EXPECT_TRUE(entry.message.contains(QStringLiteral("more characters)"))) << c.name;
        }
    }
}

TEST_F(PrettyLogTest, FailureWithoutReplyShowsADash)
{
    // Listening on port 0 makes the system pick a free port. Closing the socket again leaves an
    // address that refuses connections, so the request fails without any reply.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    http = makeClient(closed);

    EXPECT_TRUE(fails(http->fetch(http->newRequest(QStringLiteral("GET"), QStringLiteral("/api/x")))));

    const QList<LogEntry> logged = entries();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[1].level, LogLevel::error);
    const QStringList lines = logged[1].message.split(QLatin1Char('\n'));
    // Just the address and the message: with no reply there is no response section.
    ASSERT_EQ(lines.size(), 2) << logged[1].message.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("✗ [-] GET ") + closed + QStringLiteral("/api/x"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  message: ")));
    // The message has to hold some text after its label. The wording depends on the network layer
    // and is not checked.
    EXPECT_GT(lines[1].size(), QStringLiteral("  message: ").size());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(PrettyLogTest, NothingIsLoggedWhileLocalLoggingIsOff)
{
    // SetUp() switched logging on, so it has to be switched off here before the first request.
    Log::setEnabled(false);
    server.on(QStringLiteral("POST"), QStringLiteral("/api/auth/login"), Reply::json(200, "{}"));
    server.on(QStringLiteral("POST"), QStringLiteral("/api/auth/refresh"), Reply::json(500, "{}"));
    runSync(http->fetch(signIn(QStringLiteral("/api/auth/login"))));
    EXPECT_TRUE(fails(http->fetch(signIn(QStringLiteral("/api/auth/refresh")))));
    // Checked after a success and a failure, and over the whole buffer, so none of the three kinds
    // of block was written.
    EXPECT_EQ(LogBuffer::instance().size(), 0);
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
} // namespace orlix
