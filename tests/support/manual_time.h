#pragma once

#include "shared/async/clock.h"
#include "shared/async/scheduler.h"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace orlix::test {

// Virtual time for tests: a clock and a scheduler in one. Nothing fires until
// advance() moves time; timers then fire in due order, each seeing the clock
// at its own due time.
class ManualTime final : public Clock, public Scheduler {
public:
    explicit ManualTime(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
    ~ManualTime() override;
    ManualTime(const ManualTime &) = delete;
    ManualTime &operator=(const ManualTime &) = delete;

    QDateTime nowUtc() const override { return now_; }
    TimerHandle singleShot(Duration delay, Callback callback) override;
    TimerHandle periodic(Duration interval, Callback callback) override;

    // Moves the clock forward, firing every timer that falls due on the way,
    // including ones the callbacks schedule. A negative duration moves nothing.
    void advance(Duration duration);
    int pendingTimers() const;
    // How many timers were ever cancelled.
    int cancelledCount() const { return *cancelled_; }
    // How many times a running timer was started again.
    int restartedCount() const { return restarted_; }

    // Lets real events in until at least `count` timers were ever cancelled,
    // at most `limit` of real time; answers whether that happened. A network
    // request cancels its connect timer (and starts its receive timer) only
    // when Qt's network thread says the request is out, which may come after
    // a server already saw the request: a test waits for that before it moves
    // virtual time.
    bool waitForCancelled(int count, std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    struct Timer {
        std::shared_ptr<orlix::detail::TimerState> state;
        // Shared so that a periodic timer re-arms with the same callback
        // object (and its state), as a Qt timer would.
        std::shared_ptr<Callback> callback;
        Duration interval;
        bool periodic = false;
    };
    TimerHandle add(Duration delay, Callback callback, bool periodic);
    void restart(const orlix::detail::TimerState *state);

    QDateTime now_;
    std::uint64_t sequence_ = 0;
    int restarted_ = 0;
    std::shared_ptr<int> cancelled_ = std::make_shared<int>(0);
    std::map<std::pair<qint64, std::uint64_t>, Timer> timers_; // (due ms, sequence)
    // What a handle that outlives this object finds: nothing to restart.
    std::shared_ptr<ManualTime *> self_ = std::make_shared<ManualTime *>(this);
};

} // namespace orlix::test
