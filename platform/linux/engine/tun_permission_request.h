#pragma once

#include "platform/api/engine_error.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orlix::platform {

// How the engine is given the right to create a tunnel device on Linux: the
// desktop's authorisation prompt (polkit) runs setcap, as root, with exactly
// the capabilities the engine needs, on exactly the configured binary.
struct TunPermissionRequest {
    QString binaryPath;
    // Fixed system paths from the build, never looked up in PATH.
    QString pkexecPath;
    QString setcapPath;
    // Whether the binary may create a TUN device now.
    std::function<bool(const QString &)> capable;
    // How long the prompt may stay open.
    std::chrono::milliseconds timeout{std::chrono::minutes(5)};
    // Tests run under their own user, who owns the binaries they build.
    std::optional<unsigned> trustedOwnerForTesting;

    static constexpr const char *kCapabilities = "cap_net_admin,cap_net_raw,cap_net_bind_service+ep";

    // True when the capabilities are in place (already, or after the prompt);
    // false when the user refused or cancelled. Throws PlatformError when the
    // request cannot be made: no pkexec, no authorisation agent, or a binary
    // that someone other than root could change.
    QCoro::Task<bool> run() const;

    struct Unsafe {
        EngineErrorCode code;
        QString reason;
    };
    // Why the capabilities must not be granted to `path`, or none: a file or
    // folder on its way that anyone but root can write, or a symbolic link.
    static std::optional<Unsafe> unsafeToGrant(const QString &path, std::optional<unsigned> alsoTrusted);
};

} // namespace orlix::platform
