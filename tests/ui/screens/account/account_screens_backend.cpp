/*
 * Starts a backend program on this machine, signs in to it and builds on that session the
 * repositories, use cases, services and stores the account screens read. SetUp works from the
 * bottom up, since each layer is handed the one before it, and loading the user comes last. A test
 * then draws with show and acts through item, typeInto and answerTopDialog; waitFor covers what
 * needs a reply from the backend. failNext has to be called before the request it is meant for.
 * Snack-bar texts and opened links gather in two lists, so a test can check them without a real
 * snack bar or browser.
 */
#include "account_screens_backend.h"
#include "support/shell_stores_making_nothing.h"

#include "unit/app/account_area/dialog_answers.h"

#include "app/navigation/snack_bar_host.h"
#include "app/services/device_sessions/device_sessions_service.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/locale_repository_impl.h"
#include "data/repositories/refresh_token_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/main/main_api_service.h"
#include "data/source/remote/main/main_remote_data_source.h"
#include "data/source/remote/refresh_token_remote_data_source.h"
#include "data/source/remote/user/user_api_service.h"
#include "data/source/remote/user/user_remote_data_source.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "domain/use_cases/main/main_use_cases.h"
#include "shared/events/app_event_bus.h"
#include "support/http/devbackend_process.h"
#include "support/run_sync.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QQmlContext>
#include <QTest>

namespace orlix::test {

namespace {

using namespace std::chrono_literals;

// Goes both to the backend's command line and to the sign-in request. The two must match, or SetUp
// stops at the sign-in assertion.
const QString kPassword = QStringLiteral("test-only password");

} // namespace

// A failed ASSERT leaves SetUp at that point: GoogleTest then skips the test body but still runs
// TearDown, which therefore has to cope with members that were never filled.
void AccountScreensBackend::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // The extra arguments come after the account's own. The returned root is the prefix of the API
    // address and of the control address in failNext; an empty one means the backend did not
    // start, and its error output becomes the failure message.
    root = startDevBackend(backend, QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend"),
                           QStringList{QStringLiteral("--user"), accountUser, QStringLiteral("--password"), kPassword} +
                               backendArguments);
    ASSERT_FALSE(root.isEmpty()) << backend.readAllStandardError().toStdString();

