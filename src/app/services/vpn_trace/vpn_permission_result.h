#pragma once

#include <QString>

#include <optional>

namespace orlix {

// The outcome of the permission stage.
enum class VpnPermissionResult { granted, denied, failed };

// The stage's failure kind: "permission_denied", "permission_request_failed",
// none when granted.
inline std::optional<QString> failureKindOf(VpnPermissionResult result)
{
    switch (result) {
    case VpnPermissionResult::granted:
        return std::nullopt;
    case VpnPermissionResult::denied:
        return QStringLiteral("permission_denied");
    case VpnPermissionResult::failed:
        return QStringLiteral("permission_request_failed");
    }
    return std::nullopt;
}

} // namespace orlix
