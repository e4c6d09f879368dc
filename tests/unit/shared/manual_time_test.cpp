/*
 * Checks a clock that moves by calls to advance() and the timers that hang on it, so nothing here
 * has to sleep. An advance steps from one due time to the next, runs each callback with the clock
 * set to that moment, and then goes on to the end of the span. The fixture notes a firing as
 * name@milliseconds since the start, so comparing one list checks order and time together. Several
 * cases let callbacks schedule, cancel, throw or advance the clock themselves.
 */
#include "support/manual_time.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

class ManualTimeTest : public ::testing::Test {
protected:
    ManualTime time;
    // Reads the clock while the fixture is being built, so it must stay declared after time.
    const qint64 start = time.nowMs();
    QStringList fired;

    qint64 elapsed() const { return time.nowMs() - start; }
    // The elapsed time is read when the callback runs, not when it is made, so the note shows the
    // clock as the callback saw it.
    Scheduler::Callback record(const QString &name)
    {
        return [this, name] { fired << QStringLiteral("%1@%2").arg(name).arg(elapsed()); };
    }
};

TEST_F(ManualTimeTest, TimersFireInDueOrderEachSeeingItsOwnTime)
{
    time.singleShot(30ms, record(QStringLiteral("c")));
    time.singleShot(10ms, record(QStringLiteral("a")));
    time.singleShot(20ms, record(QStringLiteral("b1")));
    time.singleShot(20ms, record(QStringLiteral("b2")));
    EXPECT_EQ(time.pendingTimers(), 4);

    time.advance(25ms);
    // b1 and b2 are both due at 20; timers with the same due time fire in the order they were
    // scheduled.
    EXPECT_EQ(fired, (QStringList{QStringLiteral("a@10"), QStringLiteral("b1@20"), QStringLiteral("b2@20")}));
    EXPECT_EQ(elapsed(), 25);

    time.advance(5ms);
    EXPECT_EQ(fired.last(), QStringLiteral("c@30"));
    EXPECT_EQ(time.pendingTimers(), 0);
    EXPECT_EQ(time.nowUtc().timeSpec(), Qt::UTC);
}

TEST_F(ManualTimeTest, APeriodicTimerReArmsFromItsDueTime)
{
    auto handle = time.periodic(10ms, record(QStringLiteral("p")));
    time.advance(35ms);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("p@10"), QStringLiteral("p@20"), QStringLiteral("p@30")}));
    // The next firing is due at 30 + 10 = 40. Had the timer re-armed from the end of the last
    // advance, at 35, it would be silent until 45.
    time.advance(5ms);
    EXPECT_EQ(fired.last(), QStringLiteral("p@40"));
    EXPECT_TRUE(handle.isActive());
    EXPECT_EQ(time.pendingTimers(), 1);

    handle.cancel();
    time.advance(100ms);
    EXPECT_EQ(fired.size(), 4);
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(ManualTimeTest, APeriodicCallbackKeepsItsOwnStateBetweenCalls)
{
    // As with the system scheduler, one callback object serves every firing.
    std::vector<int> counts;
    // The count lives in the callback itself; copying the callback afresh for each firing would
    // give 1, 1, 1. The returned handle is dropped, which does not stop the timer.
    time.periodic(10ms, [&counts, n = 0]() mutable { counts.push_back(++n); });
    time.advance(30ms);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
}

TEST_F(ManualTimeTest, APeriodicTimerCanCancelItselfFromItsCallback)
{
    // Declared before the timer is made, because the callback cancels through a reference to it.
    TimerHandle handle;
    int count = 0;
    handle = time.periodic(5ms, [&] {
        if (++count == 2)
            handle.cancel();
    });
    time.advance(1s);
    EXPECT_EQ(count, 2);
}

