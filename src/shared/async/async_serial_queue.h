#pragma once

#include "shared/async/shared_future.h"

#include <QCoroTask>

namespace orlix {

// Runs asynchronous jobs one after another in the order they were queued, so
// their steps never interleave. A failing job fails only its own caller.
class AsyncSerialQueue {
public:
    template <typename Job>
    auto run(Job job) -> decltype(job())
    {
        SharedFuture<void> previous = tail_;
        SharedPromise<void> done;
        tail_ = done.future();
        struct Release {
            SharedPromise<void> promise;
            ~Release() { promise.setValue(); }
        } release{done};
        if (previous.isValid()) {
            try {
                co_await previous;
            } catch (...) {
                // The previous job's failure belongs to its caller.
            }
        }
        co_return co_await job();
    }

    bool isIdle() const { return !tail_.isValid() || tail_.isFinished(); }

private:
    SharedFuture<void> tail_;
};

} // namespace orlix
