#include "app/services/vpn_trace/vpn_connection_stage.h"

namespace orlix {

QString wireName(VpnConnectionStage stage)
{
    switch (stage) {
    case VpnConnectionStage::networkCheck:
        return QStringLiteral("network_check");
    case VpnConnectionStage::healthcheck:
        return QStringLiteral("healthcheck");
    case VpnConnectionStage::networkStart:
        return QStringLiteral("network_start");
    case VpnConnectionStage::vpnPermission:
        return QStringLiteral("vpn_permission");
    case VpnConnectionStage::configDownload:
        return QStringLiteral("config_download");
    case VpnConnectionStage::configCheck:
        return QStringLiteral("config_check");
    case VpnConnectionStage::engineConnect:
        return QStringLiteral("engine_connect");
    case VpnConnectionStage::serviceStarted:
        return QStringLiteral("service_started");
    }
    return QString();
}

} // namespace orlix
