/*
 * Connects the push provider and the local notifications to the application, and keeps this
 * device's registration at the backend in step with sign-in. Setup installs the handlers and
 * starts a first registration; token changes, a granted permission and sign-in start further ones.
 * All of them pass through one serial queue. A blocked flag and a generation number, both changed
 * by sign-out and sign-in, let a queued job notice that it is out of date. Sign-out also waits on
 * that queue before it removes the device.
 */
#include "app/services/notifications/notification_service.h"

#include "app/common_ui/app_enums.h"
#include "app/di/app_use_cases.h"
#include "app/services/notifications/push_token_service.h"
#include "platform/api/local_notifications.h"
#include "platform/api/push_provider.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/async/with_timeout.h"
#include "shared/exceptions/timeout_exception.h"
#include "shared/log/log.h"
#include "shared/utils/secret_mask.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("notifications");

// Gives the message id followed by its data as one line of JSON: id "m1" with a value 1 under "a"
// becomes m1, data: {"a":1}.
QString describe(const platform::PushMessage &message)
{
    return message.messageId + QStringLiteral(", data: ") +
           QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(message.data)).toJson(QJsonDocument::Compact));
}

void logMessage(const QString &prefix, const platform::PushMessage &message)
{
    Log::d(prefix + describe(message), kLogName);
}

// An empty job; queued last, it completes once the jobs ahead of it have ended.
QCoro::Task<> noJob()
{
    co_return;
}

} // namespace

NotificationService::NotificationService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

int NotificationService::languageIdOf(const QString &code)
{
    for (const LanguageFlagInfo &flag : languageFlagInfos()) {
        // Case is ignored, so a stored "EN" finds the entry for "en".
        if (code.compare(QLatin1String(flag.code), Qt::CaseInsensitive) == 0)
            return flag.languageId;
    }
    return info(LanguageFlags::English).languageId;
}

// Provisional authorization counts as granted. A true result also implies that messaging is set,
// which registrationJob relies on.
bool NotificationService::isPermissionGranted() const
{
    if (!dependencies_.messaging)
        return false;
    const auto status = dependencies_.messaging->authorizationStatus();
    return status == platform::PushAuthorizationStatus::authorized ||
           status == platform::PushAuthorizationStatus::provisional;
}

QCoro::Task<> NotificationService::setupNotificationsConfig()
{
    if (setupDone_)
        co_return;
    // Set before any other work, so a repeated call cannot install the handlers or connect the
    // signal twice.
    setupDone_ = true;
    if (auto local = dependencies_.localNotifications) {
        local->initialize(
            [](const QString &payload) { Log::i(QStringLiteral("Local notification opened: ") + payload, kLogName); });
        // A notification that launched the application is asked for separately from the callback
        // above, and both are logged alike.
        if (const auto launch = local->launchPayload())
            Log::i(QStringLiteral("Local notification opened: ") + *launch, kLogName);
    }
    if (auto messaging = dependencies_.messaging) {
        messaging->setBackgroundMessageHandler(
            [](const platform::PushMessage &message) { logMessage(QStringLiteral("Background message: "), message); });
        // This handler and the token refresh handler hold a bare this, so the service must live as
        // long as the messaging object may call them.
        messaging->setForegroundMessageHandler(
            [this](const platform::PushMessage &message) { showForegroundNotification(message); });
        messaging->setOpenedMessageHandler([](const platform::PushMessage &message) {
            Log::i(QStringLiteral("Remote notification opened: ") + describe(message), kLogName);
        });
        messaging->setTokenRefreshHandler([this](const QString &token) {
            spawn(registerCurrentDevice(token), QStringLiteral("push registration after a token refresh"));
        });
    }
    if (dependencies_.tokens) {
        // context_ is a member, so the connection ends when the service is destroyed and the
        // lambda's this cannot outlive it.
        QObject::connect(dependencies_.tokens.get(), &PushTokenService::tokenChanges, &context_,
                         [this](const QString &token) {
                             spawn(registerCurrentDevice(token), QStringLiteral("push registration of a new token"));
                         });
    }
    if (dependencies_.messaging) {
        if (const auto initial = dependencies_.messaging->initialMessage())
            Log::i(QStringLiteral("Remote notification opened: ") + describe(*initial), kLogName);
    }
    // Comes after the handlers and the signal are in place, so a token that arrives during this
    // registration is not missed. It is not awaited: setup completes without waiting for the
    // backend.
    spawn(registerCurrentDevice(), QStringLiteral("push registration at start"));
}

