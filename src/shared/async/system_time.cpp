#include "shared/async/clock.h"
#include "shared/async/scheduler.h"

#include <QPointer>
#include <QTimer>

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
        state->stop = [guard] {
            if (guard) {
                guard->stop();
                guard->deleteLater();
            }
        };
        QObject::connect(timer, &QTimer::timeout, timer, [timer, state, callback = std::move(callback), once] {
            if (state->cancelled)
                return;
            if (once) {
                state->cancelled = true;
                timer->deleteLater();
            }
            callback();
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
