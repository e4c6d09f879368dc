/*
 * Starts the built backend program as a separate process and checks its HTTP replies from outside.
 * The fixture passes a user and password on the command line, keeps the program's address in root
 * and sends requests through one helper, send(). Login and refresh build on it and return the
 * token, which a test passes back as the bearer of later requests. A derived fixture adds
 * arguments for a larger catalogue, and the last test runs the program with arguments it must
 * refuse.
 */
#include "support/http/devbackend_process.h"
#include "support/http/http_fetch.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>

namespace {

using namespace std::chrono_literals;
using orlix::test::Fetched;

const QString kProgram = QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend");
const QString kUser = QStringLiteral("tester@orlixvpn.invalid");
const QString kPassword = QStringLiteral("s3cret pass");

// Replies are compared with this byte for byte, so the order of the keys counts: 401 and
// error.token_invalid give
// {"_status":"ERR","_error":{"code":401,"message":"error.token_invalid"}}. The message is inserted
// without escaping, so it must hold no quotes or backslashes.
QByteArray errorBody(int code, const char *message)
{
    return QByteArray(R"({"_status":"ERR","_error":{"code":)") + QByteArray::number(code) + R"(,"message":")" +
           message + R"("}})";
}

// Runs the built program on a port of the system's choosing, as the tests and
// the local demo do.
class DevBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // extraArguments is read here, so a derived fixture has to fill it in its constructor;
        // GoogleTest calls SetUp after that.
        const QString address = orlix::test::startDevBackend(
            backend, kProgram,
            QStringList{QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword} + extraArguments);
        ASSERT_FALSE(address.isEmpty()) << backend.readAllStandardError().toStdString();
        root = address;
    }

    void TearDown() override
    {
        backend.kill();
        backend.waitForFinished(5000);
    }

    Fetched send(const QByteArray &method, const QString &path, const QByteArray &body = {}, const QString &token = {})
    {
        QNetworkRequest request(QUrl(root + path));
        // An empty body sends no content type and an empty token sends no Authorization header,
        // which is how a test makes an anonymous request.
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return orlix::test::runSync(orlix::test::fetch(network, request, method, body), 10s);
    }

    QString tokenOf(const Fetched &fetched) const
    {
        // A body that is not JSON, or has no token, yields an empty string, because Qt returns
        // empty objects and values instead of failing. Tests take the empty string as the sign
        // that no token was given.
        return QJsonDocument::fromJson(fetched.body).object().value(QStringLiteral("token")).toString();
    }

    // The user name can go under either key, username or email; the value is the same.
    QString login(const char *nameKey = "username")
    {
        const QJsonObject credentials{{QString::fromLatin1(nameKey), kUser}, {QStringLiteral("password"), kPassword}};
        const Fetched fetched =
            send("POST", QStringLiteral("/api/auth/login"), QJsonDocument(credentials).toJson(QJsonDocument::Compact));
        EXPECT_EQ(fetched.status, 200) << fetched.body.toStdString();
        return tokenOf(fetched);
    }

    QString refresh(const QString &token, Fetched *reply = nullptr)
    {
        const Fetched fetched = send("POST", QStringLiteral("/api/auth/refresh"),
                                     QJsonDocument(QJsonObject{{QStringLiteral("token"), token}}).toJson());
        if (reply)
            *reply = fetched;
        return tokenOf(fetched);
    }

    QStringList extraArguments;
    QProcess backend;
    QNetworkAccessManager network;
    QString root;
};

TEST_F(DevBackendTest, RefreshHandsOutANewTokenAndRetiresTheOld)
{
    const QString first = login();
    // The anchors \A and \z tie the pattern to the whole string, 64 lower-case hex digits; with $
    // a trailing newline would pass.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\A[0-9a-f]{64}\z)")).match(first).hasMatch())
        << first.toStdString();
    const Fetched own = send("GET", QStringLiteral("/api/account/own"), {}, first);
    EXPECT_EQ(own.status, 200);
    const QJsonObject account = QJsonDocument::fromJson(own.body).object();
    EXPECT_EQ(account.value(QStringLiteral("_id")).toInt(), 1) << own.body.toStdString();
    EXPECT_EQ(account.value(QStringLiteral("username")).toString(), QStringLiteral("tester@orlixvpn.invalid"));

    const QString second = refresh(first);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);

    Fetched again;
    // A second exchange of the same token must fail, and the token must not open the account
    // either: it is gone for both uses.
    EXPECT_TRUE(refresh(first, &again).isEmpty());
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.body, errorBody(401, "error.token_invalid"));
    EXPECT_EQ(send("GET", QStringLiteral("/api/account/own"), {}, first).status, 401);
    EXPECT_EQ(send("GET", QStringLiteral("/api/account/own"), {}, second).status, 200);
}

