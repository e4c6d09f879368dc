#pragma once

#include "app/di/app_use_cases.h"
#include "app/navigation/app_navigation_service.h"
#include "app/network_errors/network_request_handler.h"
#include "app/router/router.h"
#include "app/services/auth/auth_service.h"
#include "app/services/main/main_service.h"
#include "app/services/referrals/referral_service.h"
#include "app/services/support/support_service.h"
#include "app/services/user/user_service.h"
#include "data/client/rest/backend_clients.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "shared/events/app_event_bus.h"
#include "support/fake_keychain.h"
#include "support/manual_time.h"
#include "unit/app/network_errors/recording_navigation.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace orlix::test {

inline const QString kAccountUser = QStringLiteral("tester@orlixvpn.invalid");
inline const QString kAccountPassword = QStringLiteral("test-only password");

// The account services over the real chain: preferences in a temporary
// folder with an in-memory keychain, the backend clients as the wiring makes
// them, the devbackend program on 127.0.0.1, the real router and navigation
// service (with the view attached, so dialogs open), virtual time for timers.
class AccountHarness : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sign-in through the use case, as a previous run would have left it.
    void signIn();
    // A test-only request to the devbackend ("/__control/…"); the body is
    // JSON text, empty for none.
    void control(const QString &method, const QString &path, const QByteArray &body = {});
    // The next request of that method and API path answers `status` with
    // that backend error key.
    void failNext(const QString &method, const QString &apiPath, int status = 500,
                  const QString &message = QStringLiteral("error.injected"));
    // "METHOD /api/path" of every API request since the backend's last reset.
    QStringList seenRequests();

    AuthService::UseCases authUseCases() const;
    std::shared_ptr<AuthService> makeAuthService(std::function<void()> onLogin = {});
    std::shared_ptr<UserService> makeUserService(std::function<QCoro::Task<>()> unregisterCurrentDevice = {});
    // How often a sign-out cleared the other services' account values.
    int otherAccountValuesCleared = 0;
    std::shared_ptr<MainService> makeMainService(MainService::UrlLauncher launch = {});

    // What the event bus carried so far, delivered by running the event loop.
    QList<AuthEventType> authEvents();
    // Lets queued work (events, dialogs, snack bars) run.
    static void settle();
    QString location() const { return router->location(); }
    QVariant topExtra() const { return router->stack().isEmpty() ? QVariant() : router->stack().last().extra; }
    int openDialogs() const { return navigation->dialogs().count(); }
    QString topDialogKind() const;
    QObject *topDialogModel() const;
    void closeTopDialog();
    QStringList snackBarTexts() const;

    QTemporaryDir dir;
    QProcess backend;
    QString root;
    ManualTime time;
    QNetworkAccessManager network;
    std::shared_ptr<FakeKeychain> keychain;
    std::shared_ptr<KeyValueStore> store;
    std::shared_ptr<AppPreferences> preferences;
    BackendClientDependencies deps;
    std::shared_ptr<AuthRepositoryImpl> authRepository;
    std::shared_ptr<UserRepositoryImpl> userRepository;
    std::shared_ptr<app::AppUseCases> useCases;
    std::shared_ptr<AppEventBus> bus;
    std::shared_ptr<app::ShellStores> shells;
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation;
    std::shared_ptr<EnglishTexts> texts;
    std::shared_ptr<NetworkRequestHandler> requestHandler;
    std::shared_ptr<UserService> users;
    // The coupons' owner, which the account load fills.
    std::shared_ptr<ReferralService> referrals;
    // The tickets' owner, which the account load fills.
    std::shared_ptr<SupportService> support;

private:
    QList<AuthEventType> events_;
    QStringList snackBars_;
    QByteArray lastControlReply_;
};

} // namespace orlix::test
