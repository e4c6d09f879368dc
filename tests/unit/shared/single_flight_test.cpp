/*
 * Tests SingleFlight, which lets overlapping callers share one run of asynchronous work, and
 * RunOnce, which keeps its first result for good. GatedWork supplies factories whose task stays
 * suspended until the test settles a gate, and it counts how often they run. A test lines up its
 * callers, opens the gate and compares the results with that count. Opening the gate completes the
 * run within the same call, so isRunning can be checked straight afterwards.
 */
#include "shared/async/single_flight.h"

#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <memory>
#include <stdexcept>
#include <vector>

namespace orlix {
namespace {

using test::runSync;

// Wraps a future in the Task that a factory has to return and runSync takes. The by-value
// parameter keeps the future alive in the coroutine frame.
template <typename T>
QCoro::Task<T> awaitFuture(SharedFuture<T> future)
{
    co_return co_await future;
}

// A factory whose work waits until the test opens the gate.
template <typename T>
struct GatedWork {
    // Can be opened just once: a run started after that finds a finished future and completes
    // without suspending.
    SharedPromise<T> gate;
    int runs = 0;

    auto factory()
    {
        // The lambda points back to this object, so the GatedWork must outlive the calls made
        // through it.
        return [this] {
            ++runs;
            return awaitFuture(gate.future());
        };
    }
};

TEST(SingleFlight, ConcurrentCallersShareOneRun)
{
    SingleFlight<int> flight;
    GatedWork<int> work;

    auto a = flight.run(work.factory());
    // The flight is already under way, so this call and the next join it and their factories are
    // not invoked.
    auto b = flight.run(work.factory());
    auto c = flight.run(work.factory());
    EXPECT_TRUE(flight.isRunning());
    EXPECT_FALSE(a.isReady());

    work.gate.setValue(42);

    EXPECT_EQ(work.runs, 1);
    EXPECT_FALSE(flight.isRunning());
    EXPECT_EQ(runSync(std::move(a)), 42);
    EXPECT_EQ(runSync(std::move(b)), 42);
    EXPECT_EQ(runSync(std::move(c)), 42);
}

TEST(SingleFlight, AFailureReachesEveryCaller)
{
    SingleFlight<int> flight;
    GatedWork<int> work;
    auto a = flight.run(work.factory());
    auto b = flight.run(work.factory());

    work.gate.setException(std::make_exception_ptr(std::runtime_error("down")));

    EXPECT_THROW(runSync(std::move(a)), std::runtime_error);
    EXPECT_THROW(runSync(std::move(b)), std::runtime_error);
    // A failed run must clear the running state as a successful one does, or later calls would
    // join a dead flight.
    EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlight, TheNextCallAfterCompletionStartsANewRun)
{
    SingleFlight<int> flight;
    GatedWork<int> first;
    auto a = flight.run(first.factory());
    first.gate.setValue(1);
    EXPECT_EQ(runSync(std::move(a)), 1);

    // A second work with its own closed gate: the first gate is open by now, so reusing it would
    // not show that the new call waits.
    GatedWork<int> second;
    auto b = flight.run(second.factory());
    EXPECT_FALSE(b.isReady());
    second.gate.setValue(2);
    EXPECT_EQ(runSync(std::move(b)), 2);
    EXPECT_EQ(first.runs + second.runs, 2);
}

TEST(SingleFlight, AFactoryThatDoesNotSuspendAnswersAtOnce)
{
    SingleFlight<int> flight;
    int runs = 0;
    auto immediate = [&runs]() -> QCoro::Task<int> {
        ++runs;
        co_return 5;
    };
    auto a = flight.run(immediate);
    EXPECT_TRUE(a.isReady());
    // The work starts and ends inside run(), so the flight must not be marked as running after its
    // task has already finished.
    EXPECT_FALSE(flight.isRunning());
    EXPECT_EQ(runSync(std::move(a)), 5);
    // The finished result is not kept: this call runs the factory again, which makes the count 2.
    EXPECT_EQ(runSync(flight.run(immediate)), 5);
    EXPECT_EQ(runs, 2);

    // The co_return makes this lambda a coroutine, so its exception is stored in the task instead
    // of leaving the call.
    auto failing = []() -> QCoro::Task<int> {
        if (true)
            throw std::runtime_error("at once");
        co_return 0;
    };
    EXPECT_THROW(runSync(flight.run(failing)), std::runtime_error);
    EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlight, AFactoryThatThrowsBeforeMakingATaskFailsItsCallers)
{
    SingleFlight<int> flight;
    // Without a co_return this is a plain function: it throws out of the call itself, and there is
    // no task that could carry the failure.
    auto throwing = []() -> QCoro::Task<int> { throw std::runtime_error("no task"); };
    EXPECT_THROW(runSync(flight.run(throwing)), std::runtime_error);
    EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlight, ACallerThatRunsAgainWhileBeingResumedStartsANewFlight)
{
    SingleFlight<int> flight;
    GatedWork<int> first;
    GatedWork<int> second;
    std::vector<int> seen;

    // Awaits the first flight and, while being resumed by it, asks the same SingleFlight for other
    // work.
    auto again = [&]() -> QCoro::Task<int> {
        seen.push_back(co_await flight.run(first.factory()));
        // Still inside the first flight's completion.
        co_return co_await flight.run(second.factory());
    };
    auto a = again();
    auto b = flight.run(first.factory());

    // Resumes `a`, which notes the 1 and starts the second flight before the first has finished
    // with its callers. The first flight's cleanup must not clear the second one's state, and `b`
    // must still get 1.
    first.gate.setValue(1);

    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(runSync(std::move(b)), 1);
    EXPECT_EQ(second.runs, 1);
    // This is the second flight, held by its own gate.
    EXPECT_TRUE(flight.isRunning());
    EXPECT_FALSE(a.isReady());

    second.gate.setValue(2);
    EXPECT_EQ(runSync(std::move(a)), 2);
    EXPECT_EQ(first.runs, 1);
}

TEST(SingleFlight, TheFlightEndsForItsCallersWhenItsOwnerIsGone)
{
    auto flight = std::make_unique<SingleFlight<int>>();
    GatedWork<int> work;
    auto a = flight->run(work.factory());
    auto b = flight->run(work.factory());

    // Both callers are still waiting, so what they wait on must not live inside the destroyed
    // object, and the completion that follows must not write to it.
    flight.reset();
    work.gate.setValue(9);

    EXPECT_EQ(runSync(std::move(a)), 9);
    EXPECT_EQ(runSync(std::move(b)), 9);
    EXPECT_EQ(work.runs, 1);
}

TEST(SingleFlight, VoidWorkIsSharedToo)
{
    SingleFlight<void> flight;
    GatedWork<void> work;
    auto a = flight.run(work.factory());
    auto b = flight.run(work.factory());
    EXPECT_TRUE(flight.isRunning());

    work.gate.setValue();

    EXPECT_NO_THROW(runSync(std::move(a)));
    EXPECT_NO_THROW(runSync(std::move(b)));
    EXPECT_EQ(work.runs, 1);

    // Fresh work after a finished flight, this time for the failing path of the void variant.
    GatedWork<void> failing;
    auto c = flight.run(failing.factory());
    failing.gate.setException(std::make_exception_ptr(std::runtime_error("void failed")));
    EXPECT_THROW(runSync(std::move(c)), std::runtime_error);
}

TEST(RunOnce, RunsOnceAndAnswersTheSameResultForEver)
{
    RunOnce<int> once;
    GatedWork<int> work;
    EXPECT_FALSE(once.hasStarted());

    // RunOnce::run returns a future rather than a task, hence the wrapper.
    auto a = awaitFuture(once.run(work.factory()));
    auto b = awaitFuture(once.run(work.factory()));
    EXPECT_TRUE(once.hasStarted());
    work.gate.setValue(3);

    EXPECT_EQ(runSync(std::move(a)), 3);
    EXPECT_EQ(runSync(std::move(b)), 3);
    // Called long after completion, yet the factory is not invoked; the stored 3 answers.
    EXPECT_EQ(runSync(awaitFuture(once.run(work.factory()))), 3);
    EXPECT_EQ(work.runs, 1);
}

TEST(RunOnce, RemembersAFailure)
{
    RunOnce<void> once;
    GatedWork<void> work;
    auto a = awaitFuture(once.run(work.factory()));
    work.gate.setException(std::make_exception_ptr(std::runtime_error("once failed")));

    EXPECT_THROW(runSync(std::move(a)), std::runtime_error);
    // The stored failure is there at once and the work is not tried again, whereas SingleFlight
    // would start a new run here.
    auto later = once.run(work.factory());
    EXPECT_TRUE(later.hasFailed());
    EXPECT_THROW(runSync(awaitFuture(later)), std::runtime_error);
    EXPECT_EQ(work.runs, 1);
}

} // namespace
} // namespace orlix
