#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>

namespace orlix {

// Runs asynchronous jobs one after another in the order they were queued, so
// their steps never interleave. A failing job fails only its own caller.
class AsyncSerialQueue {
public:
    template <typename Job>
    auto run(Job job) -> decltype(job())
    {
        // The state outlives the queue object while jobs are still queued.
        std::shared_ptr<State> state = state_;
        if (state->busy || !state->waiting.empty()) {
            Turn turn{state.get()};
            co_await turn;
        } else {
            state->busy = true;
        }
        struct Release {
            std::shared_ptr<State> state;
            ~Release() { handOver(*state); }
        } release{state};
        co_return co_await job();
    }

    bool isIdle() const { return !state_->busy && state_->waiting.empty(); }

private:
    struct State {
        bool busy = false;    // a job holds the queue
        bool handing = false; // handOver() is on the stack
        std::deque<std::coroutine_handle<>> waiting;
    };

    struct Turn {
        State *state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // Gives the queue to the next waiting job. Jobs that finish without
    // suspending come back here while the loop below is still running; they
    // only free the queue and let the loop go on, so a long line of such jobs
    // is worked through in a loop instead of ever deeper recursion.
    static void handOver(State &state)
    {
        state.busy = false;
        if (state.handing)
            return;
        state.handing = true;
        while (!state.busy && !state.waiting.empty()) {
            auto next = state.waiting.front();
            state.waiting.pop_front();
            state.busy = true;
            next.resume();
        }
        state.handing = false;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace orlix
