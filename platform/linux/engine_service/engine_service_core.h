#pragma once

#include "platform/api/engine_channel.h"
#include "platform/api/host_timers.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace orlix::platform {

// Who called: the caller's unique bus name and its Unix user, as the bus
// daemon reports them (never as the caller says).
struct EngineCaller {
    QString busName;
    unsigned uid = 0;
};

// polkit's answer for one caller: authorised, or not; when not, whether
// authentication could still grant it (a challenge).
struct PermissionAnswer {
    bool authorized = false;
    bool challenge = false;
};

// The system's authorisation decision for the engine action. Throws
// PlatformError when no decision could be had.
class PermissionAuthority {
public:
    virtual ~PermissionAuthority() = default;
    virtual QCoro::Task<PermissionAnswer> check(QString busName, bool interactive) = 0;
};

struct EngineServiceSettings {
    // The working folder; the engine's configuration, state and log, and the
    // owner record, live here (root's; the engine's user may only pass through
    // to read its configuration and to reach its own folder inside).
    QString workingPath;
    // Where sing-box may be: fixed system paths, never a caller's. A start
    // fails with ENGINE_NOT_FOUND while none of them is an executable file.
    QStringList engineBinaries;
    std::chrono::milliseconds ownerGrace{60000};
    std::chrono::milliseconds idleExit{60000};
    std::chrono::milliseconds interactiveGrantLife{300000};
};

// The rules of the engine service, apart from the bus: one engine for the
// whole system, owned by the Unix user who started it; only that user may
// stop it, steer it or read its control API; every start is authorised by
// polkit; the engine outlives its owner's program for a grace period, so the
// program can take it back when started again; the service ends once it has
// neither an engine nor a client. Nothing a caller sends is trusted: the
// configuration goes through the engine host's rewrite here, as root.
class EngineServiceCore final : public QObject {
    Q_OBJECT

public:
    EngineServiceCore(EngineChannel &host, PermissionAuthority &authority, EngineServiceSettings settings,
                      HostTimers &timers = HostTimers::system(), QObject *parent = nullptr);

    // Initialises the engine host (adopting an engine left by an earlier run
    // of the service, whose owner then gets the grace period to come back).
    QCoro::Task<> open();

    // Every call names its caller, which becomes a client of the service
    // until its bus connection goes away.
    QCoro::Task<int> attach(EngineCaller caller);
    int state(EngineCaller caller);
    QCoro::Task<bool> permission(EngineCaller caller, bool interactive);
    QCoro::Task<> checkConfig(EngineCaller caller, QString content);
    QCoro::Task<> start(EngineCaller caller, QString config);
    QCoro::Task<> stop(EngineCaller caller);
    QCoro::Task<> closeAllConnections(EngineCaller caller);
    QCoro::Task<> urlTest(EngineCaller caller, QString groupTag);
    QCoro::Task<> selectOutbound(EngineCaller caller, QString groupTag, QString outboundTag);
    struct ControlApi {
        quint16 port = 0;
        QByteArray secret;
    };
    ControlApi controlApi(EngineCaller caller);

    // The caller's bus connection is gone.
    void clientGone(const QString &busName);

    std::optional<unsigned> owner() const { return owner_; }
    int engineState() const { return state_; }
    bool idle() const;
    QString ownerRecordPath() const;

    static constexpr qsizetype kMaxTagLength = 1024;

Q_SIGNALS:
    // A new client to watch on the bus (its disappearance comes back through clientGone).
    void clientAdded(const QString &busName);
    // An engine event for these bus names: the state to every client, the
    // rest only to the owner's.
    void eventFor(const QStringList &busNames, orlix::platform::EngineStream stream, const QVariant &payload);
    // Neither an engine nor a client for the idle time: the service may end.
    void idleExpired();

private:
    void note(const EngineCaller &caller);
    void requireOwner(const EngineCaller &caller) const;
    void requireEngineBinary() const;
    QCoro::Task<> authorize(EngineCaller caller);
    QCoro::Task<QVariant> forward(QString method, QVariant arguments = {});
    void onState(const QVariant &state);
    void forwardToOwner(EngineStream stream, const QVariant &payload);
    QStringList clientsOf(std::optional<unsigned> uid) const;
    bool ownerPresent() const;
    void takeOwnership(unsigned uid);
    void dropOwnership();
    void checkGrace();
    void checkIdle();

    EngineChannel &host_;
    PermissionAuthority &authority_;
    EngineServiceSettings settings_;
    HostTimers &timers_;
    int state_ = 0;
    std::optional<unsigned> owner_;
    QHash<QString, unsigned> clients_; // bus name -> Unix user
    QHash<QString, quint64> grants_;   // bus name -> grant number (interactive grants, short-lived)
    quint64 grantNumber_ = 0;
    quint64 graceRound_ = 0; // a new round makes an older grace timer void
    bool graceRunning_ = false;
    quint64 idleRound_ = 0;
    bool idleRunning_ = false;
    bool starting_ = false; // a start between its authorisation and the engine's answer
};

} // namespace orlix::platform