void NotificationService::showForegroundNotification(const platform::PushMessage &message)
{
    logMessage(QStringLiteral("Foreground message: "), message);
    // Messages that carry only data are logged and not shown.
    if (!message.hasNotification || !dependencies_.localNotifications)
        return;
    // Ids count up from 1 within the process, so two messages never share one. A missing title or
    // body is shown as empty text.
    dependencies_.localNotifications->show({nextNotificationId_++, message.title.value_or(QString()),
                                            message.body.value_or(QString()), message.messageId});
}

QCoro::Task<> NotificationService::requestNotificationPermissions()
{
    try {
        // Without a provider the status is notDetermined, which ends in the denied branch below.
        const auto status = dependencies_.messaging ? dependencies_.messaging->requestPermission()
                                                    : platform::PushAuthorizationStatus::notDetermined;
        if (status == platform::PushAuthorizationStatus::authorized ||
            status == platform::PushAuthorizationStatus::provisional) {
            Log::d(QStringLiteral("Notification permission granted"), kLogName);
            auto registering = registerCurrentDevice();
            co_await std::move(registering);
            co_return;
        }
        // Switched on again by registrationJob once it finds the permission granted.
        if (dependencies_.messaging)
            dependencies_.messaging->setAutoInitEnabled(false);
        Log::d(QStringLiteral("Notification permission denied"), kLogName);
    } catch (...) {
        // Errors end here as a log entry; the caller sees a normal completion.
        Log::e(QStringLiteral("Notification permission error"), kLogName, ErrorObject::fromCurrentException());
    }
}

QCoro::Task<> NotificationService::registerCurrentDevice(std::optional<QString> token)
{
    if (registrationBlocked_)
        co_return;
    // Taken when the job is queued, not when it runs. A job queued at generation 0 stays out of
    // date after a sign-out (1) and a new sign-in (2), although registration is no longer blocked
    // by then.
    const qint64 generation = registrationGeneration_;
    auto job = registrationQueue_.run(
        [this, token = std::move(token), generation] { return registrationJob(token, generation); });
    co_await std::move(job);
}

QCoro::Task<> NotificationService::registrationJob(std::optional<QString> givenToken, qint64 generation)
{
    // Checked twice: when the job's turn comes, and again just before the request, because a
    // sign-out can happen during any of the awaits between.
    const auto stale = [this, generation] { return registrationBlocked_ || registrationGeneration_ != generation; };
    if (stale())
        co_return;
    try {
        auto reading = dependencies_.useCases->fetchIsAuthUseCase->execute();
        if (!co_await std::move(reading)) {
            Log::d(QStringLiteral("Push device registration skipped: user is not authenticated"), kLogName);
            co_return;
        }
        if (!isPermissionGranted()) {
            const auto status = dependencies_.messaging ? dependencies_.messaging->authorizationStatus()
                                                        : platform::PushAuthorizationStatus::notDetermined;
            Log::d(QStringLiteral("Push device registration skipped: notification permission is ") +
                       platform::pushAuthorizationStatusName(status),
                   kLogName);
            co_return;
        }
        // messaging needs no check of its own here, since isPermissionGranted is false without it.
        dependencies_.messaging->setAutoInitEnabled(true);
        std::optional<QString> token = givenToken;
        // A token that came with the call is used as it is; only a call without one searches for
        // it, for at most kTokenTimeout.
        if (!token) {
            auto fetching = fetchTokenWithTimeout(QStringLiteral("Push device registration"));
            token = co_await std::move(fetching);
        }
        if (!token || token->isEmpty()) {
            Log::d(QStringLiteral("Push device registration skipped: APNs token is unavailable"), kLogName);
            co_return;
        }
        // Remembered before the request is sent, so that sign-out can remove the device by this
        // token even if the reply is lost or reports a failure.
        registeredToken_ = token;
        if (dependencies_.tokens)
            dependencies_.tokens->saveToken(*token, false);
        Log::i(QStringLiteral("FCM token: ") + maskSecret(*token), kLogName);
        // Read afresh for each job, so a registration started after a language change sends the
        // language stored by then.
        auto languageReading = dependencies_.useCases->fetchLocalizationUseCase->execute();
        const int languageId = languageIdOf(co_await std::move(languageReading));
        // Nothing suspends between this check and the start of the request, so a sign-out seen
        // here still prevents it.
        if (stale())
            co_return;
        auto sending =
            dependencies_.useCases->registerPushDeviceUseCase->execute(*token, dependencies_.appVersion, languageId);
        const auto result = co_await std::move(sending);
        // A refused registration is only logged; the next attempt comes with the next token,
        // sign-in or other call to registerCurrentDevice.
        Log::d(result ? QStringLiteral("Push device registered") : QStringLiteral("Push device registration failed"),
               kLogName);
    } catch (...) {
        Log::e(QStringLiteral("Push device registration unavailable"), kLogName, ErrorObject::fromCurrentException());
    }
}

