#include "app/di/app_use_cases.h"
#include "app/di/auth_service_for_splash.h"
#include "app/di/preference_settings_storage.h"
#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/services/auth/auth_service.h"
#include "app/services/locale/locale_service.h"
#include "app/splash/internet_check.h"
#include "app/splash/splash_store.h"
#include "app/stores/settings_storage_notice.h"
#include "data/preference/key_value_store.h"
#include "platform/api/connectivity.h"
#include "shared/events/app_event_bus.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "support/fakes/base_auth_repository.h"
#include "support/manual_time.h"
#include "support/run_sync.h"
#include "unit/app/services/catalog/scripted_catalog_backend.h"
#include "unit/app/splash/splash_fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::FakeAuth;
using test::FakeVpn;
using test::RecordingSplashNavigation;
using test::ScriptedInternet;

class SplashStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::resetForTesting();
        Log::setEnabled(true);
        backend->storedLanguage = QStringLiteral("en");
    }
    void TearDown() override
    {
        // A set-up the flow stopped waiting for ends here, as a real one does,
        // and virtual time runs past the route's delay: a flow left waiting
        // on either would wait for ever in a frame nothing frees.
        hanging.setValue();
        settle(SplashStore::kRouteDelay);
        Log::resetForTesting();
    }

    // Made as the locator makes it: the language loads, then the flow runs.
    void makeStore(std::shared_ptr<SplashAuth> signIn = nullptr)
    {
        SplashStore::Dependencies d;
        d.auth = signIn ? std::move(signIn) : auth;
        d.vpn = vpn;
        d.locale = std::make_shared<LocaleService>(test::ScriptedCatalogBackend::useCases(backend),
                                                   LocaleService::AfterChange{});
        d.navigation = navigation;
        d.internet = internet;
        d.scheduler = &time;
        d.setupNotifications = [this]() -> QCoro::Task<> {
            ++setups;
            if (setupHangs) {
                const SharedFuture<void> never = hanging.future();
                co_await never;
            }
        };
        d.requestNotificationPermissions = [this]() -> QCoro::Task<> {
            ++permissionRequests;
            co_return;
        };
        d.checkVersion = [this]() -> QCoro::Task<VersionCheckData> {
            ++versionChecks;
            co_return version;
        };
        d.showSoftUpdateDialog = [this](VersionCheckData data) -> QCoro::Task<> {
            offered << data.latestVersion;
            co_return;
        };
        d.reloadCatalogue = [this]() -> QCoro::Task<> {
            catalogueReloadsBeforeRoute << navigation->gone.size();
            co_return;
        };
        store = std::make_unique<SplashStore>(std::move(d));
    }
    // Runs the event loop and virtual time on until nothing more happens.
    void settle(std::chrono::milliseconds span = 0ms)
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (span > 0ms)
            time.advance(span);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QStringList lines(const char *name) const
    {
        QStringList found;
        for (const LogEntry &entry : LogBuffer::instance().snapshot(QString::fromLatin1(name)))
            found << entry.message;
        return found;
    }

    test::ManualTime time;
    std::shared_ptr<test::ScriptedCatalogBackend> backend = std::make_shared<test::ScriptedCatalogBackend>();
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<FakeVpn> vpn = std::make_shared<FakeVpn>();
    std::shared_ptr<RecordingSplashNavigation> navigation = std::make_shared<RecordingSplashNavigation>();
    std::shared_ptr<ScriptedInternet> internet = std::make_shared<ScriptedInternet>();
    VersionCheckData version;
    bool setupHangs = false;
    SharedPromise<void> hanging;
    int setups = 0;
    int permissionRequests = 0;
    int versionChecks = 0;
    QStringList offered;
    QList<qsizetype> catalogueReloadsBeforeRoute;
    std::unique_ptr<SplashStore> store;
};

