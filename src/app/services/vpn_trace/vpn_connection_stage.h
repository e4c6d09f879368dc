#pragma once

#include <QString>

namespace orlix {

// The stages of a connect attempt, in the order of the road.
enum class VpnConnectionStage {
    networkCheck,
    healthcheck,
    networkStart,
    vpnPermission,
    configDownload,
    configCheck,
    engineConnect,
    serviceStarted,
};

// The name the events carry: "network_check" … "service_started".
QString wireName(VpnConnectionStage stage);

} // namespace orlix