TEST_F(ManualTimeTest, ATimerScheduledByACallbackFiresInTheSameAdvanceWhenDue)
{
    // The callback runs at 10, so its timers are due at 15, 10 and 60. The first two fall within
    // the advance to 20 and fire in due order, not in the order they were made.
    time.singleShot(10ms, [this] {
        record(QStringLiteral("outer"))();
        time.singleShot(5ms, record(QStringLiteral("inner")));
        time.singleShot(0ms, record(QStringLiteral("now")));
        time.singleShot(50ms, record(QStringLiteral("later")));
    });
    time.advance(20ms);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("outer@10"), QStringLiteral("now@10"), QStringLiteral("inner@15")}));
    EXPECT_EQ(time.pendingTimers(), 1);
    time.advance(40ms);
    EXPECT_EQ(fired.last(), QStringLiteral("later@60"));
}

TEST_F(ManualTimeTest, CancelledTimersStaySilent)
{
    auto handle = time.singleShot(10ms, record(QStringLiteral("x")));
    time.singleShot(20ms, record(QStringLiteral("y")));
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
    EXPECT_EQ(time.pendingTimers(), 1);
    time.advance(30ms);
    EXPECT_EQ(fired, QStringList{QStringLiteral("y@20")});
}

TEST_F(ManualTimeTest, ARestartedTimerFiresAnIntervalAfterTheRestart)
{
    auto handle = time.singleShot(10ms, record(QStringLiteral("x")));
    time.advance(8ms);
    // The restart at 8 moves the due time from 10 to 18, so the timer is still silent at 17.
    EXPECT_TRUE(handle.restart());
    time.advance(9ms);
    EXPECT_TRUE(fired.isEmpty());
    time.advance(1ms);
    EXPECT_EQ(fired, QStringList{QStringLiteral("x@18")});
    // Fired or cancelled, a timer stays that way.
    EXPECT_FALSE(handle.restart());
    auto cancelled = time.singleShot(10ms, record(QStringLiteral("y")));
    cancelled.cancel();
    EXPECT_FALSE(cancelled.restart());
    time.advance(1s);
    EXPECT_EQ(fired.size(), 1);
    EXPECT_FALSE(TimerHandle().restart());
}

TEST_F(ManualTimeTest, AFiredSingleShotIsNoLongerActive)
{
    auto handle = time.singleShot(1ms, [] {});
    EXPECT_TRUE(handle.isActive());
    time.advance(1ms);
    EXPECT_FALSE(handle.isActive());
    // Cancelling a timer that has already fired must simply return.
    handle.cancel();
}

TEST_F(ManualTimeTest, TimeNeverRunsBackwards)
{
    time.advance(-5s);
    EXPECT_EQ(elapsed(), 0);

    // A callback that itself advances time leaves the clock where it got to.
    time.singleShot(10ms, [this] { time.advance(100ms); });
    // The callback at 10 moves the clock to 110. The outer advance was heading for 20 and must not
    // set it back.
    time.advance(20ms);
    EXPECT_EQ(elapsed(), 110);
}

TEST_F(ManualTimeTest, ACallbackThatThrowsLeavesTheOtherTimersIntact)
{
    time.singleShot(10ms, [] { throw std::runtime_error("callback failed"); });
    time.singleShot(20ms, record(QStringLiteral("after")));
    EXPECT_THROW(time.advance(30ms), std::runtime_error);
    EXPECT_EQ(elapsed(), 10); // the advance stopped where the callback failed
    // The timer due at 20 survived the exception, and advancing from 10 reaches it.
    time.advance(10ms);
    EXPECT_EQ(fired, QStringList{QStringLiteral("after@20")});
}

TEST_F(ManualTimeTest, LongIntervalsAreClampedLikeTheSystemScheduler)
{
    // 100 days are 8,640,000,000 ms. The interval is cut to kMaxInterval, so the timer fires at
    // that point.
    time.singleShot(std::chrono::hours(24 * 100), record(QStringLiteral("far")));
    time.advance(Scheduler::kMaxInterval);
    EXPECT_EQ(fired, QStringList{QStringLiteral("far@%1").arg(Scheduler::kMaxInterval.count())});
}

} // namespace
} // namespace orlix::test
