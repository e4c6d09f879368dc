/*
 * Tests the coroutine helpers for time limits, for running jobs one at a time and for starting
 * work nobody awaits. Time is virtual: it moves only when a test calls advance, so the expected
 * times are exact and nothing really waits. Promises act as gates that hold a coroutine at a
 * chosen point, and setting one resumes the waiting code at once. runSync then takes the value or
 * the exception out of a finished task.
 */
#include "shared/async/async_serial_queue.h"
#include "shared/async/spawn.h"
#include "shared/async/with_timeout.h"
#include "shared/log/log.h"

#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::ManualTime;
using test::runSync;

// Turns a future into a task. The future is taken by value, so it lives in the coroutine frame for
// as long as the wait lasts.
template <typename T>
QCoro::Task<T> awaitFuture(SharedFuture<T> future)
{
    co_return co_await future;
}

// ---- withTimeout ----------------------------------------------------------

class WithTimeout : public ::testing::Test {
protected:
    ManualTime time;
    SharedPromise<int> work;
    // Shows that the work ran past its wait, even where its result is dropped.
    bool workEnded = false;

    QCoro::Task<int> slowWork()
    {
        int value = co_await work.future();
        workEnded = true;
        co_return value;
    }
};

TEST_F(WithTimeout, TheTaskFinishingFirstGivesItsValueAndStopsTheTimer)
{
    auto task = withTimeout(time, slowWork(), 100ms);
    // One millisecond short of the limit, so the race is still open.
    time.advance(99ms);
    EXPECT_FALSE(task.isReady());

    work.setValue(5);

    EXPECT_EQ(runSync(std::move(task)), 5);
    EXPECT_EQ(time.pendingTimers(), 0);
    time.advance(1s); // the cancelled timer stays silent
}

TEST_F(WithTimeout, ATaskAlreadyDoneNeedsNoTimer)
{
    auto done = []() -> QCoro::Task<QString> { co_return QStringLiteral("done"); };
    // Even a limit of 0 ms does not beat a task that has already finished.
    auto task = withTimeout(time, done(), 0ms);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(runSync(std::move(task)), QStringLiteral("done"));
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(WithTimeout, RunningOutOfTimeThrowsAndDropsTheLateResult)
{
    auto task = withTimeout(time, slowWork(), 100ms, "no answer");
    time.advance(99ms);
    EXPECT_FALSE(task.isReady());
    // Reaches exactly 100 ms, so the limit itself already counts as too late.
    time.advance(1ms);
    ASSERT_TRUE(task.isReady());
    try {
        runSync(std::move(task));
        FAIL() << "expected a timeout";
    } catch (const TimeoutException &error) {
        EXPECT_STREQ(error.what(), "no answer");
    }

    // Running out of time does not cancel the work: it resumes, reaches its end, and its 7 goes
    // nowhere.
    work.setValue(7);
    EXPECT_TRUE(workEnded);
}

TEST_F(WithTimeout, TheTasksOwnFailurePassesThrough)
{
    auto task = withTimeout(time, slowWork(), 100ms);
    work.setException(std::make_exception_ptr(std::invalid_argument("bad input")));
    try {
        runSync(std::move(task));
        FAIL() << "expected the task's exception";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "bad input");
    }
    // The timer is removed after a failure just as after a value.
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(WithTimeout, VoidTasksAreRacedToo)
{
    // The lambda is named because its coroutine reads the captured this through the closure, which
    // has to outlive both runs. The work takes 50 ms, so a limit of 60 lets it finish and a limit
    // of 40 throws.
    auto voidWork = [this]() -> QCoro::Task<> { co_await time.delay(50ms); };
    auto inTime = withTimeout(time, voidWork(), 60ms);
    auto late = withTimeout(time, voidWork(), 40ms);
    time.advance(100ms);
    EXPECT_NO_THROW(runSync(std::move(inTime)));
    EXPECT_THROW(runSync(std::move(late)), TimeoutException);
}

// ---- AsyncSerialQueue -----------------------------------------------------

class SerialQueue : public ::testing::Test {
protected:
    ManualTime time;
    AsyncSerialQueue queue;
    QStringList events;
    qint64 start = time.nowMs();

    // Times are noted relative to the start of the test, so the expected texts do not depend on
    // where the virtual clock begins.
    void note(const QString &what) { events << QStringLiteral("%1@%2").arg(what).arg(time.nowMs() - start); }

    // A job that takes `duration` of virtual time and then answers or fails.
    auto job(QString name, std::chrono::milliseconds duration, std::optional<int> answer)
    {
        // The coroutine reads its captures through this closure, and the tests pass it to run as a
        // temporary. The queue therefore has to keep the job alive until its coroutine ends.
        return [this, name, duration, answer]() -> QCoro::Task<int> {
            note(name + QStringLiteral(" start"));
            co_await time.delay(duration);
            note(name + QStringLiteral(" end"));
            // No answer stands for a job that fails, and it fails only after its full duration.
            if (!answer)
                throw std::runtime_error(name.toStdString() + " failed");
            co_return *answer;
        };
    }
};

TEST_F(SerialQueue, JobsRunOneAfterAnotherAndAnswerTheirOwnCaller)
{
    auto a = queue.run(job(QStringLiteral("a"), 30ms, 1));
    auto b = queue.run(job(QStringLiteral("b"), 10ms, 2));
    auto c = queue.run(job(QStringLiteral("c"), 20ms, 3));
    EXPECT_FALSE(queue.isIdle());

    time.advance(100ms);

    // Each job starts at the moment the one before it ends: 0 to 30, 30 to 40, then 40 to 60. Run
    // side by side, b would have ended at 10.
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("a start@0"), QStringLiteral("a end@30"), QStringLiteral("b start@30"),
                           QStringLiteral("b end@40"), QStringLiteral("c start@40"), QStringLiteral("c end@60")}));
    EXPECT_EQ(runSync(std::move(a)), 1);
    EXPECT_EQ(runSync(std::move(b)), 2);
    EXPECT_EQ(runSync(std::move(c)), 3);
    EXPECT_TRUE(queue.isIdle());
}

