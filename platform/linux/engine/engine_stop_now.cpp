#include "platform/linux/engine/engine_stop_now.h"

#include "platform/linux/engine/engine_process.h"
#include "platform/linux/engine_service/engine_service_names.h"

#include <QDBusMessage>

#include <thread>

namespace orlix::platform {

void EngineProcessStopNow::track(qint64 pid, quint64 startTime)
{
    const std::lock_guard lock(mutex_);
    pid_ = pid;
    startTime_ = startTime;
}

bool EngineProcessStopNow::stopNow(std::chrono::milliseconds limit)
{
    qint64 pid = 0;
    {
        const std::lock_guard lock(mutex_);
        pid = pid_;
        // A process id taken again by another process is not ours to end.
        if (pid != 0 && startTime_ != 0 && engine_process::startTime(pid) != startTime_)
            pid = 0;
    }
    if (pid == 0 || !engine_process::isAlive(pid))
        return true;
    engine_process::terminate(pid);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (engine_process::isAlive(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void EngineServiceStopNow::setAttached(bool attached)
{
    const std::lock_guard lock(mutex_);
    attached_ = attached;
}

void EngineServiceStopNow::setEngineState(int state)
{
    const std::lock_guard lock(mutex_);
    engineRunning_ = state != 0;
}

bool EngineServiceStopNow::stopNow(std::chrono::milliseconds limit)
{
    {
        const std::lock_guard lock(mutex_);
        // Never a call that would start the service only to stop nothing.
        if (!attached_ || !engineRunning_)
            return true;
    }
    namespace names = engine_service;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(names::kBusName), QString::fromLatin1(names::kObjectPath),
                                       QString::fromLatin1(names::kInterface), QStringLiteral("Stop"));
    // Blocking, on the bus's own thread: the event loop of the caller's thread is not needed.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, int(limit.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace orlix::platform
