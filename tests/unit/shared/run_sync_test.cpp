/*
 * Exercises the two test helpers that drive the event loop: runSync, which waits for a task and
 * returns its value, rethrows its exception or throws RunSyncTimeout, and processEvents, which
 * lets posted work run. Gates made from SharedPromise hold a task suspended until a timer or the
 * test body settles them.
 */
#include "shared/async/shared_future.h"

#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include <chrono>
#include <stdexcept>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

QCoro::Task<int> awaitGate(SharedFuture<int> gate)
{
    co_return co_await gate;
}

TEST(RunSync, HandsBackTheValueOrTheException)
{
    SharedPromise<int> gate;
    // The lambda settles a copy of the promise; the task sees the 3 because both copies share one
    // state.
    QTimer::singleShot(1, [gate]() mutable { gate.setValue(3); });
    EXPECT_EQ(runSync(awaitGate(gate.future())), 3);

    SharedPromise<int> failing;
    QTimer::singleShot(
        1, [failing]() mutable { failing.setException(std::make_exception_ptr(std::runtime_error("late failure"))); });
    EXPECT_THROW(runSync(awaitGate(failing.future())), std::runtime_error);
}

TEST(RunSync, ATaskThatFinishesAfterItsTimeLimitIsHarmless)
{
    SharedPromise<int> gate;
    // Nothing settles the gate before the 5 ms limit, so the wait has to end in the timeout.
    EXPECT_THROW(runSync(awaitGate(gate.future()), 5ms), RunSyncTimeout);

    // The task finishes long after runSync returned; nothing of runSync's
    // stack may be touched by then.
    gate.setValue(1);
    SharedPromise<int> next;
    next.setValue(2);
    EXPECT_EQ(runSync(awaitGate(next.future())), 2);
}

TEST(ProcessEvents, RunsQueuedCallsAndDeleteLater)
{
    bool called = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&called] { called = true; }, Qt::QueuedConnection);
    QPointer<QObject> doomed = new QObject;
    // The deletion waits for the event loop; the QPointer turns null once the object is destroyed.
    doomed->deleteLater();

    processEvents();

    EXPECT_TRUE(called);
    EXPECT_TRUE(doomed.isNull());
}

} // namespace
} // namespace orlix::test
