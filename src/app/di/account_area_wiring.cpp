/*
 * Fills the locator with the referral and support services, and the main shell with the stores of
 * the account screens. Every entry is a factory that takes its collaborators from the locator when
 * it runs, not at registration. Values that may change later, such as the account id or the invite
 * link, are passed as callbacks and read at each call. The factories keep a reference to the
 * locator, so it must outlive the shells and whatever they make. Stores that need one another meet
 * by name through the shell's scope.
 */
#include "app/di/account_area_wiring.h"

#include "app/about/outside_links_store.h"
#include "app/account/device_sessions_store.h"
#include "app/account/referral_store.h"
#include "app/connection_history/connection_history_store.h"
#include "app/di/app_use_cases.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/router/router.h"
#include "app/router/shell_scope.h"
#include "app/services/app_config/app_config_store.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/connection_history/connection_history_service.h"
#include "app/services/device_sessions/device_sessions_service.h"
#include "app/services/main/app_config_links.h"
#include "app/services/referrals/referral_service.h"
#include "app/services/support/support_service.h"
#include "app/services/user/user_service.h"
#include "app/stores/catalog_store.h"
#include "app/stores/main_store.h"
#include "app/support/support_store.h"
#include "shared/async/clock.h"
#include "shared/async/scheduler.h"
#include "shared/di/service_locator.h"

#include <QPointer>

namespace orlix::app {

// Both entries are only recorded here. The request handler and the use cases have to be registered
// by the time either service is first asked for.
void registerAccountAreaServices(ServiceLocator &locator)
{
    locator.registerLazySingleton<ReferralService>([](ServiceLocator &l) {
        ReferralService::Dependencies dependencies;
        dependencies.useCases = l.get<AppUseCases>();
        dependencies.requestHandler = l.get<NetworkRequestHandler>();
        // The coupon's owner: the signed-in account (none: 0, which the
        // backend refuses).
        dependencies.currentUserId = [&l] {
            // Read at each call, so the id follows a change of account after this service is made.
            const auto users = l.getIfRegistered<UserService>();
            return users ? users->currentUser().value().id : qint64(0);
        };
        return std::make_shared<ReferralService>(std::move(dependencies));
    });
    locator.registerLazySingleton<SupportService>([](ServiceLocator &l) {
        SupportService::Dependencies dependencies{l.get<AppUseCases>(), l.get<NetworkRequestHandler>(),
                                                  &Scheduler::system()};
        return std::make_shared<SupportService>(std::move(dependencies));
    });
}

void registerAccountAreaStores(ServiceLocator &locator)
{
    // The shell registry has to be registered before this call: without it the function returns
    // and none of the stores below is recorded, even if the registry is added later.
    const auto shells = locator.getIfRegistered<ShellStores>();
    if (!shells)
        return;
    // The outside pages follow the remote configuration while the shell is up.
    shells->add(Shell::main, QStringLiteral("outsideLinksStore"), [&locator](ShellScope &) {
        const auto config = locator.getIfRegistered<AppConfigStore>();
        auto store = std::make_shared<OutsideLinksStore>(config ? std::make_shared<AppConfigLinks>(config) : nullptr,
                                                         OutsideAddresses::fromBuild());
        // The links store is the connection's receiver, so Qt drops the connection when the shell
        // destroys that store, while the configuration store lives on.
        if (config)
            QObject::connect(config.get(), &AppConfigStore::cachedConfigChanged, store.get(),
                             &OutsideLinksStore::refresh);
        return store;
    });
    // The shell gets the process's own catalogue store, not a new one: when the shell goes, only
    // its share of the pointer goes.
    shells->add(Shell::main, QStringLiteral("catalogStore"),
                [&locator](ShellScope &) { return std::static_pointer_cast<QObject>(locator.get<CatalogStore>()); });
    shells->add(Shell::main, QStringLiteral("referralStore"), [&locator](ShellScope &scope) {
        // The name must match the one registered above; a store of another type gives null from
        // the cast. QPointer turns null if the links store is destroyed first, and the sign-up
        // link is then empty instead of being read through a dangling pointer.
        const QPointer<OutsideLinksStore> links =
            qobject_cast<OutsideLinksStore *>(scope.store(QStringLiteral("outsideLinksStore")));
        ReferralStore::Dependencies dependencies{locator.get<ReferralService>(), locator.get<NavigationService>(),
                                                 locator.get<TextLookup>(),
                                                 [&locator] {
                                                     const auto users = locator.getIfRegistered<UserService>();
                                                     return users ? users->currentUser().value().inviteLink : QString();
                                                 },
                                                 [links] { return links ? links->signUpLink() : QString(); }};
        return std::make_shared<ReferralStore>(std::move(dependencies));
    });
    // Asking the scope for the main store makes it if this shell has not read it yet, which also
    // starts its loading. That store is the connection's receiver, so the captured pointer is not
    // used once it is destroyed.
    shells->add(Shell::main, QStringLiteral("supportStore"), [&locator](ShellScope &scope) {
        SupportStore::Dependencies dependencies{locator.get<SupportService>(), locator.get<AppNavigationService>(),
                                                locator.get<TextLookup>(), &Scheduler::system()};
        auto store = std::make_shared<SupportStore>(std::move(dependencies));
        // A filed ticket is thanked for by the shell's notice.
        if (auto *main = qobject_cast<MainStore *>(scope.store(QStringLiteral("mainStore"))))
            QObject::connect(store.get(), &SupportStore::ticketCreated, main,
                             [main] { main->setIsShowSentFeedbackDialog(); });
        return store;
    });
    // A new service with each store: both go with the shell.
    shells->add(Shell::main, QStringLiteral("connectionHistoryStore"), [&locator](ShellScope &) {
        ConnectionHistoryService::Dependencies service{
            locator.get<AppUseCases>(), locator.get<NetworkRequestHandler>(), [&locator] {
                // Read at each call, so countries loaded after this store was made are seen;
                // without a catalogue service the list is empty.
                const auto catalog = locator.getIfRegistered<CatalogService>();
                return catalog ? catalog->allCountries().value() : QList<ServerCountryModel>{};
            }};
        ConnectionHistoryStore::Dependencies dependencies{
            std::make_shared<ConnectionHistoryService>(std::move(service)), locator.get<AppNavigationService>(),
            &Clock::system()};
        return std::make_shared<ConnectionHistoryStore>(std::move(dependencies));
    });
    shells->add(Shell::main, QStringLiteral("deviceSessionsStore"), [&locator](ShellScope &) {
        // Here too the service is made for this one store, so a new main shell starts with a new
        // service.
        DeviceSessionsService::Dependencies service{locator.get<AppUseCases>(), locator.get<NetworkRequestHandler>()};
        DeviceSessionsStore::Dependencies dependencies{std::make_shared<DeviceSessionsService>(std::move(service)),
                                                       locator.get<NavigationService>(), locator.get<TextLookup>()};
        return std::make_shared<DeviceSessionsStore>(std::move(dependencies));
    });
}

} // namespace orlix::app
