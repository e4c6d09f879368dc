/*
 * Builds the splash store, the onboarding flow and the two services behind push notifications out
 * of the locator. The splash store reaches its neighbours through small adapters for sign-in, VPN
 * and navigation, and through callbacks that start coroutine helpers for notifications, version
 * check and catalogue. In the other direction, the onboarding pages' actions go back to that store
 * through SplashOnboardingFlow. Some services are looked up at call time, while the others are
 * fetched as the store is made and must be obtainable by then. The lookups hold the locator by
 * reference, so it must outlive them.
 */
#include "app/di/splash_wiring.h"

#include "app/di/app_use_cases.h"
#include "app/di/auth_service_for_splash.h"
#include "app/navigation/app_navigation_service.h"
#include "app/onboarding/onboarding_flow.h"
#include "app/router/router.h"
#include "app/services/auth/auth_service.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/locale/locale_service.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/notifications/push_token_service.h"
#include "app/services/version_check/version_check_service.h"
#include "app/services/vpn/vpn_service.h"
#include "app/splash/internet_check.h"
#include "app/splash/splash_store.h"
#include "data/dev/dev_config.h"
#include "data/preference/key_value_store.h"
#include "platform/api/connectivity.h"
#include "platform/api/local_notifications.h"
#include "platform/api/push_provider.h"
#include "shared/async/scheduler.h"
#include "shared/config/build_config.h"
#include "shared/di/service_locator.h"

#include <QUrl>