TEST_F(SplashStoreTest, EachRoadOutOfTheSplash)
{
    const VersionCheckData soft{VersionCheckResult::softUpdate, QStringLiteral("2.0.0"), QStringLiteral("2.0.0")};
    const VersionCheckData forced{VersionCheckResult::forceUpdate, QStringLiteral("9.0.0"), QStringLiteral("9.0.0")};
    struct Case {
        const char *name;
        VersionCheckData version;
        bool privacy;
        bool signedIn;
        bool internet;
        QStringList gone;
        QStringList offered;
        int internetChecks;
        bool noInternetShown;
    } cases[] = {
        {"forced update", forced, false, true, true, {"/force_update"}, {}, 0, false},
        {"terms not accepted", soft, true, true, true, {"/greeting"}, {"2.0.0"}, 0, false},
        {"signed in", soft, false, true, true, {"/home"}, {"2.0.0"}, 1, false},
        {"signed out", VersionCheckData{}, false, false, true, {"/auth"}, {}, 1, false},
        {"no internet", soft, false, true, false, {}, {}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        navigation = std::make_shared<RecordingSplashNavigation>();
        internet = std::make_shared<ScriptedInternet>();
        internet->fallback = c.internet;
        offered.clear();
        version = c.version;
        auth->privacy = c.privacy;
        auth->auth = c.signedIn;
        makeStore();
        settle();
        // The main area and sign-in open two seconds after the check.
        if (c.internetChecks && c.internet) {
            EXPECT_TRUE(navigation->gone.isEmpty());
            settle(SplashStore::kRouteDelay);
        }
        EXPECT_EQ(navigation->gone, c.gone);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(internet->asks, c.internetChecks);
        EXPECT_EQ(store->hasNoInternet(), c.noInternetShown);
        EXPECT_FALSE(store->isRetrying());
        if (c.gone == QStringList{"/home"}) {
            EXPECT_EQ(navigation->lastExtra.toMap().value("isNotBackground"), QVariant(true));
        }
        if (!c.offered.isEmpty()) {
            EXPECT_EQ(navigation->frames, 1);
        }
    }
}

TEST_F(SplashStoreTest, AVpnStillConnectedIsQuestionedAndEachAnswerHasItsRoad)
{
    vpn->status = VPNStatus::connected;
    internet->answers = {false, true, false};
    makeStore();
    settle();
    ASSERT_TRUE(navigation->open);
    // A click beside the question must not dismiss it.
    EXPECT_EQ(navigation->dismissible, QList<bool>{false});
    auto *question = qobject_cast<ConfirmationAlertDialogModel *>(navigation->dialog.get());
    ASSERT_NE(question, nullptr);
    EXPECT_STREQ(question->metaObject()->className(), "orlix::NoInternetDialogModel");

    // Confirm: the VPN goes down and the check runs again, finding the internet.
    question->confirm();
    settle(SplashStore::kRouteDelay);
    EXPECT_EQ(vpn->disconnects, 1);
    EXPECT_EQ(navigation->gone, QStringList{"/auth"});

    // Cancel: the retry screen.
    vpn->status = VPNStatus::connected;
    auto again = store->checkInternetOnEnter();
    settle();
    ASSERT_TRUE(navigation->open);
    qobject_cast<ConfirmationAlertDialogModel *>(navigation->dialog.get())->cancel();
    test::runSync(std::move(again));
    EXPECT_TRUE(store->hasNoInternet());
    EXPECT_FALSE(store->isRetrying());
    EXPECT_EQ(vpn->disconnects, 1);
    EXPECT_EQ(navigation->pops, 2);
}

TEST_F(SplashStoreTest, ARetryReloadsTheCatalogueBeforeGoingOnAndAFailedOneShowsTheButtonAgain)
{
    internet->answers = {false, false, true, true};
    makeStore();
    settle();
    ASSERT_TRUE(store->hasNoInternet());

    auto failed = store->refresh();
    test::runSync(std::move(failed));
    EXPECT_TRUE(store->hasNoInternet());
    EXPECT_FALSE(store->isRetrying());
    EXPECT_TRUE(catalogueReloadsBeforeRoute.isEmpty());

    auto retry = store->refresh();
    settle(SplashStore::kRouteDelay);
    test::runSync(std::move(retry));
    EXPECT_FALSE(store->hasNoInternet());
    EXPECT_EQ(catalogueReloadsBeforeRoute, QList<qsizetype>{0});
    EXPECT_EQ(navigation->gone, QStringList{"/auth"});
}

TEST_F(SplashStoreTest, ANotificationSetupThatNeverEndsHoldsTheFlowExactlyTenSecondsAndIsNotReported)
{
    setupHangs = true;
    int reports = 0;
    QStringList reported;
    Log::setOnError(
        [&](const ErrorObject &error, const std::optional<StackTrace> &, const std::optional<QString> &, bool) {
            ++reports;
            reported << error.text;
        });
    makeStore();
    settle(SplashStore::kNotificationSetupLimit - 1ms);
    EXPECT_EQ(versionChecks, 0);
    settle(1ms);
    EXPECT_EQ(versionChecks, 1);
    EXPECT_TRUE(lines("notifications").contains("Notification setup timed out during app startup"))
        << lines("notifications").join('\n').toStdString() << " | " << lines("SplashStore").join('\n').toStdString();
    EXPECT_EQ(reports, 0) << reported.join('\n').toStdString();
}

TEST_F(SplashStoreTest, ConcurrentCallersShareOneRunAndALaterCallRunsAgain)
{
    internet->fallback = true;
    makeStore();
    settle();
    // The language reaction started it; two more callers join.
    auto first = store->loadData();
    auto second = store->loadData();
    settle(SplashStore::kRouteDelay);
    test::runSync(std::move(first));
    test::runSync(std::move(second));
    EXPECT_EQ(versionChecks, 1);
    EXPECT_EQ(setups, 1);

    auto later = store->loadData();
    settle(SplashStore::kRouteDelay);
    test::runSync(std::move(later));
    EXPECT_EQ(versionChecks, 2);
}

TEST_F(SplashStoreTest, TheOnboardingActionsGoWhereTheyShould)
{
    auth->privacy = true;
    makeStore();
    settle();
    ASSERT_EQ(navigation->gone, QStringList{"/greeting"});
    store->openDocumentsScreen(QStringLiteral("terms"), QStringLiteral("Terms"));
    EXPECT_EQ(navigation->pushed, QStringList{"/agreement"});
    EXPECT_EQ(navigation->lastExtra.toMap().value("contentKey"), QVariant("terms"));
    test::runSync(store->saveSpParam());
    EXPECT_EQ(navigation->gone.last(), "/notif_permit");
    EXPECT_FALSE(store->isShowPrivacy());
    test::runSync(store->requestPermissions());
    settle(SplashStore::kRouteDelay);
    EXPECT_EQ(permissionRequests, 1);
    EXPECT_EQ(navigation->gone.mid(2), (QStringList{"/splash", "/auth"}));
}

// The sign-in flags kept where the application keeps them, through the
// preference store; `forgets` makes a store that answers a failed save and
// keeps nothing of it.
class PreferenceAuth final : public test::BaseAuthRepository {
public:
    explicit PreferenceAuth(std::shared_ptr<KeyValueStore> store) : store_(std::move(store)) {}
    QCoro::Task<bool> fetchIsAuth() override { co_return false; }
    QCoro::Task<bool> saveSpParam(QString key, QString value) override
    {
        co_return forgets ? false : store_->setString(key, value);
    }
    QCoro::Task<QString> fetchSpParam(QString key) override { co_return store_->getString(key).value_or(QString()); }
    bool forgets = false;

private:
    std::shared_ptr<KeyValueStore> store_;
};

// The first run on a disk that keeps nothing: the consent holds for the run,
// so after the notification request the flow goes on to the sign-in instead
// of back to the greeting, and the notice the first-run pages show is up.
TEST_F(SplashStoreTest, AConsentThatCannotBeSavedHoldsForTheRunAndTheFirstRunDoesNotLoop)
{
    for (const bool storeForgets : {false, true}) {
        SCOPED_TRACE(storeForgets ? "a store that forgets a failed save" : "a settings folder that cannot be used");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // A file where the settings folder belongs: nothing can be read or
        // saved there, whoever runs the test.
        QFile blocker(dir.filePath(QStringLiteral("OrlixVPN")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto preferences = KeyValueStore::load(dir.filePath(QStringLiteral("OrlixVPN/preferences.json")));
        auto repository = std::make_shared<PreferenceAuth>(preferences);
        repository->forgets = storeForgets;
        AuthService::UseCases cases;
        cases.fetchIsAuth = std::make_shared<FetchIsAuthUseCase>(repository);
        cases.fetchSpParam = std::make_shared<FetchSpParamUseCase>(repository);
        cases.saveSpParam = std::make_shared<SaveSpParamUseCase>(repository);
        auto service = std::make_shared<AuthService>(std::make_shared<AppEventBus>(), nullptr, cases);
        navigation->gone.clear();
        permissionRequests = 0;
        makeStore(std::make_shared<app::AuthServiceForSplash>(service));
        settle();
        ASSERT_EQ(navigation->gone, QStringList{"/greeting"});
        if (!storeForgets) {
            const SettingsStorageNotice notice(std::make_shared<PreferenceSettingsStorage>(preferences));
            EXPECT_TRUE(notice.keptForThisRunOnly());
            EXPECT_EQ(notice.folder(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("OrlixVPN"))));
        }

        test::runSync(store->saveSpParam());
        test::runSync(store->requestPermissions());
        settle(SplashStore::kRouteDelay);

        EXPECT_EQ(navigation->gone, (QStringList{"/greeting", "/notif_permit", "/splash", "/auth"}));
        EXPECT_EQ(permissionRequests, 1);
        EXPECT_FALSE(store->isShowPrivacy());
        store.reset();
    }
}

// The internet check's table: the system's links, then the lookup.
class FakeConnectivity final : public platform::Connectivity {
public:
    QFuture<QList<platform::ConnectivityResult>> checkConnectivity() override
    {
        ++asks;
        if (fails) {
            QPromise<QList<platform::ConnectivityResult>> promise;
            promise.start();
            promise.setException(std::make_exception_ptr(std::runtime_error("no answer")));
            promise.finish();
            return promise.future();
        }
        return QtFuture::makeReadyFuture(links);
    }
    QList<platform::ConnectivityResult> links;
    bool fails = false;
    int asks = 0;
};

TEST(InternetCheck, LinksThenALookupWithinThreeSeconds)
{
    using platform::ConnectivityResult;
    struct Case {
        const char *name;
        QList<ConnectivityResult> links;
        bool linksFail;
        std::optional<std::chrono::milliseconds> lookupAfter; // none: the lookup never answers
        QList<QHostAddress> addresses;
        bool lookedUp;
        bool online;
    } cases[] = {
        {"no link at all", {ConnectivityResult::none}, false, 0ms, {QHostAddress::LocalHost}, false, false},
        {"links unknown to the system", {ConnectivityResult::other}, false, 0ms, {QHostAddress::LocalHost}, true, true},
        {"the question fails", {}, true, 0ms, {QHostAddress::LocalHost}, false, false},
        {"an answer in time", {ConnectivityResult::wifi}, false, 2999ms, {QHostAddress::LocalHost}, true, true},
        {"an answer after three seconds",
         {ConnectivityResult::wifi},
         false,
         3001ms,
         {QHostAddress::LocalHost},
         true,
         false},
        {"no address", {ConnectivityResult::ethernet}, false, 0ms, {}, true, false},
        {"an empty address", {ConnectivityResult::ethernet}, false, 0ms, {QHostAddress()}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualTime time;
        auto connectivity = std::make_shared<FakeConnectivity>();
        connectivity->links = c.links;
        connectivity->fails = c.linksFail;
        int lookups = 0;
        ConnectivityInternetCheck::Dependencies d;
        d.connectivity = connectivity;
        d.probeHost = [] { return QStringLiteral("probe.orlix.test"); };
        d.scheduler = &time;
        d.lookup = [&](const QString &host) -> QCoro::Task<QList<QHostAddress>> {
            // Read before the wait: a lookup that outlives the check outlives
            // this closure too.
            ++lookups;
            EXPECT_EQ(host, "probe.orlix.test");
            const QList<QHostAddress> addresses = c.addresses;
            test::ManualTime &clock = time;
            co_await clock.delay(*c.lookupAfter);
            co_return addresses;
        };
        ConnectivityInternetCheck check(d);
        auto asking = check.isInternetAvailable();
        QCoreApplication::processEvents();
        time.advance(4s);
        EXPECT_EQ(test::runSync(std::move(asking)), c.online);
        EXPECT_EQ(lookups > 0, c.lookedUp);
    }
}

} // namespace
} // namespace orlix
