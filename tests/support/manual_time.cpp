/*
 * Keeps timers in a map ordered by due millisecond, then by sequence number, and fires them from
 * advance() on the caller's stack. Handles share a TimerState with the map and reach this object
 * only through self_, which the destructor nulls. An entry marked cancelled stays in the map until
 * advance() reaches it, so pendingTimers() has to skip it.
 */
#include "support/manual_time.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace orlix::test {

ManualTime::ManualTime(QDateTime start) : now_(std::move(start)) {}

ManualTime::~ManualTime()
{
    *self_ = nullptr;
}

TimerHandle ManualTime::singleShot(Duration delay, Callback callback)
{
    return add(delay, std::move(callback), false);
}

TimerHandle ManualTime::periodic(Duration interval, Callback callback)
{
    return add(interval, std::move(callback), true);
}

TimerHandle ManualTime::add(Duration delay, Callback callback, bool periodic)
{
    auto state = std::make_shared<detail::TimerState>();
    state->stop = [cancelled = cancelled_] { ++*cancelled; };
    // Captures the raw pointer because a shared one, held by the state's own member, would keep
    // the state alive forever.
    state->restart = [self = self_, raw = state.get()] {
        if (*self)
            (*self)->restart(raw);
    };
    const Duration clamped = clamp(delay);
    timers_.emplace(std::make_pair(now_.toMSecsSinceEpoch() + clamped.count(), ++sequence_),
                    Timer{state, std::make_shared<Callback>(std::move(callback)), clamped, periodic});
    return TimerHandle(state);
}

// The new sequence number places the timer behind others due in the same millisecond. A one-shot
// that has fired is no longer in the map, so nothing happens and nothing is counted.
void ManualTime::restart(const orlix::detail::TimerState *state)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.state.get() != state)
            continue;
        Timer timer = std::move(it->second);
        timers_.erase(it);
        const qint64 due = now_.toMSecsSinceEpoch() + timer.interval.count();
        timers_.emplace(std::make_pair(due, ++sequence_), std::move(timer));
        ++restarted_;
        return;
    }
}

void ManualTime::advance(Duration duration)
{
    // Time only moves forward, also when a callback advances it itself.
    const qint64 end = now_.toMSecsSinceEpoch() + std::max<qint64>(duration.count(), 0);
    while (!timers_.empty() && timers_.begin()->first.first <= end) {
        // Taken out before the callback runs, which may itself add, restart or advance; no
        // iterator is held across it.
        auto node = timers_.extract(timers_.begin());
        Timer timer = std::move(node.mapped());
        if (timer.state->cancelled)
            continue;
        if (node.key().first > now_.toMSecsSinceEpoch())
            now_ = QDateTime::fromMSecsSinceEpoch(node.key().first, Qt::UTC);
        if (timer.periodic) {
            const Duration step = timer.interval.count() > 0 ? timer.interval : Duration(1);
            // Re-armed from the due time before the callback runs: with an interval of 100,
            // advance(250) fires at 100 and 200 and leaves 300 pending. A zero step would keep
            // this loop from ending.
            timers_.emplace(std::make_pair(node.key().first + step.count(), ++sequence_), timer);
        } else {
            timer.state->cancelled = true;
        }
        (*timer.callback)();
    }
    if (end > now_.toMSecsSinceEpoch())
        now_ = QDateTime::fromMSecsSinceEpoch(end, Qt::UTC);
}

int ManualTime::pendingTimers() const
{
    int count = 0;
    for (const auto &[key, timer] : timers_)
        count += timer.state->cancelled ? 0 : 1;
    return count;
}

// The count is a lifetime total: after two cancellations, waiting for one more takes 3.
bool ManualTime::waitForCancelled(int count, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (*cancelled_ < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return *cancelled_ >= count;
}

} // namespace orlix::test
