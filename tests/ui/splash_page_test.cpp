/*
 * Runs a SplashStore on scripted fakes until it reports no internet, then draws SplashPage over it
 * in the interface languages and presses the retry button. The startup steps given as lambdas
 * finish at once, so plain passes of the event loop carry the flow to its internet check. The
 * scheduler is made before the store that borrows it, and the store before the view, so each
 * outlives what uses it.
 */
#include "app/services/locale/locale_service.h"
#include "app/splash/splash_store.h"
#include "kit_view.h"
#include "layout_check.h"
#include "support/manual_time.h"
#include "unit/app/services/catalog/scripted_catalog_backend.h"
#include "unit/app/splash/splash_fakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace orlix {
namespace {

// The splash page over a store whose flow found no internet with the VPN
// down: the logo, the message and the retry button.
TEST(SplashPage, ShowsTheLogoAndWithoutInternetTheMessageAndRetryInEveryLanguage)
{
    test::WarningRecorder warnings;
    test::ManualTime time;
    auto backend = std::make_shared<test::ScriptedCatalogBackend>();
    backend->storedLanguage = QStringLiteral("en");
    auto internet = std::make_shared<test::ScriptedInternet>();
    internet->fallback = false;
    SplashStore::Dependencies d;
    d.auth = std::make_shared<test::FakeAuth>();
    d.vpn = std::make_shared<test::FakeVpn>();
    d.locale =
        std::make_shared<LocaleService>(test::ScriptedCatalogBackend::useCases(backend), LocaleService::AfterChange{});
    d.navigation = std::make_shared<test::RecordingSplashNavigation>();
    d.internet = internet;
    d.scheduler = &time;
    d.setupNotifications = []() -> QCoro::Task<> { co_return; };
    d.requestNotificationPermissions = []() -> QCoro::Task<> { co_return; };
    d.checkVersion = []() -> QCoro::Task<VersionCheckData> { co_return VersionCheckData{}; };
    d.showSoftUpdateDialog = [](VersionCheckData) -> QCoro::Task<> { co_return; };
    d.reloadCatalogue = []() -> QCoro::Task<> { co_return; };
    SplashStore store(std::move(d));
    // Ten passes are the limit, so a flow that never gets there fails the ASSERT below instead of
    // hanging the test.
    for (int i = 0; i < 10 && !store.hasNoInternet(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(store.hasNoInternet());

    test::KitView view(890, 625);
    QQuickItem *page = view.load(QStringLiteral("import QtQuick\nimport Orlix.App\n"
                                                "SplashPage { width: 890; height: 625 }"));
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    page->setProperty("store", QVariant::fromValue(&store));
    view.settle();
    QQuickItem *retry = view.find(QStringLiteral("errorScreenRetry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(view.find(QStringLiteral("errorScreenMessage"))->isVisible());
    test::expectCleanInAllLanguages(view, QStringLiteral("screens"), QStringLiteral("splash_no_internet"));

    // The button is the store's retry: the button goes while it runs.
    internet->answers = {false};
    view.click(retry);
    view.settle();
    // One ask comes from the flow at the start and one from the retry, so a click that checked
    // twice would show here as three.
    EXPECT_EQ(internet->asks, 2);
    EXPECT_TRUE(store.hasNoInternet());
    EXPECT_TRUE(retry->isVisible());
    // Read last, so that a QML warning from loading, from a change of language or from the retry
    // fails the test too.
    EXPECT_EQ(warnings.warnings(), QStringList());
}

} // namespace
} // namespace orlix
