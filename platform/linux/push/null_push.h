#pragma once

#include "platform/api/push_provider.h"

namespace orlix::platform {

// Linux has no push provider: the core accepts its options, crash reporting
// keeps nothing and messaging never has a token.
class NullPushCore final : public PushCore {
public:
    void initializeApp(const PushOptions &) noexcept override { initialized_ = true; }
    bool isInitialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

class NullCrashReporter final : public CrashReporter {
public:
    void setUserIdentifier(const QString &) noexcept override {}
    void setCustomKey(const QString &, const QString &) noexcept override {}
};

class NullPushMessaging final : public PushMessaging {
public:
    void setAutoInitEnabled(bool enabled) noexcept override { autoInit_ = enabled; }
    bool isAutoInitEnabled() const noexcept override { return autoInit_; }
    QString token() const noexcept override { return {}; }

private:
    bool autoInit_ = true;
};

} // namespace orlix::platform
