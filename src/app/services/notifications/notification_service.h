#pragma once

#include "shared/async/async_serial_queue.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace orlix {

class PushTokenService;
class Scheduler;

namespace app {
struct AppUseCases;
}

namespace platform {
class LocalNotifications;
class PushMessaging;
struct PushMessage;
} // namespace platform

// Push messages and local notifications, and this device's push registration
// at the backend: registered while a user is signed in and the notification
// permission is granted, removed at sign-out. Registration jobs run one after
// another; a sign-out or a newer sign-in turns the queued ones into no-ops.
class NotificationService {
public:
    static constexpr int kApnsTokenAttempts = 10;
    static constexpr std::chrono::milliseconds kApnsTokenPause{300};
    static constexpr std::chrono::seconds kTokenTimeout{5};

    struct Dependencies {
        std::shared_ptr<app::AppUseCases> useCases;
        // None: no push provider (permission never granted, no token).
        std::shared_ptr<platform::PushMessaging> messaging;
        // None: nothing is shown.
        std::shared_ptr<platform::LocalNotifications> localNotifications;
        std::shared_ptr<PushTokenService> tokens;
        Scheduler *scheduler = nullptr;
        // The application's version text, sent with a registration.
        QString appVersion;
    };

    explicit NotificationService(Dependencies dependencies);

    // Once per process; later calls do nothing.
    QCoro::Task<> setupNotificationsConfig();
    QCoro::Task<> requestNotificationPermissions();
    // Queues a registration, with a token that has just arrived or none;
    // completes when that job has ended. Nothing is queued while blocked.
    QCoro::Task<> registerCurrentDevice(std::optional<QString> token = std::nullopt);
    // Blocks registration and removes the device at the backend; never fails.
    QCoro::Task<> unregisterCurrentDevice();
    void onLogin();

    bool isRegistrationBlocked() const { return registrationBlocked_; }
    std::optional<QString> registeredToken() const { return registeredToken_; }

    // The backend's id of the stored interface language code, English's when
    // it is none of ours.
    static int languageIdOf(const QString &code);

private:
    QCoro::Task<> registrationJob(std::optional<QString> token, qint64 generation);
    QCoro::Task<std::optional<QString>> fetchToken();
    QCoro::Task<std::optional<QString>> fetchTokenWithTimeout(QString label);
    void showForegroundNotification(const platform::PushMessage &message);
    bool isPermissionGranted() const;

    Dependencies dependencies_;
    QObject context_;
    bool setupDone_ = false;
    bool registrationBlocked_ = false;
    qint64 registrationGeneration_ = 0;
    std::optional<QString> registeredToken_;
    AsyncSerialQueue registrationQueue_;
    qint64 nextNotificationId_ = 1;
};

} // namespace orlix
