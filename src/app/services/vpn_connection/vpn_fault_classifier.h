#pragma once

#include "app/l10n/app_localizations.h"
#include "platform/api/engine_error.h"

#include <QString>

#include <exception>
#include <optional>

namespace orlix {

// A message for the user and its argument, for a message that takes one.
struct VpnFaultText {
    TextKey key = TextKey::vpnConnectionFailed;
    QString argument;

    bool operator==(const VpnFaultText &) const = default;
};

// How engine alerts and failed starts become messages for the user.
class VpnFaultClassifier {
public:
    // Noise of the engine's command stream when it closes or restarts.
    static bool isBenignCommandStreamCancel(const QString &alert);
    // The engine's command server is briefly unreachable.
    static bool isSoftIPCMessage(const QString &alert);
    static bool isHarmless(const QString &alert)
    {
        return isBenignCommandStreamCancel(alert) || isSoftIPCMessage(alert);
    }

    // The message for an alert: a TUN failure by its own words (permission,
    // busy, no device support), then by keywords: permission, then
    // configuration, then time-out; otherwise interrupted or failed by
    // whether the tunnel was up.
    static TextKey faultErrorMessage(const QString &alert, bool wasConnected);
    // The message for a failed start by the kind of error; an engine host's
    // error by its code, with what it found (the engine's version, the
    // engine's own words for a refused configuration).
    static VpnFaultText connectionErrorText(const std::exception_ptr &error);
    static TextKey connectionErrorMessage(const std::exception_ptr &error) { return connectionErrorText(error).key; }
    // The message naming the cause and the fix of an engine host's failure;
    // none for codes that only say that something failed.
    static std::optional<TextKey> engineErrorMessage(platform::EngineErrorCode code);
};

} // namespace orlix
