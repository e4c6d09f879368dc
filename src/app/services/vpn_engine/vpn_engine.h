#pragma once

#include <QCoroTask>
#include <QString>

namespace orlix {

class VpnConnectionTrace;

// The VPN engine as the connection service uses it. All operations run on the
// event loop; failures are thrown to the caller.
class VpnEngine {
public:
    virtual ~VpnEngine() = default;

    // Once per adapter: the plugin's initialisation, the event subscriptions
    // and adoption of the engine's current state.
    virtual QCoro::Task<> initialize() = 0;

    // Downloads, checks and starts the configuration and waits until the
    // engine runs; every stage goes through `trace`, which must outlive the
    // call. Completes when the engine is started, otherwise fails.
    virtual QCoro::Task<> start(QString countryCode, QString subUrl, VpnConnectionTrace &trace) = 0;

    // Graceful stop; afterwards the outbound list is empty.
    virtual QCoro::Task<> stop() = 0;

    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual QCoro::Task<> refreshState() = 0;
    virtual QCoro::Task<> selectOutboundOption(QString tag) = 0;
    virtual QCoro::Task<> refreshOutboundPing() = 0;
};

} // namespace orlix
