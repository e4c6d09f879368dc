/*
 * Runs the account services against a real devbackend process, with the network, repositories and
 * use cases of the program and a fake keychain. SetUp starts the process and wires the layers from
 * the bottom up, so it must finish before any other method is used. Auth events and snack bar
 * texts are recorded as they occur and read after the event loop has been drained. Tests steer and
 * question the backend through its /__control paths, over the same network object as the API
 * clients.
 */
#include "unit/app/account/account_harness.h"

#include "app/navigation/dialog_host.h"
#include "app/navigation/snack_bar_host.h"
#include "data/repositories/refresh_token_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/refresh_token_remote_data_source.h"
#include "data/source/remote/user/user_api_service.h"
#include "data/source/remote/user/user_remote_data_source.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "support/http/devbackend_process.h"
#include "support/run_sync.h"
#include "support/shell_stores_making_nothing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace orlix::test {

namespace {

// Takes the service by value, so the coroutine's frame owns a share of it and it stays alive until
// the reauth ends, even if the harness is given another one meanwhile.
QCoro::Task<> forceReauthOf(std::shared_ptr<UserService> users)
{
    auto reauth = users->forceReauth();
    co_await std::move(reauth);
}

} // namespace

void AccountHarness::SetUp()
{
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-built
    // harness. TearDown still runs.
    ASSERT_TRUE(dir.isValid());
    root = startDevBackend(backend, QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend"),
                           {QStringLiteral("--user"), kAccountUser, QStringLiteral("--password"), kAccountPassword});
    ASSERT_FALSE(root.isEmpty()) << backend.readAllStandardError().toStdString();

    // Redirects are not followed, so a 3xx answer reaches the clients as the backend sent it.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    keychain = std::make_shared<FakeKeychain>();
    // The preferences file lies in the test's own temporary directory, so nothing saved by one
    // test is found by the next.
    store = KeyValueStore::load(dir.filePath(QStringLiteral("preferences.json")));
    preferences = std::make_shared<AppPreferences>(store, keychain);
    deps.preferences = preferences;
    deps.flavor = Flavor::production;
    deps.apiBase = root + QStringLiteral("/api");
    deps.network = &network;
    deps.scheduler = &time;
    // The refresh client is built from deps while this field is still unset, and the field is set
    // from the result. The auth and user clients below are made afterwards, when deps is complete;
    // moving them up would build them without the refresh tokens.
    deps.refreshTokens = std::make_shared<RefreshTokenRepositoryImpl>(
        preferences,
        std::make_shared<RefreshTokenRemoteDataSource>(std::make_shared<RefreshTokenAppServerApiClient>(deps)));
    authRepository = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSource>(
        std::make_shared<AuthApiService>(std::make_shared<AuthAppServerApiClient>(deps)), preferences));
    userRepository = std::make_shared<UserRepositoryImpl>(
        std::make_shared<UserRemoteDataSource>(
            std::make_shared<UserApiService>(std::make_shared<UserAppServerApiClient>(deps)), preferences),
        preferences);

    useCases = std::make_shared<app::AppUseCases>();
    useCases->fetchIsAuthUseCase = std::make_shared<FetchIsAuthUseCase>(authRepository);
    useCases->requestLogoutUseCase = std::make_shared<RequestLogoutUseCase>(authRepository);
    useCases->deleteAccountUseCase = std::make_shared<DeleteAccountUseCase>(userRepository);
    useCases->fetchPersonalInfoUseCase = std::make_shared<FetchPersonalInfoUseCase>(userRepository);
    useCases->fetchTrafficQuotaUseCase = std::make_shared<FetchTrafficQuotaUseCase>(userRepository);
    useCases->fetchUserUseCase = std::make_shared<FetchUserUseCase>(userRepository);
    useCases->fetchActiveUserPlan = std::make_shared<FetchActiveUserPlan>(userRepository);
    useCases->recoveryPasswordUseCase = std::make_shared<RecoveryPasswordUseCase>(userRepository);
    useCases->fetchTicketsUseCase = std::make_shared<FetchTicketsUseCase>(userRepository);
    useCases->fetchCouponsListUseCase = std::make_shared<FetchCouponsListUseCase>(userRepository);

    bus = std::make_shared<AppEventBus>();
    // Only auth events are kept, in the order in which they arrive; other events on the bus pass
    // by.
    bus->listen(bus.get(), [this](const AppEvent &event) {
        if (const AuthAppEvent *auth = event.auth())
            events_.append(auth->type);
    });

    shells = test::shellStoresMakingNothing();
    router = std::make_shared<app::Router>(shells);
    navigation = std::make_shared<AppNavigationService>();
    // A raw pointer: the harness's own shared_ptr has to keep the router alive for as long as the
    // navigation uses it.
    navigation->setRouter(router.get());
    // There is no window in these tests, so the view and the snack bar host are marked as attached
    // by hand.
    navigation->setViewAttached(true);
    navigation->snackBars().attach(true);
    QObject::connect(&navigation->snackBars(), &SnackBarHost::showRequested, &navigation->snackBars(),
                     [this](const QString &text, SnackBarType) { snackBars_.append(text); });
    texts = std::make_shared<EnglishTexts>();

    NetworkRequestHandler::Dependencies handlerDependencies;
    handlerDependencies.navigation = navigation;
    handlerDependencies.texts = texts;
    handlerDependencies.canImportEndpoint = [] { return false; };
    // The handler needs the user service and the user service needs the handler. The lambda breaks
    // the circle by reading users when it is called, not now, while it is still null; the
    // referrals' currentUserId below does the same. Neither may be called before SetUp's last
    // line.
    handlerDependencies.forceReauth = [this] { return forceReauthOf(users); };
    requestHandler = std::make_shared<NetworkRequestHandler>(std::move(handlerDependencies));
    ReferralService::Dependencies referralDependencies;
    referralDependencies.useCases = useCases;
    referralDependencies.requestHandler = requestHandler;
    referralDependencies.currentUserId = [this] { return users->currentUser().value().id; };
    referrals = std::make_shared<ReferralService>(std::move(referralDependencies));
    // Comes last because it takes the bus, the use cases, the request handler and the router made
    // above.
    users = makeUserService();
}