TEST_F(DevBackendTest, FailuresComeInTheErrorEnvelope)
{
    struct Case {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        int status;
        const char *message;
    };
    // Becomes 129 objects inside one another around the number 1: valid JSON that is refused for
    // its depth alone.
    QByteArray objects129;
    for (int i = 0; i < 129; ++i)
        objects129 += R"({"a":)";
    objects129 += "1" + QByteArray(129, '}');
    const QByteArray lists100k = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    // In the last case the body is not JSON, yet the answer is 404 and not 400: a missing route
    // outranks a bad body.
    const Case cases[] = {
        {"POST", "/api/auth/login", objects129, 400, "error.too_deep"},
        {"POST", "/api/auth/login", lists100k, 400, "error.too_deep"},
        {"GET", "/api/nation?where=" + QByteArray(200, '[').toPercentEncoding(), {}, 400, "error.too_deep"},
        {"POST", "/api/auth/login", R"({"username":"tester@orlixvpn.invalid","password":"wrong"})", 401,
         "error.wrong_auth"},
        {"POST", "/api/auth/login", R"({"email":"someone@else.invalid","password":"s3cret pass"})", 401,
         "error.wrong_auth"},
        {"POST", "/api/auth/login", "{not json", 400, "error.bad_request"},
        {"POST", "/api/auth/login", R"({"username":5,"password":"x"})", 400, "error.bad_request"},
        {"POST", "/api/auth/refresh", "[]", 400, "error.bad_request"},
        {"POST", "/api/auth/refresh", R"({"token":"0123"})", 401, "error.token_invalid"},
        {"GET", "/api/account/own", {}, 401, "error.token_invalid"},
        {"GET", "/api/auth/login", {}, 404, "error.not_found"},
        {"GET", "/api/no/such/thing", {}, 404, "error.not_found"},
        {"PATCH", "/", "\x01\x02\xff", 404, "error.not_found"},
    };
    for (const Case &c : cases) {
        // Only 80 bytes of path and body go into the trace, since one body is 200,000 bytes long.
        SCOPED_TRACE(c.method.toStdString() + ' ' + c.path.left(80).toStdString() + ' ' +
                     c.body.left(80).toStdString());
        const Fetched fetched = send(c.method, QString::fromLatin1(c.path), c.body);
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(fetched.body, errorBody(c.status, c.message));
        EXPECT_EQ(fetched.header("Content-Type"), "application/json");
    }
    // Still serving after all that.
    EXPECT_EQ(send("GET", QStringLiteral("/api/ping")).body, R"({"service":"orlix"})");
}

TEST_F(DevBackendTest, ControlRoutesExpireTheTokensAndResetTheState)
{
    const QString token = login("email");
    ASSERT_FALSE(token.isEmpty());
    ASSERT_EQ(send("POST", QStringLiteral("/__control/expire")).status, 200);
    const Fetched expired = send("GET", QStringLiteral("/api/account/own"), {}, token);
    EXPECT_EQ(expired.status, 401);
    // An expired token has its own message, apart from the error.token_invalid of an unknown or
    // retired one.
    EXPECT_EQ(expired.body, errorBody(401, "error.token_expired"));

    // An expired token is still exchanged, as a client does after a 401.
    const QString renewed = refresh(token);
    ASSERT_FALSE(renewed.isEmpty());
    EXPECT_EQ(send("GET", QStringLiteral("/api/account/own"), {}, renewed).status, 200);

    ASSERT_EQ(send("POST", QStringLiteral("/__control/reset")).status, 200);
    // The reset drops the tokens but not the user from the command line, so a new login still
    // works.
    EXPECT_EQ(send("GET", QStringLiteral("/api/account/own"), {}, renewed).status, 401);
    EXPECT_FALSE(login().isEmpty());
}

// The catalogue a benchmark pages through: the crowd in France is as large
// as asked, beside the four other servers.
class DevBackendCrowdTest : public DevBackendTest {
protected:
    DevBackendCrowdTest() { extraArguments = {QStringLiteral("--french-servers"), QStringLiteral("5000")}; }
};

TEST_F(DevBackendCrowdTest, TheCatalogueHoldsTheCrowdAskedFor)
{
    const QString token = login();
    // 5,000 French servers and 4 others make 5,004. At 100 a page, pages 1 to 50 hold 5,000, so
    // page 51 holds the last 4.
    const Fetched last = send("GET", QStringLiteral("/api/network_node?page=51&max_results=100"), {}, token);
    ASSERT_EQ(last.status, 200) << last.body.toStdString();
    const QJsonObject page = QJsonDocument::fromJson(last.body).object();
    EXPECT_EQ(page.value(QStringLiteral("_meta")).toObject().value(QStringLiteral("total")).toInt(), 5004);
    const QJsonArray items = page.value(QStringLiteral("_items")).toArray();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.last().toObject().value(QStringLiteral("ip")).toString(), QStringLiteral("198.18.24.200"));
}

TEST(DevBackendProgram, RefusesABadCommandLine)
{
    // 70000 is above the highest port, 65535; -1 and 20001 are outside the accepted count; x, 1e3
    // and the empty string are not plain whole numbers.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--port"), QStringLiteral("70000")},
          QStringList{QStringLiteral("--port"), QStringLiteral("x")}, QStringList{QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--french-servers"), QStringLiteral("-1")},
          QStringList{QStringLiteral("--french-servers"), QStringLiteral("20001")},
          QStringList{QStringLiteral("--french-servers"), QStringLiteral("1e3")},
          QStringList{QStringLiteral("--french-servers"), QStringLiteral("")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.start(kProgram, arguments);
        ASSERT_TRUE(process.waitForFinished(5000));
        // Checked beside the code, because an exit code means nothing after a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}

} // namespace
