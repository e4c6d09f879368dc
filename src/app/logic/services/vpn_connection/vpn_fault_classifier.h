#pragma once

#include "app/l10n/app_localizations.h"

#include <QString>

#include <exception>

namespace orlix {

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

    // The message for an alert by its keywords: permission, then
    // configuration, then time-out; otherwise interrupted or failed by
    // whether the tunnel was up.
    static TextKey faultErrorMessage(const QString &alert, bool wasConnected);
    // The message for a failed start by the kind of error.
    static TextKey connectionErrorMessage(const std::exception_ptr &error);
};

} // namespace orlix
