#pragma once

#include "app/services/vpn_engine/vpn_outbound_option.h"
#include "app/services/vpn_engine/vpn_traffic.h"
#include "platform/api/engine_channel.h"
#include "shared/async/clock.h"
#include "shared/async/scheduler.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace orlix {

// How the engine adapter reports to its owner.
using VpnFaultCallback = std::function<void(const QString &alert)>;
using VpnLogCallback = std::function<void(const QString &line)>;
using VpnOutboundOptionsCallback = std::function<void(const QList<VpnOutboundOption> &options)>;
using VpnStatusCallback = std::function<void(const VpnTraffic &snapshot)>;

// What the adapter runs on: the engine channel the runner registered, and the
// application's timers (virtual ones in tests).
struct VpnEngineEnvironment {
    std::shared_ptr<platform::EngineChannel> channel;
    Scheduler *scheduler = &Scheduler::system();
    const Clock *clock = &Clock::system();
};

} // namespace orlix
