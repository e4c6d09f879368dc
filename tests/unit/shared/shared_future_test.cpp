/*
 * Tests SharedPromise and SharedFuture, a one-time result that several coroutines can await. The
 * futures of one promise share its state; small coroutines await them and are resumed inside
 * setValue or setException, so a test can check their effects without running an event loop.
 * runSync then collects each task's value or exception. The last test is about lifetime: the
 * shared state has to outlast the promise while waiters are being resumed.
 */
#include "shared/async/shared_future.h"

#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <stdexcept>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::runSync;

// The future is taken by value and so lives in the coroutine frame, which keeps the shared state
// reachable while the task is suspended, even if the caller passed a temporary. The single
// co_return also fits T = void.
template <typename T>
QCoro::Task<T> awaitFuture(SharedFuture<T> future)
{
    co_return co_await future;
}

// Awaits the future, changes its own copy of the value and notes when it ran.
QCoro::Task<std::vector<int>> awaitAndAppend(SharedFuture<std::vector<int>> future, int id, std::vector<int> *order)
{
    // `order` is a plain pointer used after the suspension, so the vector must outlive the task.
    std::vector<int> value = co_await future;
    order->push_back(id);
    value.push_back(id);
    co_return value;
}

TEST(SharedFuture, EveryAwaiterGetsItsOwnCopyInTheOrderTheyStartedWaiting)
{
    SharedPromise<std::vector<int>> promise;
    std::vector<int> order;
    // Each call runs straight to its co_await, so the tasks start waiting in the order 1, 2, 3.
    auto first = awaitAndAppend(promise.future(), 1, &order);
    auto second = awaitAndAppend(promise.future(), 2, &order);
    auto third = awaitAndAppend(promise.future(), 3, &order);
    EXPECT_FALSE(first.isReady());

    promise.setValue(std::vector<int>{7});

    // Checked before any runSync, which shows that setValue itself resumed all three.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(runSync(std::move(first)), (std::vector<int>{7, 1}));
    EXPECT_EQ(runSync(std::move(second)), (std::vector<int>{7, 2}));
    EXPECT_EQ(runSync(std::move(third)), (std::vector<int>{7, 3}));
    // The stored value itself was never handed out for changing.
    EXPECT_EQ(runSync(awaitFuture(promise.future())), (std::vector<int>{7}));
}

// Catches what the future throws and keeps the address of the exception object.
QCoro::Task<const void *> addressOfFailure(SharedFuture<int> future)
{
    try {
        co_await future;
    } catch (const std::runtime_error &error) {
        // The address serves for comparison and is not dereferenced later. A null result would
        // mean that nothing was thrown.
        co_return &error;
    }
    co_return nullptr;
}

TEST(SharedFuture, EveryAwaiterGetsTheSameException)
{
    SharedPromise<int> promise;
    auto first = addressOfFailure(promise.future());
    auto second = addressOfFailure(promise.future());

    promise.setException(std::make_exception_ptr(std::runtime_error("boom")));

    const void *a = runSync(std::move(first));
    const void *b = runSync(std::move(second));
    ASSERT_NE(a, nullptr);
    // Equal addresses mean that one stored exception was rethrown to both. This needs a standard
    // library that rethrows an exception_ptr without copying the object.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(promise.future().hasFailed());
    EXPECT_THROW(runSync(awaitFuture(promise.future())), std::runtime_error);
}

TEST(SharedFuture, AwaitingAFinishedFutureDoesNotSuspend)
{
    SharedPromise<QString> promise;
    promise.setValue(QStringLiteral("ready"));

    auto task = awaitFuture(promise.future());

    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(runSync(std::move(task)), QStringLiteral("ready"));
}

TEST(SharedFuture, OnlyTheFirstResultCounts)
{
    SharedPromise<int> valueFirst;
    valueFirst.setValue(1);
    // Once the 1 is stored, a second value and a late exception are both ignored without an error.
    valueFirst.setValue(2);
    valueFirst.setException(std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_EQ(runSync(awaitFuture(valueFirst.future())), 1);
    EXPECT_FALSE(valueFirst.future().hasFailed());

    SharedPromise<int> errorFirst;
    errorFirst.setException(std::make_exception_ptr(std::runtime_error("first")));
    // The same rule the other way round: a value cannot replace a stored exception.
    errorFirst.setValue(3);
    try {
        runSync(awaitFuture(errorFirst.future()));
        FAIL() << "expected the first exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "first");
    }

    SharedPromise<void> voidPromise;
    auto waiting = awaitFuture(voidPromise.future());
    // The waiting task finishes here, before the late exception arrives.
    voidPromise.setValue();
    voidPromise.setException(std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_NO_THROW(runSync(std::move(waiting)));
}

TEST(SharedFuture, ADefaultFutureIsAnErrorToAwaitNotACrash)
{
    // A default future has no promise behind it, so it can never finish; awaiting it throws
    // instead of suspending for good.
    SharedFuture<int> empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.isFinished());
    EXPECT_THROW(runSync(awaitFuture(empty)), std::logic_error);
}

TEST(SharedFuture, AWaiterMayDropTheLastPromiseWhileBeingResumed)
{
    // The only promise lives in a holder that the first waiter destroys; the
    // second waiter must still be resumed with the value.
    auto holder = std::make_unique<SharedPromise<int>>();
    auto future = holder->future();
    int seen = 0;
    // All that the coroutine uses comes in as parameters, which live in its own frame.
    auto dropper = [](SharedFuture<int> f, std::unique_ptr<SharedPromise<int>> *h, int *seen) -> QCoro::Task<> {
        *seen += co_await f;
        h->reset();
    };
    auto first = dropper(future, &holder, &seen);
    auto second = awaitFuture(future);
    // Drops the test's own future, so after the reset no handle outside the waiters keeps the
    // state alive.
    future = {};

    // The first waiter adds 4 to `seen` and then destroys the promise whose setValue is still on
    // the stack. The rest of that call must therefore work without the promise object to reach the
    // second waiter.
    holder->setValue(4);

    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(runSync(std::move(second)), 4);
    runSync(std::move(first));
}

} // namespace
} // namespace orlix
