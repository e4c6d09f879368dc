/*
 * Answers the push interfaces with fixed results: setters drop their argument or store a flag,
 * getters return that flag or an empty value. The classes share no state, and nothing here waits,
 * fails or calls back.
 */
#pragma once

#include "platform/api/push_provider.h"

namespace orlix::platform {

// Linux has no push provider: the core accepts its options, crash reporting
// keeps nothing and messaging never has a token.
class NullPushCore final : public PushCore {
public:
    // Only the fact of the call is kept, not the options, so repeated calls change nothing after
    // the first.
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

// The permission stays undecided: there is nothing to allow.
class NullPushMessaging final : public PushMessaging {
public:
    // Stored just so that isAutoInitEnabled() reads back the last value set; token() stays empty
    // either way.
    void setAutoInitEnabled(bool enabled) noexcept override { autoInit_ = enabled; }
    bool isAutoInitEnabled() const noexcept override { return autoInit_; }
    QString token() const noexcept override { return {}; }
    QString apnsToken() const noexcept override { return {}; }
    PushAuthorizationStatus requestPermission() noexcept override { return PushAuthorizationStatus::notDetermined; }
    PushAuthorizationStatus authorizationStatus() const noexcept override
    {
        return PushAuthorizationStatus::notDetermined;
    }
    std::optional<PushMessage> initialMessage() noexcept override { return std::nullopt; }
    // None of the four handlers is kept, so a caller must not wait for one to run.
    void setTokenRefreshHandler(TokenHandler) noexcept override {}
    void setForegroundMessageHandler(MessageHandler) noexcept override {}
    void setOpenedMessageHandler(MessageHandler) noexcept override {}
    void setBackgroundMessageHandler(MessageHandler) noexcept override {}

private:
    bool autoInit_ = true;
};

} // namespace orlix::platform
