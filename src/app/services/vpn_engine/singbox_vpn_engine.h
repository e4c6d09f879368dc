#pragma once

#include "app/services/vpn_engine/engine_payloads.h"
#include "app/services/vpn_engine/engine_plugin_client.h"
#include "app/services/vpn_engine/subscription_config_fetcher.h"
#include "app/services/vpn_engine/vpn_engine.h"
#include "app/services/vpn_engine/vpn_engine_callbacks.h"

#include <QObject>

#include <chrono>

namespace orlix {

class AppEventBus;

// The engine adapter over the sing-box engine channel.
class SingboxVpnEngine final : public VpnEngine {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{45'000};
    static constexpr std::chrono::milliseconds kStartedWait{15'000};
    static constexpr std::chrono::milliseconds kStopStartedWait{2'000};
    static constexpr std::chrono::milliseconds kStoppedWait{5'000};
    static constexpr std::chrono::milliseconds kPollInterval{150};
    static constexpr std::chrono::milliseconds kPingInterval{45'000};

    SingboxVpnEngine(AppEventBus &bus, VpnFaultCallback onFault, VpnLogCallback onLog,
                     VpnOutboundOptionsCallback onOutboundOptionsChanged, VpnStatusCallback onStatusChanged,
                     VpnEngineEnvironment environment);
    ~SingboxVpnEngine() override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> start(QString countryCode, QString subUrl, VpnConnectionTrace &trace) override;
    QCoro::Task<> stop() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<> refreshState() override;
    QCoro::Task<> selectOutboundOption(QString tag) override;
    QCoro::Task<> refreshOutboundPing() override;

    bool isInitialized() const { return initialized_; }
    const QString &statusText() const { return status_; }
    const QString &selectorTag() const { return selectorTag_; }
    // The engine's version as its host read it ("1.12.4"); empty when the
    // host does not say.
    const QString &engineVersion() const { return engineVersion_; }
    bool isPingTimerRunning() const { return pingTimer_.isActive(); }

    // The connect call's arguments for a configuration and a country code.
    static QVariantMap connectArguments(const QString &config, const QString &countryCode);

private:
    QCoro::Task<> call(QString method, QVariant arguments = {});
    QCoro::Task<EngineServiceState> readServiceState();
    QCoro::Task<bool> waitUntilServiceStarted(std::chrono::milliseconds timeout = kStartedWait);
    QCoro::Task<bool> waitUntilServiceStopped();
    QCoro::Task<> connectWithTimeout(QVariantMap arguments);
    QCoro::Task<> stopInternal();
    QCoro::Task<> stopAbandonedStart();
    QCoro::Task<> readEngineVersion();

    void subscribeStreams();
    void handleServiceState(EngineServiceState state);
    void handleOutboundGroups(const QVariant &groups);
    void handleFault(const QString &alert);
    void emitStatus();
    void startPingRefreshTimer();

    AppEventBus &bus_;
    VpnFaultCallback onFault_;
    VpnLogCallback onLog_;
    VpnOutboundOptionsCallback onOutboundOptionsChanged_;
    VpnStatusCallback onStatusChanged_;
    Scheduler &scheduler_;
    const Clock &clock_;
    EnginePluginClient client_;
    SubscriptionConfigFetcher fetcher_;
    QObject subscriptions_; // the stream listeners end with the adapter

    bool initialized_ = false;
    bool subscribed_ = false;
    QString status_ = VpnTraffic::disconnected;
    // Whether status_ is the engine's: until its state is read, a traffic
    // report would announce "disconnected" over a tunnel that may be up (a
    // program started again while connected).
    bool stateKnown_ = false;
    QString selectorTag_ = QStringLiteral("proxy");
    QString engineVersion_;
    // A start given up on is being stopped: it must not turn "connected" now.
    bool abandoningStart_ = false;
    TimerHandle pingTimer_;
};

} // namespace orlix
