/*
 * Builds the sing-box adapter and hands it out as the abstract VpnEngine, so callers need no
 * include of the concrete class. The callbacks and the environment are moved into the engine; the
 * bus is passed on by reference.
 */
#include "app/services/vpn_engine/create_vpn_engine.h"

#include "app/services/vpn_engine/singbox_vpn_engine.h"

namespace orlix {

std::unique_ptr<VpnEngine> createVpnEngine(AppEventBus &bus, VpnFaultCallback onFault, VpnLogCallback onLog,
                                           VpnOutboundOptionsCallback onOutboundOptionsChanged,
                                           VpnStatusCallback onStatusChanged, VpnEngineEnvironment environment)
{
    return std::make_unique<SingboxVpnEngine>(bus, std::move(onFault), std::move(onLog),
                                              std::move(onOutboundOptionsChanged), std::move(onStatusChanged),
                                              std::move(environment));
}

} // namespace orlix