// Looks in order at the token service's current token, its saved one, and then the provider. The
// saved token is read only when there is no current one.
QCoro::Task<std::optional<QString>> NotificationService::fetchToken()
{
    std::optional<QString> token = dependencies_.tokens ? dependencies_.tokens->currentToken() : std::nullopt;
    if (!token && dependencies_.tokens)
        token = dependencies_.tokens->getSavedToken();
    if (token && !token->isEmpty())
        co_return token;
    if (!dependencies_.messaging)
        co_return std::nullopt;
    // Polls until the APNs token is there, as the registration token is requested only after that.
    // Ten attempts with a 300 ms pause after each wait about 3 s in all, which fits within the 5 s
    // of kTokenTimeout.
    for (int attempt = 0; attempt < kApnsTokenAttempts; ++attempt) {
        if (!dependencies_.messaging->apnsToken().isEmpty()) {
            const QString registration = dependencies_.messaging->token();
            // An empty registration token ends the search at once, without using the remaining
            // attempts.
            co_return registration.isEmpty() ? std::nullopt : std::optional<QString>(registration);
        }
        co_await dependencies_.scheduler->delay(kApnsTokenPause);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NotificationService::fetchTokenWithTimeout(QString label)
{
    try {
        auto limited = withTimeout(*dependencies_.scheduler, fetchToken(), kTokenTimeout);
        // Only a timeout becomes "no token"; any other exception passes on to the calling job,
        // which logs it.
        co_return co_await std::move(limited);
    } catch (const TimeoutException &) {
        Log::d(label + QStringLiteral(" skipped: operation timed out"), kLogName);
        co_return std::nullopt;
    }
}

QCoro::Task<> NotificationService::unregisterCurrentDevice()
{
    // Both must change before the first await. The flag keeps new jobs out of the queue, and the
    // new generation turns waiting ones into no-ops, so none of them can register the device again
    // after the removal. The block stays until onLogin.
    registrationBlocked_ = true;
    ++registrationGeneration_;
    try {
        // Waits for the jobs queued so far (a job already past its last check
        // may still send its request first).
        auto tail = registrationQueue_.run(noJob);
        co_await std::move(tail);
        auto reading = dependencies_.useCases->fetchIsAuthUseCase->execute();
        // The removal is sent only while the user still counts as signed in, so call this before
        // the session is cleared.
        if (!co_await std::move(reading))
            co_return;
        std::optional<QString> token = registeredToken_;
        // No registration got as far as a token in this run; the device may still be known from an
        // earlier one, so the token is looked up.
        if (!token) {
            auto fetching = fetchTokenWithTimeout(QStringLiteral("Push device removal"));
            token = co_await std::move(fetching);
        }
        if (!token || token->isEmpty())
            co_return;
        auto removing = dependencies_.useCases->deletePushDeviceUseCase->execute(*token);
        const auto result = co_await std::move(removing);
        Log::d(result ? QStringLiteral("Push device removed") : QStringLiteral("Push device removal failed"), kLogName);
    } catch (...) {
        Log::e(QStringLiteral("Push device removal unavailable"), kLogName, ErrorObject::fromCurrentException());
    }
}

void NotificationService::onLogin()
{
    // Must be cleared before registerCurrentDevice, which returns at once while blocked. Raising
    // the generation first gives the new job the current number and leaves any older job out of
    // date.
    registrationBlocked_ = false;
    ++registrationGeneration_;
    spawn(registerCurrentDevice(), QStringLiteral("push registration after sign-in"));
}

} // namespace orlix
