/*
 * Checks the system scheduler's timers in real time and its delays in virtual time as well. A
 * real-time test starts a timer, spins the event loop with runEventsUntil until a callback changes
 * a variable, and then compares the elapsed time with a lower bound, so a slow machine does no
 * harm. Where something must not fire, a second timer marks the moment at which the wait may end.
 */
#include "shared/async/scheduler.h"

#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using Duration = Scheduler::Duration;

// Runs the event loop until `done` turns true or `limit` passes.
template <typename Done>
void runEventsUntil(Done done, std::chrono::milliseconds limit = 2s)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limit.count()) {
        // Each pass spins a fresh loop for about 1 ms, so `done` is polled between passes. Running
        // into `limit` is not reported, so the caller has to check its own variable afterwards.
        QEventLoop loop;
        QTimer::singleShot(1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

TEST(SystemScheduler, APreciseSingleShotNeverFiresEarly)
{
    QElapsedTimer elapsed;
    // Stands for "not fired yet": a real reading is zero or more, which is what the wait below
    // tests for.
    qint64 firedAfterNs = -1;
    elapsed.start();
    auto handle = Scheduler::system().singleShot(100ms, [&] { firedAfterNs = elapsed.nsecsElapsed(); });
    EXPECT_TRUE(handle.isActive());

    runEventsUntil([&] { return firedAfterNs >= 0; });

    ASSERT_GE(firedAfterNs, 0) << "the timer never fired";
    EXPECT_GE(firedAfterNs, 100'000'000);
    EXPECT_FALSE(handle.isActive());
}

TEST(SystemScheduler, ARestartedTimerWaitsItsIntervalAgainFromTheRestart)
{
    QElapsedTimer elapsed;
    qint64 firedAfterNs = -1;
    qint64 restartedAtNs = -1;
    elapsed.start();
    auto handle = Scheduler::system().singleShot(60ms, [&] { firedAfterNs = elapsed.nsecsElapsed(); });
    // Restarted from a timer due before it, so a slow machine that finds both
    // due at once still restarts it first.
    Scheduler::system().singleShot(40ms, [&] {
        // Read before the restart, so the 60 ms counted from this reading is a true lower bound.
        // Restarted at 40 ms, for example, the timer may fire at 100 ms at the earliest.
        restartedAtNs = elapsed.nsecsElapsed();
        EXPECT_TRUE(handle.restart());
    });

    runEventsUntil([&] { return firedAfterNs >= 0; });

    ASSERT_GE(firedAfterNs, 0) << "the timer never fired";
    ASSERT_GE(restartedAtNs, 0);
    EXPECT_GE(firedAfterNs, restartedAtNs + 60'000'000);
    EXPECT_FALSE(handle.isActive());
    EXPECT_FALSE(handle.restart()) << "a fired single shot started again";
}

TEST(SystemScheduler, ACancelledTimerNeverFires)
{
    bool fired = false;
    auto handle = Scheduler::system().singleShot(5ms, [&] { fired = true; });
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
    handle.cancel(); // twice is harmless

    bool later = false;
    // Due 15 ms after the cancelled timer would have been, so once this one fires, the other has
    // had its chance.
    Scheduler::system().singleShot(20ms, [&] { later = true; });
    runEventsUntil([&] { return later; });

    EXPECT_TRUE(later);
    EXPECT_FALSE(fired);
}

TEST(SystemScheduler, APeriodicTimerFiresUntilCancelled)
{
    int fired = 0;
    // Declared before it is assigned because the callback captures it by reference and cancels the
    // timer through it.
    TimerHandle handle;
    handle = Scheduler::system().periodic(2ms, [&] {
        if (++fired == 3)
            handle.cancel();
    });

    runEventsUntil([&] { return fired >= 3; });
    bool settled = false;
    // Waits five more periods of 2 ms; a timer that was still running would push the count past 3.
    Scheduler::system().singleShot(10ms, [&] { settled = true; });
    runEventsUntil([&] { return settled; });

    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(handle.isActive());
}

TEST(SystemScheduler, AnIntervalLongerThanATimerHoldsWaitsInsteadOfFiringAtOnce)
{
    bool fired = false;
    // 1000 days is far above Scheduler::kMaxInterval. The 20 ms timer below gives a wrongly
    // shortened interval the time to show itself.
    auto handle = Scheduler::system().singleShot(std::chrono::hours(24 * 1000), [&] { fired = true; });
    bool settled = false;
    Scheduler::system().singleShot(20ms, [&] { settled = true; });
    runEventsUntil([&] { return settled; });

    EXPECT_FALSE(fired);
    EXPECT_TRUE(handle.isActive());
    handle.cancel();
}

// A cancelled timer and what its callback holds are freed when it is
// cancelled, not with a later turn of the event loop: at exit that turn never
// comes. Cancelled from its own callback it goes once the callback returned.
TEST(SystemScheduler, ACancelledTimerIsFreedAtOnce)
{
    auto held = std::make_shared<int>(0);
    // Observes the integer without keeping it alive, so it expires when the last callback holding
    // a copy is destroyed.
    std::weak_ptr<int> watch = held;
    auto handle = Scheduler::system().singleShot(std::chrono::hours(1), [held] { ++*held; });
    TimerHandle periodic;
    periodic = Scheduler::system().periodic(1ms, [&periodic, held] {
        if (++*held == 2)
            periodic.cancel();
    });
    // From here on just the two callbacks own the integer.
    held.reset();

    runEventsUntil([&] { return !periodic.isActive(); });
    ASSERT_FALSE(periodic.isActive());
    EXPECT_FALSE(watch.expired()) << "the single shot still holds its callback";
    // Gives the periodic timer's callback, which cancelled its own timer, time to return and be
    // released. After that the single shot is the last owner.
    bool settled = false;
    Scheduler::system().singleShot(5ms, [&] { settled = true; });
    runEventsUntil([&] { return settled; });

    // No event loop runs between this call and the check, so the callback has to be destroyed
    // inside cancel().
    handle.cancel();
    EXPECT_TRUE(watch.expired());
}

TEST(SchedulerClamp, KeepsIntervalsWithinWhatATimerHolds)
{
    // Negative intervals rise to zero and long ones drop to kMaxInterval. Duration::min() and
    // Duration::max() are the extremes that clamp must take without overflowing.
    const struct {
        Duration in;
        Duration out;
    } cases[] = {
        {Duration(-5), Duration::zero()},
        {Duration::zero(), Duration::zero()},
        {150ms, 150ms},
        {Scheduler::kMaxInterval, Scheduler::kMaxInterval},
        {Scheduler::kMaxInterval + 1ms, Scheduler::kMaxInterval},
        {std::chrono::hours(24 * 365), Scheduler::kMaxInterval},
        {Duration::max(), Scheduler::kMaxInterval},
        {Duration::min(), Duration::zero()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Scheduler::clamp(c.in).count(), c.out.count()) << "in: " << c.in.count();
    // The largest signed 32-bit integer; taken as milliseconds it is a little under 25 days.
    EXPECT_EQ(Scheduler::kMaxInterval.count(), 2'147'483'647);
}

// The coroutine keeps a reference to the clock, so the ManualTime has to outlive the task.
QCoro::Task<qint64> sleepThenReadClock(test::ManualTime &time, Duration duration)
{
    co_await time.delay(duration);
    co_return time.nowMs();
}

TEST(SchedulerDelay, ResumesWhenVirtualTimeReachesTheEnd)
{
    test::ManualTime time;
    const qint64 start = time.nowMs();
    // The task runs at once up to its co_await, so the delay is already counting before the clock
    // is first moved.
    auto task = sleepThenReadClock(time, 150ms);

    time.advance(149ms);
    EXPECT_FALSE(task.isReady());
    // 149 + 1 reaches 150 exactly: the delay ends at its due time, not one step after it.
    time.advance(1ms);

    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(test::runSync(std::move(task)) - start, 150);
}

TEST(SchedulerDelay, WorksOnTheSystemScheduler)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Named: a coroutine lambda's captures live in the lambda object.
    auto sleeper = [&elapsed]() -> QCoro::Task<qint64> {
        co_await Scheduler::system().delay(10ms);
        co_return elapsed.nsecsElapsed();
    };
    // The bound is 10 ms in nanoseconds; the 5 s limit turns a delay that hangs into a failed
    // test.
    EXPECT_GE(test::runSync(sleeper(), 5s), 10'000'000);
}

} // namespace
} // namespace orlix
