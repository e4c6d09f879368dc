#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

namespace orlix::platform {

// What the simulated engine does when asked. The defaults describe a healthy
// engine that starts within a second and stops promptly.
struct SimulatedEngineScenario {
    enum class Permission { granted, denied, none, error };
    enum class Connect {
        ok,              // starting at once, started after startDelay
        hang,            // "connect" never answers
        fail,            // "connect" answers with an error
        failDuringStart, // starting, then (after an optional alert) stopped after startFailureDelay
        stuckStarting,   // starting for ever
    };

    Permission permission = Permission::granted;
    QString permissionErrorCode = QStringLiteral("VPN_PERMISSION_FAILED");
    std::optional<QString> permissionErrorMessage = QStringLiteral("User cancelled");
    QVariant permissionErrorDetails;

    // When set, "checkConfig" refuses every configuration with this text.
    std::optional<QString> configRejection;

    Connect connect = Connect::ok;
    QString connectErrorMessage = QStringLiteral("start service: the engine refused to start");
    std::optional<QString> startFailureAlert;
    std::chrono::milliseconds startDelay{800};
    std::chrono::milliseconds startFailureDelay{500};

    bool neverStops = false;
    std::chrono::milliseconds stopDelay{300};

    // The state the engine is in when the host starts (2: left running).
    int initialState = 0;

    // Calls that fail with a PlatformError ("SIMULATED_FAILURE") whatever else holds.
    QSet<QString> failingCalls;

    // URL-test delays by outbound tag; other tags get a stable made-up delay.
    QHash<QString, int> delays;
    std::chrono::milliseconds trafficInterval{1000};
};

} // namespace orlix::platform
