#pragma once

#include "platform/api/engine_channel.h"
#include "platform/api/host_timers.h"
#include "platform/linux/engine/engine_event_hub.h"
#include "platform/linux/engine/simulated_engine_scenario.h"

#include <QList>
#include <QPromise>
#include <QStringList>

#include <memory>
#include <vector>

namespace orlix::platform {

struct SimulatedEngineCall {
    QString method;
    QVariant arguments;
};

// An engine that exists only in memory: deterministic, scripted by a
// scenario, timed by injectable timers. It serves the tests and the local
// demo; it never tunnels anything, and says so in the log when it is made.
class SimulatedEngineHost final : public EngineEventHub, public EngineChannel {
    Q_OBJECT

public:
    explicit SimulatedEngineHost(SimulatedEngineScenario scenario = {}, HostTimers &timers = HostTimers::system(),
                                 QObject *parent = nullptr);
    ~SimulatedEngineHost() override;

    QFuture<QVariant> invoke(const QString &method, const QVariant &arguments = {}) override;
    QMetaObject::Connection listen(EngineStream stream, QObject *context,
                                   std::function<void(const QVariant &)> listener) override;

    const SimulatedEngineScenario &scenario() const { return scenario_; }
    void setScenario(SimulatedEngineScenario scenario) { scenario_ = std::move(scenario); }

    int serviceState() const { return state_; }
    QString selectedOutbound() const { return selected_; }
    QVariantMap initializeArguments() const { return initializeArguments_; }

    // The demo runs it for hours: only the latest calls are kept.
    static constexpr qsizetype kKeptCalls = 1000;
    // The latest calls received, oldest first.
    QList<SimulatedEngineCall> calls() const { return calls_; }
    QStringList calledMethods() const;
    void clearCalls() { calls_.clear(); }

    // Raw events, for feeding malformed payloads to listeners.
    void emitState(const QVariant &state) { Q_EMIT stateEvent(state); }
    void emitTraffic(const QVariant &traffic) { Q_EMIT trafficEvent(traffic); }
    void emitAlert(const QVariant &alert) { Q_EMIT alertEvent(alert); }
    void emitGroups(const QVariant &groups) { Q_EMIT groupsEvent(groups); }

    // The tunnel goes down on its own, without an alert.
    void dropTunnel();

private:
    struct Member {
        QString tag;
        QString type;
    };

    std::optional<QVariant> handle(const QString &method, const QVariant &arguments);
    QVariant requestPermission() const;
    void checkConfig(const QVariant &arguments) const;
    std::optional<QVariant> connectEngine(const QVariant &arguments);
    void disconnectEngine();
    void urlTest();
    void selectOutbound(const QVariant &arguments);

    void setState(int state);
    void later(std::chrono::milliseconds delay, std::function<void()> step);
    void enterStarted();
    void scheduleTraffic();
    void loadOutbounds(const QString &config);
    QVariantList groupsPayload() const;
    int delayOf(const QString &tag) const;

    SimulatedEngineScenario scenario_;
    HostTimers &timers_;
    int state_ = 0;
    quint64 epoch_ = 0; // a new run or a stop makes scheduled steps of the old one stale
    QList<SimulatedEngineCall> calls_;
    QVariantMap initializeArguments_;
    std::vector<std::shared_ptr<QPromise<QVariant>>> unanswered_;

    QString groupTag_ = QStringLiteral("proxy");
    QList<Member> members_;
    QString selected_;
    QString autoGroupTag_;
    QHash<QString, int> measured_;
    qint64 uplinkTotal_ = 0;
    qint64 downlinkTotal_ = 0;
};

} // namespace orlix::platform
