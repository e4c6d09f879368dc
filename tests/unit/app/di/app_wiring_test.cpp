#include "app/about/outside_links_store.h"
#include "app/account/referral_store.h"
#include "app/bootstrap/start_up.h"
#include "app/di/app_use_cases.h"
#include "app/di/configure_injection.h"
#include "app/router/router.h"
#include "app/router/shell_scope.h"
#include "app/services/auth/auth_service.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/client_logs/client_screen_log_tracker.h"
#include "app/services/endpoints/endpoint_service.h"
#include "app/services/locale/locale_service.h"
#include "app/services/main/main_service.h"
#include "app/services/user/user_service.h"
#include "app/services/version_check/version_check_service.h"
#include "app/services/vpn/vpn_service.h"
#include "app/stores/catalog_store.h"
#include "app/stores/endpoint_store.h"
#include "app/stores/locale_store.h"
#include "app/stores/main_store.h"
#include "app/stores/vpn_store.h"
#include "domain/diagnostics/http_diagnostic_sink.h"
#include "platform/api/plugin_registry.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "shared/di/service_locator.h"
#include "shared/events/app_event_bus.h"
#include "shared/log/log.h"
#include "support/run_sync.h"
#include "support/shell_stores_making_nothing.h"
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/app/process_locator_test.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace orlix {
namespace {

// Wraps a shared future in a task that runSync() can drive. The future is taken by value, so the
// coroutine holds its own copy while it is suspended.
QCoro::Task<> awaitShared(SharedFuture<void> future)
{
    co_await future;
}

class AppWiringTest : public test::ProcessLocatorTest {
protected:
    void addPlugins(platform::PluginRegistry &registry) override
    {
        // Registered under the interface type EngineChannel, so code that asks for the channel
        // gets the simulated engine.
        registry.add<platform::EngineChannel>(std::make_shared<platform::SimulatedEngineHost>());
    }
    void SetUp() override
    {
        ProcessLocatorTest::SetUp();
        locator().registerSingleton<NavigationService>(std::make_shared<test::RecordingNavigation>());
        locator().registerSingleton<TextLookup>(std::make_shared<test::EnglishTexts>());
        // The locator, the router and the fixture share one ShellStores object. A second one here
        // would make the tests examine stores the router does not use.
        locator().registerSingleton<app::ShellStores>(shellStores);
        locator().registerSingleton<app::Router>(std::make_shared<app::Router>(shellStores));
        // Last, because the start-up already creates some services, and these must find the
        // entries registered above.
        test::runSync(app::startUp());
    }

    std::shared_ptr<app::ShellStores> shellStores = std::make_shared<app::ShellStores>();
};

// Comparing two get() calls proves sharing: a factory would return two different pointers. For the
// holder it is the other way round, and its use cases must be new as well.
TEST_F(AppWiringTest, LazyEntriesAreMadeOnceAndTheUseCaseHolderOnEveryRequest)
{
    EXPECT_EQ(locator().get<AppEventBus>(), locator().get<AppEventBus>());
    EXPECT_EQ(locator().get<EndpointStore>(), locator().get<EndpointStore>());
    EXPECT_EQ(locator().get<EndpointService>(), locator().get<EndpointService>());
    EXPECT_NE(locator().get<HttpDiagnosticSink>(), nullptr);

    // Both holders are kept alive until the comparison; if the first were released, the second
    // could be placed at the same address and look equal.
    const auto first = locator().get<app::AppUseCases>();
    const auto second = locator().get<app::AppUseCases>();
    ASSERT_NE(first, second);
    EXPECT_NE(first->fetchHealthcheckUseCase, second->fetchHealthcheckUseCase);
    EXPECT_TRUE(first->fetchDeviceSessionsUseCase && first->updateLocalizationUseCase && first->fetchActiveUserPlan);
}

TEST_F(AppWiringTest, TheAccountServicesAndTheMainStoreAreMadeOnce)
{
    EXPECT_EQ(locator().get<AuthService>(), locator().get<AuthService>());
    EXPECT_EQ(locator().get<UserService>(), locator().get<UserService>());
    EXPECT_EQ(locator().get<MainService>(), locator().get<MainService>());
    const auto store = locator().get<MainStore>();
    EXPECT_EQ(store, locator().get<MainStore>());
    EXPECT_EQ(store->navigationOpenBlock(), SidebarItems::Home);
    // Signed out: the load asks the VPN for nothing.
    test::runSync(store->init());
    EXPECT_FALSE(locator().get<UserService>()->hasActiveSession().value());
}

TEST_F(AppWiringTest, TheVpnFacadeIsMadeOnceOverTheRegisteredEngine)
{
    const auto vpn = locator().get<VpnService>();
    EXPECT_EQ(vpn, locator().get<VpnService>());
    // The status is read only after initialization has completed, so the check does not depend on
    // how far the engine had got.
    test::runSync(awaitShared(vpn->initialization()));
    EXPECT_EQ(vpn->vpnStatus(), VPNStatus::disconnected);
}

TEST_F(AppWiringTest, EachStayOfTheMainShellMakesItsOwnVpnStore)
{
    auto first = std::make_unique<app::ShellScope>(app::Shell::main, shellStores->of(app::Shell::main));
    // A QPointer turns null when its object is destroyed, which makes the end of the store
    // visible; a plain pointer would be left dangling.
    QPointer<QObject> store = first->store(QStringLiteral("vpnStore"));
    ASSERT_NE(qobject_cast<VpnStore *>(store.data()), nullptr);
    // Within one stay the store is made once: a second look-up by the same name returns the same
    // object.
    EXPECT_EQ(first->store(QStringLiteral("vpnStore")), store.data());
    // Ending the scope stands for leaving the shell, and the store must go with it.
    first.reset();
    EXPECT_TRUE(store.isNull());
    // The new store is not compared with the old pointer, since the allocator may reuse the freed
    // address.
    app::ShellScope second(app::Shell::main, shellStores->of(app::Shell::main));
    EXPECT_NE(qobject_cast<VpnStore *>(second.store(QStringLiteral("vpnStore"))), nullptr);
    app::ShellScope auth(app::Shell::auth, shellStores->of(app::Shell::auth));
    EXPECT_FALSE(auth.provides(QStringLiteral("vpnStore")));
}

// The views find their stores by name; a misspelt or moved name would leave
// a view empty. Every name the module's views ask their shell for is one that
// shell provides.
TEST_F(AppWiringTest, EveryStoreTheViewsAskForIsProvidedByTheirShell)
{
    // Captures the text between the quotes: .store("vpnStore") gives vpnStore. A name in single
    // quotes or held in a variable is not matched, so views must use a literal in double quotes.
    // The raw string needs its own delimiter because the pattern itself contains a parenthesis
    // followed by a quote.
    const QRegularExpression lookUp(QStringLiteral(R"re(\.store\("([^"]*)"\))re"));
    const QStringList authNames = shellStores->names(app::Shell::auth);
    const QStringList mainNames = shellStores->names(app::Shell::main);
    // Misses are collected by file and reported together at the end, so one run shows every wrong
    // name.
    QMap<QString, QStringList> unknown;
    QSet<QString> asked;
    QDirIterator views(QStringLiteral(":/qt/qml/Orlix/App"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int files = 0;
    while (views.hasNext()) {
        const QString path = views.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        // Counted before the early continue, so files without a look-up count towards the minimum
        // below too.
        ++files;
        auto matches = lookUp.globalMatch(text);
        if (!matches.hasNext())
            continue;
        // A view reads one shell's stores: the shell of the scope it holds.
        const bool readsAuth = text.contains(QStringLiteral("AppRoot.router.authScope"));
        const bool readsMain = text.contains(QStringLiteral("AppRoot.router.mainScope"));
        // Two bools differ only if exactly one is true, so a view that names both scopes fails
        // here, and so does one that looks up stores but names neither. This is a plain text
        // search: a scope mentioned in a QML comment counts as well.
        ASSERT_NE(readsAuth, readsMain) << path.toStdString() << " names no single shell";
        const QStringList &provided = readsAuth ? authNames : mainNames;
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            asked.insert(name);
            if (!provided.contains(name))
                unknown[path].append(name);
        }
    }
    // Without this minimum a wrong resource path would find no files, leave the map of unknown
    // names empty and let the test pass.
    EXPECT_GT(files, 50) << "the module's views were not found";
    // The scan itself sees the look-ups of both shells.
    EXPECT_TRUE(asked.contains(QStringLiteral("authStore")) && asked.contains(QStringLiteral("serverListState")));
    EXPECT_TRUE(unknown.isEmpty()) << QDebug::toString(unknown).toStdString();
    // The screen tests' stand-ins name the same stores.
    const auto standIns = test::shellStoresMakingNothing();
    for (const app::Shell shell : {app::Shell::auth, app::Shell::main}) {
        // Sorted copies are compared, so the order of registration is free, but a name that is
        // missing, extra or repeated on one side fails.
        QStringList wired = shellStores->names(shell);
        QStringList named = standIns->names(shell);
        wired.sort();
        named.sort();
        EXPECT_EQ(named, wired);
    }
}

TEST_F(AppWiringTest, TheMainShellHandsTheAccountPagesTheirStores)
{
    app::ShellScope scope(app::Shell::main, shellStores->of(app::Shell::main));
    auto *links = qobject_cast<OutsideLinksStore *>(scope.store(QStringLiteral("outsideLinksStore")));
    ASSERT_NE(links, nullptr);
    // No configuration loaded yet: the build's own pages.
    EXPECT_EQ(links->siteLink(), QUrl(OutsideAddresses::fromBuild().site).toString(QUrl::FullyEncoded));
    EXPECT_EQ(links->signUpLink(), QUrl(OutsideAddresses::fromBuild().signUp).toString(QUrl::FullyEncoded));
    // Unlike the VPN store, which each scope makes for itself, the catalogue store is the
    // locator's shared instance.
    EXPECT_EQ(scope.store(QStringLiteral("catalogStore")), locator().get<CatalogStore>().get());
    auto *referrals = qobject_cast<ReferralStore *>(scope.store(QStringLiteral("referralStore")));
    ASSERT_NE(referrals, nullptr);
    // Signed out, the code is empty, but the link starts from the sign-up page.
    EXPECT_TRUE(referrals->partnerLink().startsWith(links->signUpLink())) << referrals->partnerLink().toStdString();
    // With no code to append, the text ends right after the equals sign.
    EXPECT_EQ(referrals->partnerLinkText(), QStringLiteral("?refCode="));
}

TEST_F(AppWiringTest, TheCatalogueAndLanguageRowsAreMadeAtRegistrationAndHaveStartedTheirWork)
{
    // Made while the list ran: the same instances from then on.
    const auto catalog = locator().get<CatalogService>();
    EXPECT_EQ(catalog, locator().get<CatalogService>());
    const auto locale = locator().get<LocaleService>();
    EXPECT_EQ(locale, locator().get<LocaleService>());
    EXPECT_EQ(locator().get<LocaleStore>(), locator().get<LocaleStore>());
    EXPECT_EQ(locator().get<CatalogStore>(), locator().get<CatalogStore>());
    // The language loads by itself, before any view asks (English here: the
    // test's system language is none of ours or English).
    ASSERT_TRUE(test::waitUntil([&] { return !locale->isLoadingLocale().value(); }));
    // Checked only after the wait, when the first load has ended and the selected language is
    // settled.
    EXPECT_FALSE(locale->selectLocalization().value().isEmpty());
    EXPECT_EQ(locator().get<LocaleStore>()->isLoadingLocale(), false);
}

TEST_F(AppWiringTest, TheVersionCheckAndTheScreenTrackerAreLazySingletons)
{
    EXPECT_EQ(locator().get<VersionCheckService>(), locator().get<VersionCheckService>());
    const auto tracker = locator().get<ClientScreenLogTracker>();
    EXPECT_EQ(tracker, locator().get<ClientScreenLogTracker>());
    EXPECT_NO_THROW(tracker->initialize());
}

} // namespace
} // namespace orlix
