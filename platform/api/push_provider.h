#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orlix::platform {

// The push provider client's options, all settings of the build.
struct PushOptions {
    QString apiKey;
    QString appId;
    QString senderId;
    QString projectId;
    QString storageBucket;
};

// The push provider's core client.
class PushCore {
public:
    static constexpr const char *kPluginId = "orlix.push_core";

    virtual ~PushCore() = default;
    virtual void initializeApp(const PushOptions &options) noexcept = 0;
};

// The push provider's crash reporting. Sign-out awaits these calls, so they
// must never throw.
class CrashReporter {
public:
    static constexpr const char *kPluginId = "orlix.crash_reporting";

    virtual ~CrashReporter() = default;
    virtual void setUserIdentifier(const QString &identifier) noexcept = 0;
    virtual void setCustomKey(const QString &key, const QString &value) noexcept = 0;
};

// What the user allowed: authorized and provisional count as granted.
enum class PushAuthorizationStatus { authorized, denied, notDetermined, provisional };

inline QString pushAuthorizationStatusName(PushAuthorizationStatus status)
{
    switch (status) {
    case PushAuthorizationStatus::authorized:
        return QStringLiteral("authorized");
    case PushAuthorizationStatus::denied:
        return QStringLiteral("denied");
    case PushAuthorizationStatus::provisional:
        return QStringLiteral("provisional");
    case PushAuthorizationStatus::notDetermined:
        break;
    }
    return QStringLiteral("notDetermined");
}

// A push message as the provider hands it over.
struct PushMessage {
    QString messageId;
    QVariantMap data;
    // The notification part; a data-only message has none.
    bool hasNotification = false;
    std::optional<QString> title;
    std::optional<QString> body;
};

// The push provider's messaging client. Calls never throw; handlers are
// called on the event loop.
class PushMessaging {
public:
    static constexpr const char *kPluginId = "orlix.push_messaging";

    using TokenHandler = std::function<void(const QString &token)>;
    using MessageHandler = std::function<void(const PushMessage &message)>;

    virtual ~PushMessaging() = default;
    virtual void setAutoInitEnabled(bool enabled) noexcept = 0;
    virtual bool isAutoInitEnabled() const noexcept = 0;
    // The registration token; empty while there is none.
    virtual QString token() const noexcept = 0;
    // The system's push token, which must exist before a registration token
    // can; empty while there is none.
    virtual QString apnsToken() const noexcept = 0;
    // Asks the user for alerts, badges and sounds; answers what they allowed.
    virtual PushAuthorizationStatus requestPermission() noexcept = 0;
    // What the user has allowed so far, without asking.
    virtual PushAuthorizationStatus authorizationStatus() const noexcept = 0;
    // The message whose notification started the application, if one did.
    virtual std::optional<PushMessage> initialMessage() noexcept = 0;
    virtual void setTokenRefreshHandler(TokenHandler handler) noexcept = 0;
    virtual void setForegroundMessageHandler(MessageHandler handler) noexcept = 0;
    virtual void setOpenedMessageHandler(MessageHandler handler) noexcept = 0;
    virtual void setBackgroundMessageHandler(MessageHandler handler) noexcept = 0;
};

} // namespace orlix::platform