TEST_F(SerialQueue, AFailingJobFailsOnlyItsCaller)
{
    auto a = queue.run(job(QStringLiteral("a"), 10ms, std::nullopt));
    auto b = queue.run(job(QStringLiteral("b"), 10ms, 2));

    time.advance(100ms);

    EXPECT_THROW(runSync(std::move(a)), std::runtime_error);
    EXPECT_EQ(runSync(std::move(b)), 2);
    // The failure of a at 10 still passes the turn on, so b starts at that same moment.
    EXPECT_EQ(events, (QStringList{QStringLiteral("a start@0"), QStringLiteral("a end@10"),
                                   QStringLiteral("b start@10"), QStringLiteral("b end@20")}));
}

TEST_F(SerialQueue, AJobQueuedOnAnIdleQueueStartsAtOnce)
{
    EXPECT_TRUE(queue.isIdle());
    auto immediate = []() -> QCoro::Task<int> { co_return 4; };
    auto a = queue.run(immediate);
    // On an idle queue the job runs inside run itself, so a job that never suspends is finished
    // when run returns.
    EXPECT_TRUE(a.isReady());
    EXPECT_EQ(runSync(std::move(a)), 4);
    EXPECT_TRUE(queue.isIdle());

    auto b = queue.run(job(QStringLiteral("b"), 5ms, 6));
    EXPECT_EQ(events, QStringList{QStringLiteral("b start@0")});
    bool voidRan = false;
    auto voidJob = [&voidRan]() -> QCoro::Task<> {
        voidRan = true;
        co_return;
    };
    auto c = queue.run(voidJob);
    EXPECT_FALSE(voidRan); // b still holds the queue
    time.advance(5ms);
    EXPECT_EQ(runSync(std::move(b)), 6);
    EXPECT_TRUE(voidRan);
    EXPECT_NO_THROW(runSync(std::move(c)));
}

TEST_F(SerialQueue, ManyJobsThatFinishAtOnceDoNotExhaustTheStack)
{
    // The first job holds the queue; the others complete without suspending
    // once their turn comes, one right after another.
    SharedPromise<int> gate;
    auto first = queue.run([&gate] { return awaitFuture(gate.future()); });
    std::vector<QCoro::Task<int>> rest;
    // If each finished job resumed the next from within its own call, the nesting would grow with
    // the number of jobs, and this many would overflow the stack.
    constexpr int kJobs = 200000;
    rest.reserve(kJobs);
    for (int i = 0; i < kJobs; ++i)
        rest.push_back(queue.run([i]() -> QCoro::Task<int> { co_return i; }));

    // Opening the gate lets the whole chain run through within this one call.
    gate.setValue(-1);

    EXPECT_EQ(runSync(std::move(first)), -1);
    // Jobs run in order, so the last one answering means the earlier ones have had their turn.
    EXPECT_EQ(runSync(std::move(rest.back())), kJobs - 1);
    EXPECT_TRUE(queue.isIdle());
}

// ---- spawn ----------------------------------------------------------------

class Spawn : public ::testing::Test {
protected:
    QStringList reports;

    void SetUp() override
    {
        // The log state is static and outlives a test. It is reset before and after, so that the
        // hook below, which captures this fixture, is not left behind.
        Log::resetForTesting();
        Log::setOnError([this](const ErrorObject &error, const std::optional<StackTrace> &,
                               const std::optional<QString> &reason,
                               bool) { reports << error.text + QStringLiteral(" | ") + reason.value_or(QString()); });
    }
    void TearDown() override { Log::resetForTesting(); }
};

TEST_F(Spawn, AFailureOfUnawaitedWorkReachesTheErrorHook)
{
    SharedPromise<int> gate;
    spawn(awaitFuture(gate.future()), QStringLiteral("refresh"));
    // The work is still waiting at the gate, so there is nothing to report yet.
    EXPECT_TRUE(reports.isEmpty());

    gate.setException(std::make_exception_ptr(std::runtime_error("server gone")));

    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(QStringLiteral("server gone | ")));
    EXPECT_TRUE(reports.front().contains(QStringLiteral("refresh")));
}

TEST_F(Spawn, WorkThatFailedBeforeBeingSpawnedIsReportedToo)
{
    auto failed = []() -> QCoro::Task<> {
        // The co_return below makes this lambda a coroutine, so the exception is stored in the
        // task and does not leave failed(). The condition keeps that co_return from being plainly
        // unreachable.
        if (true)
            throw std::runtime_error("at once");
        co_return;
    };
    spawn(failed());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(QStringLiteral("at once")));
}

TEST_F(Spawn, SuccessfulWorkReportsNothing)
{
    SharedPromise<void> gate;
    bool ran = false;
    // Named and kept in scope because the coroutine reaches gate and ran through this closure
    // after it resumes.
    auto work = [&]() -> QCoro::Task<> {
        co_await gate.future();
        ran = true;
    };
    spawn(work());
    gate.setValue();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(Log::pendingReportCount(), 0);
}

} // namespace
} // namespace orlix
