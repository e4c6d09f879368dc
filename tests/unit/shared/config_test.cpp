/*
 * Checks that init() of a Config runs the overridden config() once and gives its outcome, success
 * or failure, to each caller. Both tests hold the set-up open on a promise, start two waiting
 * coroutines, settle the promise and then count the runs.
 */
#include "shared/config/config.h"

#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <stdexcept>

namespace orlix {
namespace {

using test::runSync;

// Takes the future by value, so the coroutine frame keeps its own copy while suspended; a failure
// held by the future is rethrown at the co_await.
QCoro::Task<> awaitInit(SharedFuture<void> future)
{
    co_await future;
}

// A package whose set-up waits for the test to let it finish.
class GatedConfig final : public Config {
public:
    SharedPromise<void> gate;
    int runs = 0;

protected:
    QCoro::Task<> config() override
    {
        // Counted before the wait, so a second run would show even while the gate is shut.
        ++runs;
        co_await gate.future();
    }
};

TEST(PackageConfig, TwoInitsAtOnceRunTheSetUpOnceAndFinishTogether)
{
    GatedConfig config;
    auto first = awaitInit(config.init());
    auto second = awaitInit(config.init());
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());

    // Both waiters must be ready once this returns: no event loop runs in between.
    config.gate.setValue();

    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    EXPECT_NO_THROW(runSync(std::move(first)));
    EXPECT_NO_THROW(runSync(std::move(second)));
    EXPECT_TRUE(config.init().isFinished());
    EXPECT_EQ(config.runs, 1);
}

TEST(PackageConfig, AFailedSetUpIsAnsweredAgainNotRetried)
{
    GatedConfig config;
    auto first = awaitInit(config.init());
    auto second = awaitInit(config.init());

    config.gate.setException(std::make_exception_ptr(std::runtime_error("no database")));

    EXPECT_THROW(runSync(std::move(first)), std::runtime_error);
    EXPECT_THROW(runSync(std::move(second)), std::runtime_error);
    auto later = config.init();
    EXPECT_TRUE(later.hasFailed());
    try {
        runSync(awaitInit(later));
        FAIL() << "expected the remembered failure";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "no database");
    }
    EXPECT_EQ(config.runs, 1);
}

} // namespace
} // namespace orlix