    // A redirect comes back to the client as the reply it is, instead of being followed by the
    // network manager.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    keychain = std::make_shared<FakeKeychain>();
    preferences =
        std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath(QStringLiteral("prefs.json"))), keychain);
    deps.preferences = preferences;
    deps.flavor = Flavor::production;
    deps.apiBase = root + QStringLiteral("/api");
    deps.network = &network;
    deps.scheduler = &time;
    // This client is built from deps while deps.refreshTokens is still empty, because it is part
    // of what fills that field. The clients below are built afterwards and get deps with it set,
    // so this statement has to stay ahead of them.
    deps.refreshTokens = std::make_shared<RefreshTokenRepositoryImpl>(
        preferences,
        std::make_shared<RefreshTokenRemoteDataSource>(std::make_shared<RefreshTokenAppServerApiClient>(deps)));
    // The repositories share one preferences object and one set of client dependencies, so they
    // work on the same stored state. Only auth signs in below; user and mainRepository have no
    // sign-in of their own.
    auto auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSource>(
        std::make_shared<AuthApiService>(std::make_shared<AuthAppServerApiClient>(deps)), preferences));
    auto user = std::make_shared<UserRepositoryImpl>(
        std::make_shared<UserRemoteDataSource>(
            std::make_shared<UserApiService>(std::make_shared<UserAppServerApiClient>(deps)), preferences),
        preferences);
    auto mainRepository = std::make_shared<LocaleRepositoryImpl>(std::make_shared<MainRemoteDataSource>(
        std::make_shared<MainApiService>(std::make_shared<MainAppServerApiClient>(deps)), preferences));
    // Waits for the reply, as the user loaded at the end of SetUp belongs to this session. The
    // assertion tests two things: that the request succeeded, and that its answer was true.
    const RemoteResult<bool> signedIn = runSync(RequestLoginUseCase(auth).execute(accountUser, kPassword), 10s);
    ASSERT_TRUE(signedIn && *signedIn) << "the devbackend account did not sign in";

    // A use case not assigned here keeps its default, so a screen that starts to use another one
    // needs a line here too. The FAQ and language ones come from mainRepository, the account ones
    // from auth and user.
    useCases = std::make_shared<app::AppUseCases>();
    useCases->fetchIsAuthUseCase = std::make_shared<FetchIsAuthUseCase>(auth);
    useCases->requestLogoutUseCase = std::make_shared<RequestLogoutUseCase>(auth);
    useCases->fetchUserUseCase = std::make_shared<FetchUserUseCase>(user);
    useCases->fetchPersonalInfoUseCase = std::make_shared<FetchPersonalInfoUseCase>(user);
    useCases->fetchActiveUserPlan = std::make_shared<FetchActiveUserPlan>(user);
    useCases->fetchTrafficQuotaUseCase = std::make_shared<FetchTrafficQuotaUseCase>(user);
    useCases->fetchTicketsUseCase = std::make_shared<FetchTicketsUseCase>(user);
    useCases->recoveryPasswordUseCase = std::make_shared<RecoveryPasswordUseCase>(user);
    useCases->deleteAccountUseCase = std::make_shared<DeleteAccountUseCase>(user);
    useCases->fetchInviteUsersUseCase = std::make_shared<FetchInviteUsersUseCase>(user);
    useCases->fetchCouponsListUseCase = std::make_shared<FetchCouponsListUseCase>(user);
    useCases->setCouponUseCase = std::make_shared<SetCouponUseCase>(user);
    useCases->fetchDeviceSessionsUseCase = std::make_shared<FetchDeviceSessionsUseCase>(user);
    useCases->deleteDeviceSessionUseCase = std::make_shared<DeleteDeviceSessionUseCase>(user);
    useCases->deleteOtherDeviceSessionsUseCase = std::make_shared<DeleteOtherDeviceSessionsUseCase>(user);
    useCases->fetchFaqListUseCase = std::make_shared<FetchFaqListUseCase>(mainRepository);
    useCases->fetchLocalizationUseCase = std::make_shared<FetchLocalizationUseCase>(mainRepository);
    useCases->updateLocalizationUseCase = std::make_shared<UpdateLocalizationUseCase>(mainRepository);

    shells = test::shellStoresMakingNothing();
    router = std::make_shared<app::Router>(shells);
    navigation = std::make_shared<AppNavigationService>();
    // Navigation gets a bare pointer and does not keep the router alive. The class declares router
    // before navigation, so it is destroyed after it.
    navigation->setRouter(router.get());
    navigation->setViewAttached(true);
    navigation->snackBars().attach(true);
    // The host is also the context object of the connection, so the connection ends with it. Texts
    // are appended in the order they were requested, repeated ones included; the type is dropped.
    QObject::connect(&navigation->snackBars(), &SnackBarHost::showRequested, &navigation->snackBars(),
                     [this](const QString &text, SnackBarType) { snackBars << text; });
    router->go(QStringLiteral("/account"));
    texts = std::make_shared<EnglishTexts>();

    NetworkRequestHandler::Dependencies handler;
    handler.navigation = navigation;
    handler.texts = texts;
    handler.canImportEndpoint = [] { return false; };
    requestHandler = std::make_shared<NetworkRequestHandler>(std::move(handler));

    ReferralService::Dependencies referralDependencies;
    referralDependencies.useCases = useCases;
    referralDependencies.requestHandler = requestHandler;
    // The referral and user services need each other: this one asks for the current user's id, the
    // other for the coupons list. The lambda reads the users member when it is called, not now
    // while it is still null, which lets the services be built one after the other. It must not be
    // called before users is assigned below.
    referralDependencies.currentUserId = [this] { return users->currentUser().value().id; };
    referrals = std::make_shared<ReferralService>(std::move(referralDependencies));

    UserService::Dependencies userDependencies;
    userDependencies.useCases = useCases;
    userDependencies.requestHandler = requestHandler;
    userDependencies.bus = std::make_shared<AppEventBus>();
    userDependencies.openRoute = [this](const QString &location) { router->go(location); };
    userDependencies.fetchCouponsList = [this] { return referrals->fetchCouponsList(); };
    users = std::make_shared<UserService>(std::move(userDependencies));
    main = std::make_shared<MainService>(
        MainService::Dependencies{useCases, nullptr, OutsideAddresses::fromBuild(), [this](const QUrl &url) {
                                      // Writes the link down and reports success, so the code
                                      // under test goes on as if the page had opened.
                                      openedLinks << url.toString();
                                      return true;
                                  }});
    // The callback gives the C locale rather than the machine's, so the outcome does not depend on
    // where the test runs. The language is loaded before the catalog store is built on it.
    locale = std::make_shared<LocaleService>(useCases, LocaleService::AfterChange{}, [] { return QLocale::c(); });
    runSync(locale->init(), 10s);
    catalog = std::make_shared<CatalogService>(useCases, requestHandler);
    catalogStore = std::make_unique<CatalogStore>(catalog, locale);

    userStore = std::make_unique<UserStore>(UserStore::Dependencies{users, main, navigation, texts, {}, {}});
    MainStore::Dependencies mainDependencies;
    mainDependencies.main = main;
    mainDependencies.users = users;
    mainDependencies.navigation = navigation;
    mainDependencies.texts = texts;
    mainDependencies.logsEnabled = [] { return false; };
    mainStore = std::make_unique<MainStore>(std::move(mainDependencies));
    linksStore = std::make_unique<OutsideLinksStore>(nullptr, OutsideAddresses::fromBuild());
    // Comes last because loading the user may call back into the router and the referral service,
    // which must exist by then. The result of init is not looked at; the error flag checked next
    // tells whether the user was loaded.
    runSync(users->init(), 10s);
    ASSERT_FALSE(users->isErrorInitUser().value());
}

