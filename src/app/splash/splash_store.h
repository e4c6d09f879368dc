#pragma once

#include "app/services/version_check/version_check_service.h"
#include "app/splash/splash_neighbours.h"
#include "shared/async/single_flight.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class LocaleService;
class Scheduler;

// The start of every launch: notifications, the VPN engine, the version
// check, the onboarding when the terms wait, the internet check, and then the
// main area or the sign-in; without internet a retry on the splash page, or,
// while a VPN connection is up, the question whether to disconnect it.
class SplashStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The splash store is made by the application")
    Q_PROPERTY(bool isAuth READ isAuth NOTIFY isAuthChanged BINDABLE bindableIsAuth FINAL)
    Q_PROPERTY(bool isShowPrivacy READ isShowPrivacy NOTIFY isShowPrivacyChanged BINDABLE bindableIsShowPrivacy FINAL)
    Q_PROPERTY(bool hasNoInternet READ hasNoInternet NOTIFY hasNoInternetChanged BINDABLE bindableHasNoInternet FINAL)
    Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY isRetryingChanged BINDABLE bindableIsRetrying FINAL)

public:
    static constexpr std::chrono::seconds kNotificationSetupLimit{10};
    static constexpr std::chrono::seconds kRouteDelay{2};

    struct Dependencies {
        std::shared_ptr<SplashAuth> auth;
        std::shared_ptr<SplashVpn> vpn;
        std::shared_ptr<LocaleService> locale;
        std::shared_ptr<SplashNavigation> navigation;
        std::shared_ptr<InternetCheck> internet;
        Scheduler *scheduler = nullptr;
        // NotificationService.setupNotificationsConfig and
        // requestNotificationPermissions.
        std::function<QCoro::Task<>()> setupNotifications;
        std::function<QCoro::Task<>()> requestNotificationPermissions;
        // VersionCheckService.check and showSoftUpdateDialog.
        std::function<QCoro::Task<VersionCheckData>()> checkVersion;
        std::function<QCoro::Task<>(VersionCheckData)> showSoftUpdateDialog;
        // CatalogService.init.
        std::function<QCoro::Task<>()> reloadCatalogue;
    };

    // Starts the language loading and arms the flow: it runs once the
    // language has loaded.
    explicit SplashStore(Dependencies dependencies, QObject *parent = nullptr);

    bool isAuth() const { return isAuth_; }
    bool isShowPrivacy() const { return isShowPrivacy_; }
    bool hasNoInternet() const { return hasNoInternet_; }
    bool isRetrying() const { return isRetrying_; }
    QBindable<bool> bindableIsAuth() { return &isAuth_; }
    QBindable<bool> bindableIsShowPrivacy() { return &isShowPrivacy_; }
    QBindable<bool> bindableHasNoInternet() { return &hasNoInternet_; }
    QBindable<bool> bindableIsRetrying() { return &isRetrying_; }

    // The start-up flow, or the run in progress.
    QCoro::Task<> loadData();
    QCoro::Task<> checkInternetOnEnter();
    QCoro::Task<> refresh();
    QCoro::Task<> saveSpParam();
    void openDocumentsScreen(const QString &contentKey, const QString &title);
    QCoro::Task<> requestPermissions();

    // For the views, which cannot wait: failures are logged.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void acceptTerms();
    Q_INVOKABLE void openDocument(const QString &contentKey, const QString &title);
    Q_INVOKABLE void allowNotifications();

Q_SIGNALS:
    void isAuthChanged();
    void isShowPrivacyChanged();
    void hasNoInternetChanged();
    void isRetryingChanged();

private:
    QCoro::Task<> flow();
    // Whether the internet can be reached; none when the store went while asking.
    QCoro::Task<std::optional<bool>> askInternet();
    QCoro::Task<> openRoute();
    QCoro::Task<> showPendingSoftUpdate();
    QCoro::Task<> askToDisconnect();
    static QCoro::Task<> disconnectAndCheck(QPointer<SplashStore> self);
    void showNoInternet();

    Dependencies dependencies_;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SplashStore, bool, isAuth_, false, &SplashStore::isAuthChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SplashStore, bool, isShowPrivacy_, false, &SplashStore::isShowPrivacyChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SplashStore, bool, hasNoInternet_, false, &SplashStore::hasNoInternetChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SplashStore, bool, isRetrying_, false, &SplashStore::isRetryingChanged)
    std::optional<VersionCheckData> pendingSoftUpdate_;
    SingleFlight<void> loadData_;
    // The language reaction: the loading flag, and what runs when it falls.
    QProperty<bool> languageLoading_;
    QPropertyNotifier languageReaction_;
};

} // namespace orlix
