#pragma once

#include <QString>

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

// The push provider's messaging client.
class PushMessaging {
public:
    static constexpr const char *kPluginId = "orlix.push_messaging";

    virtual ~PushMessaging() = default;
    virtual void setAutoInitEnabled(bool enabled) noexcept = 0;
    virtual bool isAutoInitEnabled() const noexcept = 0;
    // The registration token; empty while there is none.
    virtual QString token() const noexcept = 0;
};

} // namespace orlix::platform
