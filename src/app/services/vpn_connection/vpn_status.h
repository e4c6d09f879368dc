#pragma once

#include <QString>

namespace orlix {

// The connection status the views follow. The connect button treats error
// like disconnected.
enum class VPNStatus { disconnected, connecting, connected, disconnecting, error };

// "connected": the name events carry.
inline QString vpnStatusName(VPNStatus status)
{
    switch (status) {
    case VPNStatus::disconnected:
        return QStringLiteral("disconnected");
    case VPNStatus::connecting:
        return QStringLiteral("connecting");
    case VPNStatus::connected:
        return QStringLiteral("connected");
    case VPNStatus::disconnecting:
        return QStringLiteral("disconnecting");
    case VPNStatus::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("disconnected");
}

} // namespace orlix