// The order matters: the view goes first, while the stores its QML bindings read are still alive,
// and the warnings are read last, so those raised during the teardown count as well.
void AccountScreensBackend::TearDown()
{
    view.reset();
    // Objects given to deleteLater are freed by an event loop, and none is running here, so their
    // deletion is delivered by hand while the members they may use still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    backend.kill();
    // The kill is only a request. Waiting up to 5 seconds for the exit keeps the QProcess from
    // being destroyed with its program still running, which Qt warns about.
    backend.waitForFinished(5000);
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
}

// Each call replaces the view, so items from an earlier call must not be used afterwards. A load
// that fails marks the test as failed but still returns null, which the caller has to expect.
QQuickItem *AccountScreensBackend::show(const QString &qml, const QHash<QString, QObject *> &more)
{
    view = std::make_unique<KitView>(380, 575);
    QQmlContext *context = view->engine().rootContext();
    context->setContextProperty(QStringLiteral("testUserStore"), userStore.get());
    context->setContextProperty(QStringLiteral("testMainStore"), mainStore.get());
    context->setContextProperty(QStringLiteral("testCatalogStore"), catalogStore.get());
    context->setContextProperty(QStringLiteral("testLinksStore"), linksStore.get());
    // Set after the four stores, so an entry with one of their names takes its place, and before
    // the load, because bindings look the names up while the items are created. The context does
    // not own these objects; the caller keeps them alive.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        context->setContextProperty(it.key(), it.value());
    QQuickItem *made = view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n") + qml);
    EXPECT_NE(made, nullptr) << view->errors().toStdString();
    view->settle();
    return made;
}

// A missing item, or a call before show, fails the test and returns null without ending it, so a
// caller that goes on to use the item checks it first.
QQuickItem *AccountScreensBackend::item(const QString &name)
{
    QQuickItem *found = view ? view->find(name) : nullptr;
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// The condition is tested before the clock, so one that already holds returns true even with a
// limit of 0, and one met during the last wait still counts. A timeout only returns false; the
// caller has to assert on it.
bool AccountScreensBackend::waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    // The condition may hold before the screen has caught up with it, so the view is settled
    // before the caller looks at items.
    if (view)
        view->settle();
    return true;
}

// The path is given without its prefix: "/user" is scripted as "/api/user". The call returns only
// once the backend has answered, so a request made next cannot overtake the script.
void AccountScreensBackend::failNext(const QString &method, const QString &apiPath, int status, const QByteArray &body)
{
    QJsonObject script{{QStringLiteral("method"), method},
                       {QStringLiteral("path"), QStringLiteral("/api") + apiPath},
                       {QStringLiteral("status"), status}};
    const QJsonDocument reply = QJsonDocument::fromJson(body);
    // An empty body, invalid JSON or an array is no object, and the script then goes out without a
    // "body" entry.
    if (reply.isObject())
        script.insert(QStringLiteral("body"), reply.object());
    QNetworkRequest request(QUrl(root + QStringLiteral("/__control/fail")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *answer = network.post(request, QJsonDocument(script).toJson());
    ASSERT_TRUE(waitFor([answer] { return answer->isFinished(); }));
    // This is the status of the control request itself, not the scripted one, which the screen's
    // own request meets later.
    EXPECT_EQ(answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
        << answer->readAll().toStdString();
    answer->deleteLater();
}

QObject *AccountScreensBackend::topDialogModel() const
{
    return topDialogModelOf(navigation->dialogs());
}

// Settling shows what the answer changed at once. If the answer starts a request, its outcome
// still needs waitFor.
void AccountScreensBackend::answerTopDialog(bool confirm)
{
    answerTopConfirmation(navigation->dialogs(), confirm);
    if (view)
        view->settle();
}

void AccountScreensBackend::typeInto(const QString &fieldName, const QString &text)
{
    QQuickItem *field = item(fieldName);
    ASSERT_NE(field, nullptr);
    auto *input = field->findChild<QQuickItem *>(QStringLiteral("inputText"));
    ASSERT_NE(input, nullptr);
    view->click(input);
    input->forceActiveFocus();
    // Each UTF-16 unit is sent as its own key click that carries the text and no real key code, so
    // "ab" makes two clicks. A character outside the basic plane would arrive as two halves.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, &view->window(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    view->settle();
}

std::unique_ptr<ReferralStore> AccountScreensBackend::makeReferralStore(std::function<QString()> signUpPage)
{
    ReferralStore::Dependencies dependencies{referrals, navigation, texts, {}, {}};
    // Read from the current user at each call, so a user loaded later is reflected. The lambda
    // holds the fixture, so the store must not be used after it.
    dependencies.referralCode = [this] { return users->currentUser().value().inviteLink; };
    dependencies.signUpPage = std::move(signUpPage);
    return std::make_unique<ReferralStore>(std::move(dependencies));
}

std::unique_ptr<DeviceSessionsStore> AccountScreensBackend::makeSessionsStore()
{
    // Made anew for each call, so two stores from this function do not share a service.
    auto service =
        std::make_shared<DeviceSessionsService>(DeviceSessionsService::Dependencies{useCases, requestHandler});
    return std::make_unique<DeviceSessionsStore>(DeviceSessionsStore::Dependencies{service, navigation, texts});
}

} // namespace orlix::test
