#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orlix::platform {

// Timers of a platform host. Hosts that emulate time-based behaviour take this
// instead of calling QTimer, so tests can drive them with virtual time.
class HostTimers {
public:
    virtual ~HostTimers() = default;

    // Runs `callback` once after `delay`, unless `context` is gone by then.
    virtual void singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) = 0;

    // Real time, with precise timers (coarse ones fire up to 5 % early).
    static HostTimers &system()
    {
        class SystemTimers final : public HostTimers {
        public:
            void singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
            {
                QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(callback));
            }
        };
        static SystemTimers timers;
        return timers;
    }
};

} // namespace orlix::platform
