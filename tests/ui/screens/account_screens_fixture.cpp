/*
 * Signs a test account in to a devbackend process of its own and builds what the screens under
 * test need around that session. SetUp depends on its order: the process must be running before
 * the API clients are pointed at it, and the login must succeed before the ticket and history use
 * cases are of any use. Tests steer the same process through control, whose addresses lie outside
 * /api; failNext and seenRequests are built on it. Snack bar texts are gathered in a list for the
 * tests to read. TearDown stops the process and fails the test if warnings were recorded.
 */
#include "ui/screens/account_screens_fixture.h"
#include "support/shell_stores_making_nothing.h"

#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/user/user_api_service.h"
#include "data/source/remote/user/user_remote_data_source.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "support/http/devbackend_process.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>

namespace orlix::test {

namespace {

using namespace std::chrono_literals;

// The backend is started with this name and password and the login uses the same pair, so the two
// only have to agree with each other.
const QString kUser = QStringLiteral("tester@orlixvpn.invalid");
const QString kPassword = QStringLiteral("test-only password");

} // namespace

void AccountScreensFixture::SetUp()
{
    RemoteHarness::SetUp();
    root = startDevBackend(backend, QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend"),
                           {QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    // An empty root means that the backend did not start; what it wrote to its error output is
    // then shown as the reason.
    ASSERT_FALSE(root.isEmpty()) << backend.readAllStandardError().toStdString();
    // Only the API clients get the /api part. root itself stays without it, because control adds
    // paths such as /__control/fail to it.
    pointAt(root + QStringLiteral("/api"));
    auto auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSource>(
        std::make_shared<AuthApiService>(client<AuthAppServerApiClient>()), preferences));
    auto user = std::make_shared<UserRepositoryImpl>(
        std::make_shared<UserRemoteDataSource>(std::make_shared<UserApiService>(client<UserAppServerApiClient>()),
                                               preferences),
        preferences);
    const RemoteResult<bool> signedIn = runSync(RequestLoginUseCase(auth).execute(kUser, kPassword), 10s);
    // Both parts matter: the call must have given a result, and that result must be true.
    ASSERT_TRUE(signedIn && *signedIn);

    useCases->fetchConnectionHistoryUseCase = std::make_shared<FetchConnectionHistoryUseCase>(user);
    useCases->fetchTicketsUseCase = std::make_shared<FetchTicketsUseCase>(user);
    useCases->createTicketUseCase = std::make_shared<CreateTicketUseCase>(user);
    useCases->fetchTicketDetailUseCase = std::make_shared<FetchTicketDetailUseCase>(user);
    useCases->fetchTicketMessagesUseCase = std::make_shared<FetchTicketMessagesUseCase>(user);
    useCases->sendMessageToTicketUseCase = std::make_shared<SendMessageToTicketUseCase>(user);

    router = std::make_shared<app::Router>(test::shellStoresMakingNothing());
    navigation = std::make_shared<AppNavigationService>();
    // The navigation service is given a plain pointer, so the fixture's router has to stay alive
    // as long as the service uses it.
    navigation->setRouter(router.get());
    navigation->setViewAttached(true);
    navigation->snackBars().attach(true);
    // The host is both sender and context, so the connection ends with it. The lambda writes into
    // this fixture and keeps the text but not the kind of snack bar.
    QObject::connect(&navigation->snackBars(), &SnackBarHost::showRequested, &navigation->snackBars(),
                     [this](const QString &text, SnackBarType) { snackBars << text; });

    NetworkRequestHandler::Dependencies handler;
    handler.navigation = navigation;
    handler.texts = texts;
    handler.canImportEndpoint = [] { return false; };
    requests = std::make_shared<NetworkRequestHandler>(std::move(handler));
}

void AccountScreensFixture::TearDown()
{
    backend.kill();
    // The wait, at most five seconds, lets the process end before its QProcess object is
    // destroyed.
    backend.waitForFinished(5000);
    RemoteHarness::TearDown();
    // This comes after the harness has been torn down, so warnings recorded during the teardown
    // count as well.
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
}

bool AccountScreensFixture::waitFor(const std::function<bool()> &done)
{
    // Events keep being handled during the wait, so replies and timers still arrive. It returns as
    // soon as the condition holds, or false after 30 seconds.
    return QTest::qWaitFor(done, 30000);
}

QByteArray AccountScreensFixture::control(const QString &method, const QString &path, const QByteArray &body)
{
    QNetworkRequest request(QUrl(root + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.sendCustomRequest(request, method.toLatin1(), body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The request is asynchronous; this local loop runs until the reply has finished, so callers
    // can use the answer directly.
    loop.exec();
    // Another status marks the test as failed but does not stop it, and the body is still
    // returned.
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << path.toStdString();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

void AccountScreensFixture::failNext(const QString &method, const QString &apiPath, int status)
{
    // Callers give the path as the API clients know it. For /user/tickets the backend is told
    // /api/user/tickets, the path it sees itself.
    const QJsonObject body{{QStringLiteral("method"), method},
                           {QStringLiteral("path"), QStringLiteral("/api") + apiPath},
                           {QStringLiteral("status"), status}};
    control(QStringLiteral("POST"), QStringLiteral("/__control/fail"), QJsonDocument(body).toJson());
}

QStringList AccountScreensFixture::seenRequests()
{
    const QByteArray answer = control(QStringLiteral("GET"), QStringLiteral("/__control/requests"));
    QStringList seen;
    // An answer without a requests array gives an empty list, not an error.
    for (const QJsonValue &line : QJsonDocument::fromJson(answer).object().value(u"requests").toArray())
        seen << line.toString();
    return seen;
}

std::unique_ptr<KitView> AccountScreensFixture::makeView(const QString &qml)
{
    auto view = std::make_unique<KitView>(380, 575);
    // A page that does not load fails the test with the QML errors, yet the view is still
    // returned, so callers never get a null pointer.
    EXPECT_NE(view->load(qml), nullptr) << view->errors().toStdString();
    return view;
}

} // namespace orlix::test
