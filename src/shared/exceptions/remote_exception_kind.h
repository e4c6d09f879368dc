#pragma once

#include <QString>

#include <optional>

namespace orlix {

// What went wrong in a backend call. Crosses boundaries (logs, reports,
// events) by name, never by position.
enum class RemoteExceptionKind {
    noInternet,
    network,
    serverDefined,
    serverUndefined,
    badCertificate,
    refreshTokenFailed,
    timeout,
    cancellation,
    invalidResponse,
    unknown,
};

// "timeout"
QString remoteExceptionKindName(RemoteExceptionKind kind);
std::optional<RemoteExceptionKind> remoteExceptionKindFromName(const QString &name);
// "RemoteExceptionKind.timeout"
QString toString(RemoteExceptionKind kind);

} // namespace orlix