namespace orlix::app {

namespace {

// The neighbours are looked up when the flow first needs them, not when the
// store is made at registration: the engine and the window come later.
template <typename T>
using Lookup = std::function<std::shared_ptr<T>()>;

// The returned function asks the locator again on each call and caches nothing, so T has to be
// registered by the first call, not when the lookup is created.
template <typename T>
Lookup<T> lookupIn(ServiceLocator &locator)
{
    return [&locator] { return locator.get<T>(); };
}

// Answers the splash flow's VPN questions by forwarding each to the VpnService found at that
// moment, so this adapter can exist before the service does.
class VpnServiceForSplash final : public SplashVpn {
public:
    explicit VpnServiceForSplash(Lookup<VpnService> vpn) : vpn_(std::move(vpn)) {}
    SharedFuture<void> initialization() const override { return vpn_()->initialization(); }
    VPNStatus vpnStatus() const override { return vpn_()->vpnStatus(); }
    QCoro::Task<> disconnectRequest() override
    {
        // The shared pointer returned by vpn_() is released at the end of this statement, so the
        // service needs another owner while the disconnect is awaited.
        auto disconnecting = vpn_()->disconnectRequest();
        co_await std::move(disconnecting);
    }

private:
    Lookup<VpnService> vpn_;
};

// Forwards to the navigation service found at the time of each call; making this adapter does not
// request that service from the locator.
class NavigationForSplash final : public SplashNavigation {
public:
    explicit NavigationForSplash(Lookup<AppNavigationService> navigation) : navigation_(std::move(navigation)) {}
    void go(const QString &location, const QVariant &extra) override { navigation_()->go(location, extra); }
    void push(const QString &location, const QVariant &extra) override { navigation_()->push(location, extra); }
    void pop() override { navigation_()->pop(); }
    QCoro::Task<> showAlertDialog(NavigationService::DialogBuilder builder, bool barrierDismissible) override
    {
        return navigation_()->showAlertDialog(std::move(builder), barrierDismissible);
    }
    QCoro::Task<> nextFrame() override { return navigation_()->nextFrame(); }

private:
    Lookup<AppNavigationService> navigation_;
};

// The host of the backend the application talks to, unless the build names
// a probe host of its own: a name lookup of it says whether the backend can
// be reached at all.
QString probeHostOf(ServiceLocator &locator)
{
    // The choice falls in order on the build's probe host, the host of DevConfig's effective base
    // URL, and an empty string when there is no DevConfig. QUrl::host leaves out scheme, port and
    // path, so a base with port 8443 and a path yields the host name alone.
    const QString configured = QString::fromLatin1(build::internetProbeHost);
    if (!configured.isEmpty())
        return configured;
    const auto devConfig = locator.getIfRegistered<DevConfig>();
    return devConfig ? QUrl(devConfig->effectiveBaseUrl()).host() : QString();
}

// This helper and the ones below are free coroutines with by-value parameters, so the coroutine
// frame owns the service until the work ends. A lambda that was itself a coroutine would keep its
// captures in the closure object, which could be destroyed while the task is still suspended.
QCoro::Task<> setupNotifications(std::shared_ptr<NotificationService> notifications)
{
    auto setup = notifications->setupNotificationsConfig();
    co_await std::move(setup);
}

QCoro::Task<> requestPermissions(std::shared_ptr<NotificationService> notifications)
{
    auto asking = notifications->requestNotificationPermissions();
    co_await std::move(asking);
}

QCoro::Task<VersionCheckData> checkVersion(std::shared_ptr<VersionCheckService> versions)
{
    auto checking = versions->check();
    co_return co_await std::move(checking);
}

// The version data is owned by this coroutine and then moved into the dialog call, so the caller
// need not keep it while the dialog is showing.
QCoro::Task<> showSoftUpdate(std::shared_ptr<VersionCheckService> versions, VersionCheckData data)
{
    auto showing = versions->showSoftUpdateDialog(std::move(data));
    co_await std::move(showing);
}

QCoro::Task<> reloadCatalogue(std::shared_ptr<CatalogService> catalog)
{
    auto loading = catalog->init();
    co_await std::move(loading);
}

// What the greeting and the notification request ask of the start-up flow.
class SplashOnboardingFlow final : public OnboardingFlow {
public:
    explicit SplashOnboardingFlow(std::shared_ptr<SplashStore> splash) : splash_(std::move(splash)) {}
    void acceptTerms() override { splash_->acceptTerms(); }
    void openDocument(const QString &contentKey, const QString &title) override
    {
        splash_->openDocument(contentKey, title);
    }
    void allowNotifications() override { splash_->allowNotifications(); }

private:
    // Shared ownership keeps the splash store alive for as long as anything holds this flow.
    std::shared_ptr<SplashStore> splash_;
};

} // namespace

std::shared_ptr<OnboardingFlow> makeOnboardingFlow(ServiceLocator &locator)
{
    return std::make_shared<SplashOnboardingFlow>(locator.get<SplashStore>());
}

std::shared_ptr<PushTokenService> makePushTokenService(ServiceLocator &locator)
{
    auto preferences = locator.get<KeyValueStore>();
    PushTokenService::Storage storage;
    // Reading and writing must use the same kTokenKey, or a token saved in one run would not be
    // found in the next. Both lambdas share ownership of the preference store.
    storage.read = [preferences] { return preferences->getString(QString::fromLatin1(PushTokenService::kTokenKey)); };
    storage.write = [preferences](const QString &token) {
        preferences->setString(QString::fromLatin1(PushTokenService::kTokenKey), token);
    };
    return std::make_shared<PushTokenService>(std::move(storage));
}

std::shared_ptr<NotificationService> makeNotificationService(ServiceLocator &locator)
{
    NotificationService::Dependencies dependencies;
    dependencies.useCases = locator.get<AppUseCases>();
    // A runner may offer neither push messaging nor local notifications, so this pointer and the
    // next can be null. The use cases and the token keeper are fetched with get and so are treated
    // as required.
    dependencies.messaging = locator.getIfRegistered<platform::PushMessaging>();
    dependencies.localNotifications = locator.getIfRegistered<platform::LocalNotifications>();
    dependencies.tokens = locator.get<PushTokenService>();
    dependencies.scheduler = &Scheduler::system();
    dependencies.appVersion = QString::fromLatin1(build::appVersion);
    return std::make_shared<NotificationService>(std::move(dependencies));
}

std::shared_ptr<SplashStore> makeSplashStore(ServiceLocator &locator)
{
    // The notification and catalogue services are fetched right away and held by the callbacks
    // below, so both must be obtainable when the splash store is made.
    auto notifications = locator.get<NotificationService>();
    auto catalog = locator.get<CatalogService>();
    // Asked when the flow runs, not now: the version check is lazy.
    auto versions = [&locator] { return locator.get<VersionCheckService>(); };

    SplashStore::Dependencies dependencies;
    dependencies.auth = std::make_shared<AuthServiceForSplash>(locator.get<AuthService>());
    // The VPN and navigation adapters receive lookups, not services, whereas AuthService and
    // LocaleService are requested from the locator here.
    dependencies.vpn = std::make_shared<VpnServiceForSplash>(lookupIn<VpnService>(locator));
    dependencies.locale = locator.get<LocaleService>();
    dependencies.navigation = std::make_shared<NavigationForSplash>(lookupIn<AppNavigationService>(locator));
    ConnectivityInternetCheck::Dependencies internet;
    internet.connectivity = locator.getIfRegistered<platform::Connectivity>();
    // Worked out each time the check asks for it, so the probe uses the base URL in effect at that
    // moment and not the one at start-up.
    internet.probeHost = [&locator] { return probeHostOf(locator); };
    internet.scheduler = &Scheduler::system();
    dependencies.internet = std::make_shared<ConnectivityInternetCheck>(std::move(internet));
    dependencies.scheduler = &Scheduler::system();
    dependencies.setupNotifications = [notifications] { return setupNotifications(notifications); };
    dependencies.requestNotificationPermissions = [notifications] { return requestPermissions(notifications); };
    // The service is looked up when the callback runs, and the resulting pointer is passed by
    // value into the coroutine, which then keeps the service alive until the check ends.
    dependencies.checkVersion = [versions] { return checkVersion(versions()); };
    dependencies.showSoftUpdateDialog = [versions](VersionCheckData data) {
        return showSoftUpdate(versions(), std::move(data));
    };
    // A reload goes through CatalogService::init; the lambda's own copy of the pointer keeps the
    // service alive between runs.
    dependencies.reloadCatalogue = [catalog] { return reloadCatalogue(catalog); };
    return std::make_shared<SplashStore>(std::move(dependencies));
}

} // namespace orlix::app
