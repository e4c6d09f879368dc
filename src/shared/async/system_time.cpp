#include "shared/async/clock.h"
#include "shared/async/scheduler.h"

#include <QObject>
#include <QTimerEvent>

#include <memory>
#include <unordered_map>

namespace orlix {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

// The system scheduler's timers on one thread: each is a Qt timer id of this
// one object, not a QTimer of its own. An object, a connection and a guard per
// timer cost more than the timer, and every network request starts two.
class TimerHost final : public QObject {
public:
    struct Entry {
        int id = 0;
        bool once = true;
        int intervalMs = 0;
        Scheduler::Callback callback;
        // Kept while the timer runs, even when every handle was dropped.
        std::shared_ptr<detail::TimerState> state;
    };

    // What a handle finds of its thread's host: nothing once it is gone (a
    // handle kept in a static object may outlive it).
    using Cell = std::shared_ptr<TimerHost *>;

    static TimerHost &forThisThread()
    {
        thread_local TimerHost host;
        return host;
    }

    ~TimerHost() override
    {
        *cell_ = nullptr;
        // Stopped timers owe nothing: a callback that outlives its loop is
        // freed here, not never.
        for (auto &[id, entry] : entries_)
            entry->state->cancelled = true;
    }

    TimerHandle start(Scheduler::Duration interval, Scheduler::Callback callback, bool once)
    {
        auto state = std::make_shared<detail::TimerState>();
        auto entry = std::make_shared<Entry>();
        entry->once = once;
        entry->intervalMs = static_cast<int>(Scheduler::clamp(interval).count());
        entry->callback = std::move(callback);
        entry->state = state;
        entry->id = startTimer(entry->intervalMs, Qt::PreciseTimer);
        if (entry->id == 0) {
            state->cancelled = true; // Qt refused it (no event loop on this thread)
            return TimerHandle(state);
        }
        std::weak_ptr<Entry> weak = entry;
        state->stop = [cell = cell_, weak] {
            if (auto alive = weak.lock(); alive && *cell)
                (*cell)->stop(*alive);
        };
        state->restart = [cell = cell_, weak] {
            if (auto alive = weak.lock(); alive && *cell)
                (*cell)->restart(*alive);
        };
        entries_.emplace(entry->id, std::move(entry));
        return TimerHandle(state);
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        const auto found = entries_.find(event->timerId());
        if (found == entries_.end())
            return;
        // Held here: the callback may cancel its own timer, which frees the
        // entry once the callback returned.
        const std::shared_ptr<Entry> entry = found->second;
        if (entry->once) {
            killTimer(entry->id);
            entries_.erase(found);
            entry->state->cancelled = true;
        }
        entry->callback();
    }

private:
    TimerHost() = default;

    void stop(const Entry &entry)
    {
        const auto found = entries_.find(entry.id);
        if (found == entries_.end() || found->second.get() != &entry)
            return;
        killTimer(entry.id);
        entries_.erase(found); // the callback goes now, unless it is running
    }

    void restart(Entry &entry)
    {
        const auto found = entries_.find(entry.id);
        if (found == entries_.end() || found->second.get() != &entry)
            return;
        std::shared_ptr<Entry> kept = std::move(found->second);
        entries_.erase(found);
        killTimer(entry.id);
        entry.id = startTimer(entry.intervalMs, Qt::PreciseTimer);
        if (entry.id == 0) {
            entry.state->cancelled = true;
            return;
        }
        entries_.emplace(entry.id, std::move(kept));
    }

    Cell cell_ = std::make_shared<TimerHost *>(this);
    std::unordered_map<int, std::shared_ptr<Entry>> entries_;
};

class SystemScheduler final : public Scheduler {
public:
    TimerHandle singleShot(Duration delay, Callback callback) override
    {
        return TimerHost::forThisThread().start(delay, std::move(callback), true);
    }

    TimerHandle periodic(Duration interval, Callback callback) override
    {
        return TimerHost::forThisThread().start(interval, std::move(callback), false);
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