// Waits up to 5 seconds for the killed process to end, so it is not still running when its
// QProcess is destroyed.
void AccountHarness::TearDown()
{
    backend.kill();
    backend.waitForFinished(5000);
}

// Blocks for at most 10 seconds. Both a failed request and an answer of false count as not signed
// in. The assertion leaves only this method, so a calling test goes on unless it checks for the
// failure.
void AccountHarness::signIn()
{
    const RemoteResult<bool> signedIn =
        runSync(RequestLoginUseCase(authRepository).execute(kAccountUser, kAccountPassword), std::chrono::seconds(10));
    ASSERT_TRUE(signedIn && *signedIn) << "the devbackend account did not sign in";
}

// Sends one request and spins a local event loop until the reply is finished, so the caller can go
// on as if the call were synchronous. Other pending events are handled meanwhile. The body is kept
// in lastControlReply_, which the next call overwrites.
void AccountHarness::control(const QString &method, const QString &path, const QByteArray &body)
{
    QNetworkRequest request(QUrl(root + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.sendCustomRequest(request, method.toLatin1(), body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << path.toStdString();
    lastControlReply_ = reply->readAll();
    reply->deleteLater();
}

// The path is given below /api, as an API client names it: "/x" is sent to the backend as
// "/api/x".
void AccountHarness::failNext(const QString &method, const QString &apiPath, int status, const QString &message)
{
    const QJsonObject body{{QStringLiteral("method"), method},
                           {QStringLiteral("path"), QStringLiteral("/api") + apiPath},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("message"), message}};
    control(QStringLiteral("POST"), QStringLiteral("/__control/fail"), QJsonDocument(body).toJson());
}

// Reads the reply that control() has just stored, so no other control call may come between. A
// body without a "requests" array gives an empty list.
QStringList AccountHarness::seenRequests()
{
    control(QStringLiteral("GET"), QStringLiteral("/__control/requests"));
    QStringList seen;
    for (const QJsonValue &line : QJsonDocument::fromJson(lastControlReply_).object().value(u"requests").toArray())
        seen << line.toString();
    return seen;
}

// The values are given by position, so their order must follow the members of UseCases. The use
// cases are new on each call but share one repository, and with it the sign-in state.
AuthService::UseCases AccountHarness::authUseCases() const
{
    return AuthService::UseCases{std::make_shared<FetchIsAuthUseCase>(authRepository),
                                 std::make_shared<FetchSpParamUseCase>(authRepository),
                                 std::make_shared<FetchUsernameUseCase>(authRepository),
                                 std::make_shared<ForgotPasswordUseCase>(authRepository),
                                 std::make_shared<RequestLoginUseCase>(authRepository),
                                 std::make_shared<RequestRegistrationUseCase>(authRepository),
                                 std::make_shared<SaveSpParamUseCase>(authRepository)};
}

std::shared_ptr<AuthService> AccountHarness::makeAuthService(std::function<void()> onLogin)
{
    return std::make_shared<AuthService>(bus, std::move(onLogin), authUseCases());
}

std::shared_ptr<UserService> AccountHarness::makeUserService(std::function<QCoro::Task<>()> unregisterCurrentDevice)
{
    UserService::Dependencies dependencies;
    dependencies.bus = bus;
    dependencies.useCases = useCases;
    dependencies.requestHandler = requestHandler;
    dependencies.unregisterCurrentDevice = std::move(unregisterCurrentDevice);
    app::Router *routes = router.get();
    dependencies.openRoute = [routes](const QString &location) { routes->go(location); };
    // Made on the first call and then reused, so user services made later share one support
    // service.
    if (!support)
        support = std::make_shared<SupportService>(SupportService::Dependencies{useCases, requestHandler, &time});
    // Counts its calls for the tests and clears both services that hold values of an account. It
    // reads referrals and support when called, so both must exist by then.
    dependencies.clearOtherAccountValues = [this] {
        ++otherAccountValuesCleared;
        referrals->reset();
        support->reset();
    };
    dependencies.fetchCouponsList = [this] { return referrals->fetchCouponsList(); };
    dependencies.fetchTickets = [this] { return support->fetchTickets(); };
    return std::make_shared<UserService>(std::move(dependencies));
}

std::shared_ptr<MainService> AccountHarness::makeMainService(MainService::UrlLauncher launch)
{
    MainService::Dependencies dependencies{useCases, nullptr, OutsideAddresses::fromBuild(), std::move(launch)};
    return std::make_shared<MainService>(std::move(dependencies));
}

// Drains the event loop first, so events still queued are in the list.
QList<AuthEventType> AccountHarness::authEvents()
{
    settle();
    return events_;
}

// Several rounds, because handling one event can queue the next. It handles what is ready and does
// not wait for timers or network replies still to come.
void AccountHarness::settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The last dialog in the list is the top one. With none open the kind is an empty string, and
// topDialogModel() gives null.
QString AccountHarness::topDialogKind() const
{
    const QList<QObject *> open = navigation->dialogs().dialogs();
    return open.isEmpty() ? QString() : qobject_cast<DialogEntry *>(open.last())->kind();
}

QObject *AccountHarness::topDialogModel() const
{
    const QList<QObject *> open = navigation->dialogs().dialogs();
    return open.isEmpty() ? nullptr : qobject_cast<DialogEntry *>(open.last())->model();
}

// Settles after closing, so what the close sets off has run before the test looks.
void AccountHarness::closeTopDialog()
{
    const QList<QObject *> open = navigation->dialogs().dialogs();
    ASSERT_FALSE(open.isEmpty());
    navigation->dialogs().close(open.last());
    settle();
}

// Every text requested since SetUp, oldest first, not just the one on show.
QStringList AccountHarness::snackBarTexts() const
{
    settle();
    return snackBars_;
}

} // namespace orlix::test
