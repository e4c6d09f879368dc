/*
 * Records how the process's services and stores are made and joined to one another. Lazy entries
 * are only noted down, while those passed to registerSingleton are made on the spot and need
 * whatever they ask for registered before them. The request handler therefore comes before the
 * services, and the services before the stores. Helper functions fill the larger dependency
 * structs. Many collaborators are reached through callbacks that ask the locator at call time,
 * which breaks circles between services and leaves the VPN unmade until it is wanted. These
 * callbacks hold the locator by reference, so it must outlive the entries.
 */
#include "app/di/app_registrations.h"

#include "app/auth/auth_store.h"
#include "app/common_ui/layout_constants.h"
#include "app/di/app_use_cases.h"
#include "app/di/preference_settings_storage.h"
#include "app/di/preference_snooze_storage.h"
#include "app/di/splash_wiring.h"
#include "app/di/vpn_services.h"
#include "app/main_flow/main_flow_state.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/store_messages.h"
#include "app/navigation/text_lookup.h"
#include "app/onboarding/onboarding_flow.h"
#include "app/router/router.h"
#include "app/router/shell_scope.h"
#include "app/services/app_config/app_config_coordinators.h"
#include "app/services/app_config/app_config_service.h"
#include "app/services/app_config/app_config_store.h"
#include "app/services/app_config/app_config_update_source.h"
#include "app/services/auth/auth_service.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/client_logs/app_http_diagnostic_sink.h"
#include "app/services/client_logs/client_log_app_info_service.h"
#include "app/services/client_logs/client_log_delivery_coordinator.h"
#include "app/services/client_logs/client_log_service.h"
#include "app/services/client_logs/client_screen_log_tracker.h"
#include "app/services/client_logs/router_screen_source.h"
#include "app/services/endpoints/endpoint_service.h"
#include "app/services/locale/locale_service.h"
#include "app/services/main/app_config_links.h"
#include "app/services/main/main_service.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/notifications/push_token_service.h"
#include "app/services/referrals/referral_service.h"
#include "app/services/support/support_service.h"
#include "app/services/user/user_service.h"
#include "app/services/version_check/soft_update_dialog_model.h"
#include "app/services/version_check/version_check_service.h"
#include "app/splash/splash_store.h"
#include "app/stores/catalog_store.h"
#include "app/stores/endpoint_store.h"
#include "app/stores/locale_store.h"
#include "app/stores/main_store.h"
#include "app/stores/settings_storage_notice.h"
#include "app/stores/user_store.h"
#include "app/stores/vpn_store.h"
#include "app/stores/vpn_store_neighbours.h"
#include "data/dev/dev_config.h"
#include "data/endpoints/api_failover_service.h"
#include "data/preference/app_preferences.h"
#include "domain/diagnostics/http_diagnostic_sink.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/user_repository.h"
#include "domain/repositories/vpn_repository.h"
#include "domain/use_cases/dev/verify_dev_password_use_case.h"
#include "domain/use_cases/endpoints/endpoint_use_case.h"
#include "platform/api/connectivity.h"
#include "platform/api/device_info.h"
#include "platform/api/engine_channel.h"
#include "platform/api/push_provider.h"
#include "shared/async/clock.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/config/build_config.h"
#include "shared/di/service_locator.h"
#include "shared/events/app_event_bus.h"

#include <QDesktopServices>

