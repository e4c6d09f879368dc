#pragma once

#include <QDBusConnection>
#include <QtGlobal>

#include <chrono>
#include <mutex>
#include <utility>

namespace orlix::platform {

// The engine's stop when the program ends without its event loop: its display
// went away under it, or its quit overran its time. Callable from any thread,
// without the event loop, and done within `limit`. A host hands out one and
// keeps it current; it may outlive the host (then there is nothing to stop or
// the host has stopped it already, and a second stop does no harm).
class EngineStopNow {
public:
    virtual ~EngineStopNow() = default;
    // Whether the engine is stopped (or was none) when it answers.
    virtual bool stopNow(std::chrono::milliseconds limit) = 0;
};

// An engine process this program runs: SIGTERM, then a wait for its end. It is
// not killed: sing-box takes up to 10 s to remove its routes and firewall
// rules, and ends by itself after that; the program does not wait so long.
class EngineProcessStopNow final : public EngineStopNow {
public:
    // The engine now running (its process id and start time), or none (0).
    void track(qint64 pid, quint64 startTime);
    bool stopNow(std::chrono::milliseconds limit) override;

private:
    std::mutex mutex_;
    qint64 pid_ = 0;
    quint64 startTime_ = 0;
};

// The engine service's engine: its owner's end tells the service, which stops
// it at once; without that call the service would keep it for the owner's
// return, as after a crash.
class EngineServiceStopNow final : public EngineStopNow {
public:
    explicit EngineServiceStopNow(QDBusConnection bus) : bus_(std::move(bus)) {}
    // Whether this program is a client of the service and its engine may run.
    void setAttached(bool attached);
    void setEngineState(int state);
    bool stopNow(std::chrono::milliseconds limit) override;

private:
    std::mutex mutex_;
    QDBusConnection bus_;
    bool attached_ = false;
    bool engineRunning_ = false;
};

} // namespace orlix::platform
