#pragma once

#include "platform/api/platform_error.h"

#include <QString>

#include <array>
#include <exception>
#include <optional>
#include <utility>

namespace orlix::platform {

// Why an engine host refused a call, as the code of the PlatformError it
// fails with. The application picks the text the user sees by this code
// alone, never by the message, which is for the log and may change. A host
// that meets a new cause adds a code here (and the application a text for
// it); a code the application does not know reads as a general failure.
enum class EngineErrorCode {
    // No engine binary where the host looks for it.
    engineNotFound,
    // The binary is there but could not be run.
    engineNotRunnable,
    // The engine binary could be changed by others, so nothing is granted to it.
    unsafeBinaryWritable,
    // The engine binary is reached through a symbolic link.
    unsafeBinaryLink,
    // Any other reason the binary is refused (not a regular file, unreadable folders).
    unsafeBinary,
    // The authorisation prompt (pkexec) is not installed.
    authorizationToolMissing,
    // No authentication agent runs to ask the user.
    authenticationAgentMissing,
    // The user dismissed or refused the authorisation.
    permissionRefused,
    // The grant could not be asked for or made for another reason.
    permissionRequestFailed,
    // The system service that runs the engine is not installed.
    serviceMissing,
    // The system service cannot be reached: no system bus, or it does not answer.
    serviceUnreachable,
    // The system service runs an engine for another user.
    serviceOwnedByOtherUser,
    // The engine refused the VPN configuration.
    configurationRefused,
    // The engine did not start.
    startFailed,
    // The host was used before "initialize".
    notInitialized,
};

struct EngineErrorCodeName {
    EngineErrorCode code;
    const char *name;
};

// The codes as they travel in PlatformError::code().
inline constexpr std::array kEngineErrorCodeNames{
    EngineErrorCodeName{EngineErrorCode::engineNotFound, "ENGINE_NOT_FOUND"},
    EngineErrorCodeName{EngineErrorCode::engineNotRunnable, "ENGINE_NOT_RUNNABLE"},
    EngineErrorCodeName{EngineErrorCode::unsafeBinaryWritable, "PERMISSION_UNSAFE_BINARY_WRITABLE"},
    EngineErrorCodeName{EngineErrorCode::unsafeBinaryLink, "PERMISSION_UNSAFE_BINARY_LINK"},
    EngineErrorCodeName{EngineErrorCode::unsafeBinary, "PERMISSION_UNSAFE_BINARY"},
    EngineErrorCodeName{EngineErrorCode::authorizationToolMissing, "PERMISSION_NO_PKEXEC"},
    EngineErrorCodeName{EngineErrorCode::authenticationAgentMissing, "PERMISSION_NO_AGENT"},
    EngineErrorCodeName{EngineErrorCode::permissionRefused, "PERMISSION_REFUSED"},
    EngineErrorCodeName{EngineErrorCode::permissionRequestFailed, "PERMISSION_REQUEST_FAILED"},
    EngineErrorCodeName{EngineErrorCode::serviceMissing, "SERVICE_MISSING"},
    EngineErrorCodeName{EngineErrorCode::serviceUnreachable, "SERVICE_FAILED"},
    EngineErrorCodeName{EngineErrorCode::serviceOwnedByOtherUser, "SERVICE_OWNED_BY_OTHER_USER"},
    EngineErrorCodeName{EngineErrorCode::configurationRefused, "CONFIG_REFUSED"},
    EngineErrorCodeName{EngineErrorCode::startFailed, "START_FAILED"},
    EngineErrorCodeName{EngineErrorCode::notInitialized, "NOT_INITIALIZED"},
};

inline QString engineErrorCodeName(EngineErrorCode code)
{
    for (const EngineErrorCodeName &entry : kEngineErrorCodeNames) {
        if (entry.code == code)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

// Exact spelling only: a code is a name, not a phrase to search.
inline std::optional<EngineErrorCode> engineErrorCodeFromName(const QString &name)
{
    for (const EngineErrorCodeName &entry : kEngineErrorCodeNames) {
        if (name == QLatin1String(entry.name))
            return entry.code;
    }
    return std::nullopt;
}

// The engine code of a failure, when it is a PlatformError that carries one.
inline std::optional<EngineErrorCode> engineErrorCodeOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError &platformError) {
        return engineErrorCodeFromName(platformError.code());
    } catch (...) {
        return std::nullopt;
    }
}

// The failure of an engine call with its code; the message is for the log.
inline PlatformError engineError(EngineErrorCode code, QString message)
{
    return PlatformError(engineErrorCodeName(code), std::move(message));
}

} // namespace orlix::platform