namespace orlix::app {

namespace {

// For entries that a build or a test may leave out: the result is null when T is not registered. A
// registered lazy entry is made by this call, so it is more than a check.
template <typename T>
std::shared_ptr<T> optionalEntry(ServiceLocator &locator)
{
    return locator.isRegistered<T>() ? locator.get<T>() : nullptr;
}

std::shared_ptr<VpnService> makeVpnService(ServiceLocator &locator)
{
    VpnServicesBuilder builder;
    builder.repositories = {locator.get<VPNRepository>(), locator.get<UserRepository>(), locator.get<AuthRepository>()};
    builder.engine.channel = locator.get<platform::EngineChannel>();
    builder.connectivity = optionalEntry<platform::Connectivity>(locator);
    builder.navigation = locator.get<NavigationService>();
    builder.texts = locator.get<TextLookup>();
    builder.requestHandler = locator.get<NetworkRequestHandler>();
    // The failover is asked at every change, so a failover made later (or
    // never, in a build without one) is no concern of the VPN.
    auto onVpnStateChanged = [&locator](bool up) {
        // Without a failover the change is simply dropped; nothing here repeats it to one that is
        // made later.
        if (auto failover = optionalEntry<ApiFailoverService>(locator))
            failover->updateVpnState(up);
    };
    // The bus goes in by reference, without a share in its ownership, so the locator's entry has
    // to stay for as long as the VPN service uses it.
    return builder.makeVpnService(*locator.get<AppEventBus>(), std::move(onVpnStateChanged));
}

// A coroutine with its own share of the user service in its frame, so the service lives until the
// re-authentication ends even if the caller lets go. The parameter has to stay by value: a
// reference would not keep the service alive. Whatever the awaited task yields is dropped, which
// gives callers a plain Task<>.
QCoro::Task<> forceReauthOf(std::shared_ptr<UserService> users)
{
    auto reauth = users->forceReauth();
    co_await std::move(reauth);
}

AuthService::UseCases authUseCases(ServiceLocator &locator)
{
    // Filled by position, so the order has to follow the members of the struct. Each use case has
    // its own type, so two swapped entries fail to compile.
    return AuthService::UseCases{locator.get<FetchIsAuthUseCase>(),   locator.get<FetchSpParamUseCase>(),
                                 locator.get<FetchUsernameUseCase>(), locator.get<ForgotPasswordUseCase>(),
                                 locator.get<RequestLoginUseCase>(),  locator.get<RequestRegistrationUseCase>(),
                                 locator.get<SaveSpParamUseCase>()};
}

// The bus, the use cases, the request handler and the optional crash reporter are taken now; the
// other collaborators are reached through callbacks at call time. The request handler reaches this
// service in the same way, so neither has to be finished before the other can be made.
std::shared_ptr<UserService> makeUserService(ServiceLocator &locator)
{
    UserService::Dependencies dependencies;
    dependencies.bus = locator.get<AppEventBus>();
    dependencies.useCases = locator.get<AppUseCases>();
    dependencies.requestHandler = locator.get<NetworkRequestHandler>();
    dependencies.crashReporter = optionalEntry<platform::CrashReporter>(locator);
    dependencies.unregisterCurrentDevice = [&locator] {
        return locator.get<NotificationService>()->unregisterCurrentDevice();
    };
    // The router is asked when a sign-out needs it, not now: the service is
    // made before any view.
    dependencies.openRoute = [&locator](const QString &location) { locator.get<AppNavigationService>()->go(location); };
    dependencies.clearOtherAccountValues = [&locator] {
        // Only registered services are reset, so a set-up without referrals or support can still
        // clear an account. Each is checked by itself: a missing one does not stop the other.
        if (const auto referrals = locator.getIfRegistered<ReferralService>())
            referrals->reset();
        if (const auto support = locator.getIfRegistered<SupportService>())
            support->reset();
    };
    // The running loads keep the referral and support services (each holds
    // itself); each service alone owns its list.
    dependencies.fetchCouponsList = [&locator] { return locator.get<ReferralService>()->fetchCouponsList(); };
    // Unlike the reset above, this needs the support service to be registered by the time tickets
    // are fetched.
    dependencies.fetchTickets = [&locator] { return locator.get<SupportService>()->fetchTickets(); };
    return std::make_shared<UserService>(std::move(dependencies));
}

// The VPN as sign-out and deletion see it, asked for only when they run: a
// build or test without an engine still starts.
AccountVpn lazyAccountVpn(ServiceLocator &locator)
{
    // Filling the struct touches no VPN service; the first call of either callback does. If the
    // facade is not made yet, even a mere status query makes it and so starts the engine's
    // initialisation.
    AccountVpn vpn;
    vpn.status = [&locator] { return locator.get<VpnService>()->vpnStatus(); };
    vpn.disconnect = [&locator] { return locator.get<VpnService>()->disconnectRequest(); };
    return vpn;
}

// Same shape as forceReauthOf: the pointer taken by value keeps the facade alive while its data
// load.
QCoro::Task<> initVpnDataOf(std::shared_ptr<VpnService> vpn)
{
    auto loading = vpn->initDataMainFlow();
    co_await std::move(loading);
}

QCoro::Task<> initCatalogOf(std::shared_ptr<CatalogService> catalog, bool reload)
{
    // The conditional runs one branch, so only the chosen load is started. With reload true an
    // already loaded catalogue goes through init() again; with false the service itself decides
    // whether there is anything to do.
    auto loading = reload ? catalog->init() : catalog->initUnlessLoaded();
    co_await std::move(loading);
}

std::shared_ptr<MainStore> makeMainStore(ServiceLocator &locator)
{
    // The main and user services are made here if they were not yet, while the VPN and the
    // catalogue wait for their callbacks. Navigation is null when it is not registered.
    MainStore::Dependencies dependencies;
    dependencies.main = locator.get<MainService>();
    dependencies.users = locator.get<UserService>();
    dependencies.navigation = optionalEntry<AppNavigationService>(locator);
    dependencies.texts = locator.get<TextLookup>();
    dependencies.vpn = lazyAccountVpn(locator);
    dependencies.initVpnData = [&locator] { return initVpnDataOf(locator.get<VpnService>()); };
    dependencies.initCatalog = [&locator] { return initCatalogOf(locator.get<CatalogService>(), true); };
    dependencies.initCatalogUnlessLoaded = [&locator] { return initCatalogOf(locator.get<CatalogService>(), false); };
    dependencies.logsEnabled = [&locator] {
        // Read at each call, so a switch changed during the run counts at once. Without a
        // DevConfig entry logging is reported as off.
        const auto devConfig = optionalEntry<DevConfig>(locator);
        return devConfig && devConfig->logsEnabled();
    };
    return std::make_shared<MainStore>(std::move(dependencies));
}

QCoro::Task<> fetchTrafficQuotaOf(std::shared_ptr<UserService> users)
{
    auto fetching = users->fetchTrafficQuota();
    co_await std::move(fetching);
}

// The account service as the VPN store sees it.
class UserServiceForVpnStore final : public VpnStoreUserService {
public:
    explicit UserServiceForVpnStore(std::shared_ptr<UserService> users) : users_(std::move(users)) {}
    QCoro::Task<> fetchPersonalInfo() override { return users_->fetchPersonalInfo(); }
    QCoro::Task<> fetchTrafficQuota() override { return fetchTrafficQuotaOf(users_); }
    // A plain read of the quota value held now, with nothing awaited; a caller that needs a recent
    // one awaits fetchTrafficQuota first.
    bool isTrafficQuotaLimited() const override { return users_->trafficQuota().value().isLimited; }

private:
    std::shared_ptr<UserService> users_;
};

// The main service as the VPN store sees it.
class MainServiceForVpnStore final : public VpnStoreMainService {
public:
    explicit MainServiceForVpnStore(std::shared_ptr<MainService> main) : main_(std::move(main)) {}
    void setNavigationBlock(SidebarItems item, int index) override { main_->setNavigationBlock(item, index); }

private:
    std::shared_ptr<MainService> main_;
};

// The configuration store, the key-value store and navigation are required here; the texts may be
// null. The service is lazy, so these have to be registered only by its first request.
std::shared_ptr<VersionCheckService> makeVersionCheckService(ServiceLocator &locator)
{
    VersionCheckService::Dependencies dependencies;
    dependencies.config = std::make_shared<AppConfigUpdateSource>(locator.get<AppConfigStore>());
    dependencies.preferences = std::make_shared<PreferenceSnoozeStorage>(locator.get<KeyValueStore>());
    dependencies.clock = &Clock::system();
    dependencies.scheduler = &Scheduler::system();
    // The returned bool says that the system accepted the request to open the address, not that a
    // page was shown.
    dependencies.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    dependencies.productSite = QUrl(GeneralDesktopConstants().productSite());
    dependencies.navigation = locator.get<NavigationService>();
    dependencies.texts = locator.getIfRegistered<TextLookup>();
    // The dialog's buttons reach the service through the locator: it is the
    // locator's own entry, alive as long as the process.
    dependencies.softUpdateDialog = [&locator](QObject *context, const VersionCheckData &data) -> QObject * {
        // Looked up inside the callback because the service does not exist yet while its
        // dependencies are being filled.
        auto service = locator.get<VersionCheckService>();
        // The label wins and the version is the fallback: with no label and a latestVersion of
        // "2.4.0", both the dialog and ignoreSoftUpdate get "2.4.0". The text is copied into the
        // button's callback, so the release that is ignored is the one that was shown, even if
        // newer data arrive while the dialog is open.
        const QString label = data.label.value_or(data.latestVersion);
        return new SoftUpdateDialogModel(
            label, [service, label] { service->ignoreSoftUpdate(label); }, [service] { service->launchStore(); },
            context);
    };
    return std::make_shared<VersionCheckService>(std::move(dependencies));
}

std::shared_ptr<LocaleService> makeLocaleService(ServiceLocator &locator)
{
    // This service is made while the registration list runs, so its follow-up work is given as
    // callbacks. They look up the configuration store, the notifications and the parts of the
    // notice only once the language has changed.
    LocaleService::AfterChange afterChange;
    afterChange.reloadRemoteConfig = [&locator] {
        auto store = locator.get<AppConfigStore>();
        store->invalidate();
        store->refresh();
    };
    afterChange.registerPushDevice = [&locator] {
        // Started and left to run: the callback returns no task, so the language change has
        // nothing to wait for and does not see how the registration ended.
        spawn(locator.get<NotificationService>()->registerCurrentDevice(),
              QStringLiteral("push registration in the new language"));
    };
    afterChange.noticeIfNotSaved = [&locator] {
        // The notice needs all three of these; if one is missing the callback does nothing.
        const auto storage = locator.getIfRegistered<SettingsStorage>();
        const auto navigation = locator.getIfRegistered<AppNavigationService>();
        const auto texts = locator.getIfRegistered<TextLookup>();
        if (storage && navigation && texts)
            showUnsavedSettingsNotice(*storage, StoreMessages(navigation, texts));
    };
    return std::make_shared<LocaleService>(locator.get<AppUseCases>(), std::move(afterChange));
}

} // namespace

// The handler is only recorded here, but registerProcessServices makes it as soon as it builds the
// catalogue service. Navigation and texts therefore have to be registered by then too.
void registerRequestHandler(ServiceLocator &locator)
{
    locator.registerLazySingleton<NetworkRequestHandler>([](ServiceLocator &l) {
        NetworkRequestHandler::Dependencies dependencies;
        dependencies.navigation = l.get<NavigationService>();
        dependencies.texts = l.get<TextLookup>();
        // This and the next callback are looked up at call time. The user service takes this
        // handler when it is made, so asking for that service directly here would go round in a
        // circle; the endpoint store is registered only later, in the list of stores.
        dependencies.canImportEndpoint = [&l] { return l.get<EndpointStore>()->canImport(); };
        dependencies.forceReauth = [&l] { return forceReauthOf(l.get<UserService>()); };
        return std::make_shared<NetworkRequestHandler>(std::move(dependencies));
    });
}

// Lazy entries look each other up on first use, so their order among themselves is free. The
// catalogue, notification and language services are made while the list runs, so the entries they
// reach, directly or through another entry, have to come before them. A new dependency of one of
// these three may force a move in the list.
void registerProcessServices(ServiceLocator &locator)
{
    // Making the VPN facade starts the engine's initialisation.
    locator.registerLazySingleton<VpnService>(makeVpnService);
    locator.registerLazySingleton<VerifyDevPasswordUseCase>([](ServiceLocator &) {
        return std::make_shared<VerifyDevPasswordUseCase>(QString::fromLatin1(build::devPasswordDigest));
    });
    // Not yet listening: the start-up sequence starts it.
    locator.registerLazySingleton<ClientScreenLogTracker>([](ServiceLocator &l) {
        // The screen source gets a plain pointer to the router and no share in it, so the locator
        // has to keep the router alive while the tracker is in use. The router must be registered
        // before the tracker is first asked for.
        return std::make_shared<ClientScreenLogTracker>(std::make_shared<RouterScreenSource>(l.get<Router>().get()),
                                                        l.get<ClientLogService>());
    });
    locator.registerLazySingleton<ClientLogAppInfoService>([](ServiceLocator &l) {
        // Without the platform entries the service is made all the same and gets null pointers for
        // them.
        return std::make_shared<ClientLogAppInfoService>(optionalEntry<platform::DeviceInfo>(l),
                                                         optionalEntry<platform::Connectivity>(l));
    });
    // One bus for the whole process: the services that publish and those that listen get it from
    // this entry, and with a second instance they would miss each other's events.
    locator.registerLazySingleton<AppEventBus>([](ServiceLocator &) { return std::make_shared<AppEventBus>(); });
    locator.registerLazySingleton<AppConfigService>([](ServiceLocator &l) {
        return std::make_shared<AppConfigService>(l.get<FetchAppConfigUseCase>(),
                                                  l.get<ReadClientLogDeviceIdUseCase>());
    });
    locator.registerLazySingleton<HttpDiagnosticSink>(
        [](ServiceLocator &l) { return std::make_shared<AppHttpDiagnosticSink>(l.get<AppEventBus>()); });
    locator.registerLazySingleton<EndpointService>(
        [](ServiceLocator &l) { return std::make_shared<EndpointService>(l.get<EndpointUseCase>()); });
    // New on every request.
    locator.registerFactory<AppUseCases>(AppUseCases::from);
    // The published remote configuration, which the services read.
    locator.registerLazySingleton<AppConfigStore>([](ServiceLocator &l) {
        return std::make_shared<AppConfigStore>(l.get<AppConfigService>(), Clock::system(), Scheduler::system());
    });
    locator.registerLazySingleton<ClientLogService>([](ServiceLocator &l) {
        ClientLogService::UseCases useCases{l.get<SaveClientLogUseCase>(), l.get<ClearClientLogsUseCase>(),
                                            l.get<ReadClientLogBufferUseCase>(), l.get<SendClientLogsUseCase>()};
        return std::make_shared<ClientLogService>(l.get<AppEventBus>(), l.get<AppConfigStore>(), std::move(useCases),
                                                  l.get<ClientLogAppInfoService>(), Clock::system());
    });
    // Made here: making it starts the catalogue loading.
    locator.registerSingleton<CatalogService>(
        CatalogService::createStarted(locator.get<AppUseCases>(), locator.get<NetworkRequestHandler>()));
    // The push token's keeper, which the notification service and the
    // start-up share.
    locator.registerLazySingleton<PushTokenService>(makePushTokenService);
    // Made on the spot, so it has to stand after the push token entry it shares.
    locator.registerSingleton<NotificationService>(makeNotificationService(locator));
    locator.registerLazySingleton<AppConfigEndpointCoordinator>([](ServiceLocator &l) {
        // The callback holds the endpoint service, so that service stays alive as long as the
        // coordinator keeps the callback. It passes the context object through and returns
        // whatever listenChanges gives, so the coordinator deals with the subscription itself.
        auto endpoints = l.get<EndpointService>();
        auto changes = [endpoints](QObject *context, std::function<void(const QString &)> listener) {
            return endpoints->listenChanges(context, std::move(listener));
        };
        return std::make_shared<AppConfigEndpointCoordinator>(std::move(changes), l.get<AppConfigStore>());
    });
    locator.registerLazySingleton<VersionCheckService>(makeVersionCheckService);
    locator.registerLazySingleton<AppConfigAuthCoordinator>([](ServiceLocator &l) {
        return std::make_shared<AppConfigAuthCoordinator>(l.get<AppConfigStore>(), l.get<AppEventBus>());
    });
    // createStarted runs inside the factory, so this service starts at its first request and not
    // during registration. The same holds for the sign-in service below.
    locator.registerLazySingleton<MainService>([](ServiceLocator &l) {
        MainService::Dependencies dependencies{
            l.get<AppUseCases>(), std::make_shared<AppConfigLinks>(l.get<AppConfigStore>()),
            OutsideAddresses::fromBuild(), [](const QUrl &url) { return QDesktopServices::openUrl(url); }};
        return MainService::createStarted(std::move(dependencies));
    });
    locator.registerLazySingleton<ClientLogDeliveryCoordinator>([](ServiceLocator &l) {
        return std::make_shared<ClientLogDeliveryCoordinator>(l.get<ClientLogService>(), l.get<AppConfigStore>(),
                                                              Scheduler::system(),
                                                              ClientLogDeliveryCoordinator::kDefaultThreshold);
    });
    // The notification service is told of each sign-in once it exists.
    locator.registerLazySingleton<AuthService>([](ServiceLocator &l) {
        return AuthService::createStarted(
            l.get<AppEventBus>(), [&l] { l.get<NotificationService>()->onLogin(); }, authUseCases(l));
    });
    // Made on first use rather than here: its constructor starts nothing,
    // and the error presenter it holds needs the views' navigation, which
    // start-up registers around these lists.
    locator.registerLazySingleton<UserService>(makeUserService);
    // The two services as the VPN store of each main shell asks for them.
    locator.registerLazySingleton<VpnStoreUserService>(
        [](ServiceLocator &l) { return std::make_shared<UserServiceForVpnStore>(l.get<UserService>()); });
    locator.registerLazySingleton<VpnStoreMainService>(
        [](ServiceLocator &l) { return std::make_shared<MainServiceForVpnStore>(l.get<MainService>()); });
    // Whether this run's settings reach the disk, for the notice that says
    // they do not.
    locator.registerLazySingleton<SettingsStorage>(
        [](ServiceLocator &l) { return std::make_shared<PreferenceSettingsStorage>(l.get<KeyValueStore>()); });
    // Made now, from a fresh AppUseCases, so that the language and catalogue stores of the next
    // list find it ready.
    locator.registerSingleton<LocaleService>(makeLocaleService(locator));
}

void registerProcessStores(ServiceLocator &locator)
{
    // The recovery dialog's state; its flags outlast each dialog.
    locator.registerLazySingleton<EndpointStore>(
        [](ServiceLocator &l) { return std::make_shared<EndpointStore>(l.get<EndpointService>()); });
    // Made on first use, as the user service; its VPN is asked for when
    // first needed.
    locator.registerLazySingleton<MainStore>(makeMainStore);
    // Made at once, so registerProcessServices has to have run: the language service is asked for
    // right here.
    locator.registerSingleton<LocaleStore>(std::make_shared<LocaleStore>(locator.get<LocaleService>()));
    // Made here: making it starts the language loading and arms the splash
    // flow.
    locator.registerSingleton<SplashStore>(makeSplashStore(locator));
    locator.registerLazySingleton<OnboardingFlow>(makeOnboardingFlow);
    // Joins two services that exist by now, the catalogue and the language. The main shell hands
    // out this same store under the name catalogStore.
    locator.registerSingleton<CatalogStore>(
        std::make_shared<CatalogStore>(locator.get<CatalogService>(), locator.get<LocaleService>()));
}

void registerSessionStores(ServiceLocator &locator)
{
    // Without a shell registry no session store is recorded, so the registry has to be registered
    // first.
    const auto shells = optionalEntry<ShellStores>(locator);
    if (!shells)
        return;
    shells->add(Shell::auth, QStringLiteral("authStore"), [&locator](ShellScope &) {
        // The trailing empty braces leave callbacks unset. They are filled below only where their
        // source is registered, so the store must be ready to find them empty.
        AuthStore::Dependencies dependencies{locator.get<AuthService>(),
                                             locator.get<MainService>(),
                                             locator.get<AppNavigationService>(),
                                             locator.get<TextLookup>(),
                                             &Scheduler::system(),
                                             {},
                                             {}};
        if (auto preferences = locator.getIfRegistered<AppPreferences>()) {
            // Both callbacks share ownership of the preferences and ask them at each call, not
            // once when the store is made.
            dependencies.signInKeptForThisRunOnly = [preferences] { return preferences->signInKeptForThisRunOnly(); };
            dependencies.storedSignInLocked = [preferences] { return preferences->storedSignInLocked(); };
        }
        if (auto settings = locator.getIfRegistered<SettingsStorage>()) {
            dependencies.unsavedSettingsFolder = [settings] { return SettingsStorageNotice::unsavedFolder(*settings); };
        }
        return std::make_shared<AuthStore>(std::move(dependencies));
    });
    shells->add(Shell::main, QStringLiteral("userStore"), [&locator](ShellScope &scope) {
        UserStore::Dependencies dependencies{
            locator.get<UserService>(), locator.get<MainService>(), locator.get<AppNavigationService>(),
            locator.get<TextLookup>(),  lazyAccountVpn(locator),    scope.emailAfterRegistration()};
        return std::make_shared<UserStore>(std::move(dependencies));
    });
    // The process keeps the main store; each entry of the main shell loads
    // the account (and, signed in, the VPN data and the catalogue) again.
    shells->add(Shell::main, QStringLiteral("mainStore"), [&locator](ShellScope &) {
        // This factory runs at the shell's first read of the name, so one shell starts the loading
        // once. The store itself outlives the shell, so startInit has to cope with being called
        // again on a store that was already filled.
        const auto store = locator.get<MainStore>();
        store->startInit();
        return std::static_pointer_cast<QObject>(store);
    });
    // Asking for the two stores by name makes them if needed. C++ does not fix the order in which
    // the two arguments are evaluated, so neither store may rely on the other being made first. A
    // store of another type arrives as null, and the pointers carry no ownership.
    shells->add(Shell::main, QStringLiteral("mainFlowState"), [](ShellScope &scope) {
        return std::make_shared<MainFlowState>(qobject_cast<UserStore *>(scope.store(QStringLiteral("userStore"))),
                                               qobject_cast<VpnStore *>(scope.store(QStringLiteral("vpnStore"))));
    });
}

} // namespace orlix::app
