#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <limits>
#include <memory>

namespace orlix {

namespace detail {
struct TimerState {
    bool cancelled = false;
    // Set by the scheduler that owns the timer.
    std::function<void()> stop;
    std::function<void()> restart; // from now, with its interval; none: cannot
};
} // namespace detail

// A scheduled one-shot or periodic call. Dropping the handle keeps the timer;
// cancel() ends it, and a cancelled timer never fires again.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}

    void cancel()
    {
        if (!state_ || state_->cancelled)
            return;
        state_->cancelled = true;
        if (state_->stop)
            state_->stop();
    }
    bool isActive() const { return state_ && !state_->cancelled; }

    // Starts a timer that has not fired or been cancelled again from now, with
    // the interval it was made with: cheaper than cancelling it and making
    // another. Answers false, and does nothing, when it cannot.
    bool restart()
    {
        if (!isActive() || !state_->restart)
            return false;
        state_->restart();
        return true;
    }

private:
    std::shared_ptr<detail::TimerState> state_;
};

// Timers of the application. The system scheduler uses precise Qt timers
// (coarse ones fire up to 5 % early); tests use a manual one.
class Scheduler {
public:
    using Callback = std::function<void()>;
    using Duration = std::chrono::milliseconds;

    // What a Qt timer can hold (about 24.8 days); longer intervals are clamped.
    static constexpr Duration kMaxInterval{std::numeric_limits<int>::max()};

    virtual ~Scheduler() = default;
    virtual TimerHandle singleShot(Duration delay, Callback callback) = 0;
    virtual TimerHandle periodic(Duration interval, Callback callback) = 0;

    // co_await scheduler.delay(150ms);
    auto delay(Duration duration)
    {
        struct Awaiter {
            Scheduler *scheduler;
            Duration duration;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle)
            {
                scheduler->singleShot(duration, [handle] { handle.resume(); });
            }
            void await_resume() const noexcept {}
        };
        return Awaiter{this, duration};
    }

    static Duration clamp(Duration duration)
    {
        if (duration < Duration::zero())
            return Duration::zero();
        return duration > kMaxInterval ? kMaxInterval : duration;
    }

    static Scheduler &system();
};

} // namespace orlix
