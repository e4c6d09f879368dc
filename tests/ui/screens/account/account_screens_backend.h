#pragma once

#include "ui/kit_view.h"

#include "app/about/outside_links_store.h"
#include "app/account/device_sessions_store.h"
#include "app/account/referral_store.h"
#include "app/di/app_use_cases.h"
#include "app/navigation/app_navigation_service.h"
#include "app/network_errors/network_request_handler.h"
#include "app/router/router.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/locale/locale_service.h"
#include "app/services/main/main_service.h"
#include "app/services/referrals/referral_service.h"
#include "app/services/user/user_service.h"
#include "app/stores/catalog_store.h"
#include "app/stores/main_store.h"
#include "app/stores/user_store.h"
#include "data/client/rest/backend_clients.h"
#include "data/preference/app_preferences.h"
#include "support/fake_keychain.h"
#include "support/manual_time.h"
#include "unit/app/network_errors/recording_navigation.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace orlix::test {

// The account screens over the real stores and services, the real use cases
// and backend clients, and the devbackend program on 127.0.0.1, signed in as
// its demo account; the real router and navigation service with a view
// attached (dialogs open and snack bars are written down). Each test makes
// the view it draws with `show`.
class AccountScreensBackend : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The view from QML text in a 380 × 575 body panel; the stores are the
    // context properties testUserStore, testMainStore, testCatalogStore and
    // testLinksStore, and `more`.
    QQuickItem *show(const QString &qml, const QHash<QString, QObject *> &more = {});
    QQuickItem *item(const QString &name);
    // Runs the event loop until `done` or the limit.
    bool waitFor(const std::function<bool()> &done, int ms = 30000);
    // The next request of that method and API path answers `status` with
    // that backend error body.
    void failNext(const QString &method, const QString &apiPath, int status, const QByteArray &body);
    // The top dialog's model; confirmed or cancelled as its buttons would.
    QObject *topDialogModel() const;
    void answerTopDialog(bool confirm);
    // Types into a kit input field as a person would.
    void typeInto(const QString &fieldName, const QString &text);

    std::unique_ptr<ReferralStore> makeReferralStore(std::function<QString()> signUpPage);
    std::unique_ptr<DeviceSessionsStore> makeSessionsStore();

    // The demo account's name and more of the devbackend's options, set
    // before SetUp.
    QString accountUser = QStringLiteral("tester@orlixvpn.invalid");
    QStringList backendArguments;

    WarningRecorder recorder;
    QTemporaryDir dir;
    QProcess backend;
    QString root;
    ManualTime time;
    QNetworkAccessManager network;
    std::shared_ptr<FakeKeychain> keychain;
    std::shared_ptr<AppPreferences> preferences;
    BackendClientDependencies deps;
    std::shared_ptr<app::AppUseCases> useCases;
    std::shared_ptr<app::ShellStores> shells;
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation;
    std::shared_ptr<EnglishTexts> texts;
    std::shared_ptr<NetworkRequestHandler> requestHandler;
    std::shared_ptr<ReferralService> referrals;
    std::shared_ptr<UserService> users;
    std::shared_ptr<MainService> main;
    std::shared_ptr<LocaleService> locale;
    std::shared_ptr<CatalogService> catalog;
    std::unique_ptr<UserStore> userStore;
    std::unique_ptr<MainStore> mainStore;
    std::unique_ptr<CatalogStore> catalogStore;
    std::unique_ptr<OutsideLinksStore> linksStore;
    QStringList snackBars;
    QStringList openedLinks;
    std::unique_ptr<KitView> view;
};

} // namespace orlix::test
