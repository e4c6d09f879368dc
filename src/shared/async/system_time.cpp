#include "shared/async/clock.h"
#include "shared/async/scheduler.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace orlix {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

class SystemScheduler final : public Scheduler {
public:
    TimerHandle singleShot(Duration delay, Callback callback) override
    {
        return start(delay, std::move(callback), true);
    }

    TimerHandle periodic(Duration interval, Callback callback) override
    {
        return start(interval, std::move(callback), false);
    }

private:
    static TimerHandle start(Duration duration, Callback callback, bool once)
    {
        auto state = std::make_shared<detail::TimerState>();
        auto *timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(once);
        timer->setInterval(static_cast<int>(clamp(duration).count()));
        QPointer<QTimer> guard(timer);
        auto firing = std::make_shared<bool>(false);
        state->stop = [guard, firing] {
            if (!guard)
                return;
            guard->stop();
            // Inside its own timeout Qt is still delivering to the timer, so it
            // goes with the next turn of the loop; anywhere else it goes now,
            // as a timer left for a loop that no longer turns (at exit) would
            // never be freed.
            if (*firing)
                guard->deleteLater();
            else
                delete guard.data();
        };
        QObject::connect(timer, &QTimer::timeout, timer, [timer, state, firing, callback = std::move(callback), once] {
            if (state->cancelled)
                return;
            if (once) {
                state->cancelled = true;
                timer->deleteLater();
            }
            *firing = true;
            callback();
            *firing = false;
        });
        timer->start();
        return TimerHandle(state);
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

Scheduler &Scheduler::system()
{
    static SystemScheduler scheduler;
    return scheduler;
}

} // namespace orlix
