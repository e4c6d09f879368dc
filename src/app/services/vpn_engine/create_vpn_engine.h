/*
 * Declares the factory that gives callers an engine as the abstract VpnEngine, which they then
 * own; AppEventBus is only forward-declared, which is enough for a reference parameter.
 */
#pragma once

#include "app/services/vpn_engine/vpn_engine.h"
#include "app/services/vpn_engine/vpn_engine_callbacks.h"

#include <memory>

namespace orlix {

class AppEventBus;

// Makes the engine adapter; nothing is called yet.
std::unique_ptr<VpnEngine> createVpnEngine(AppEventBus &bus, VpnFaultCallback onFault, VpnLogCallback onLog,
                                           VpnOutboundOptionsCallback onOutboundOptionsChanged,
                                           VpnStatusCallback onStatusChanged, VpnEngineEnvironment environment);

} // namespace orlix
