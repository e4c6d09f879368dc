#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace orlix {

namespace detail {

struct Unit {};

template <typename T>
using StoredType = std::conditional_t<std::is_void_v<T>, Unit, T>;

template <typename T>
struct SharedFutureState {
    std::optional<StoredType<T>> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish()
    {
        done = true;
        // Waiters may start new work that registers new waiters elsewhere; take
        // the list first so resuming never walks a vector that is changing.
        auto pending = std::move(waiters);
        waiters.clear();
        for (auto handle : pending)
            handle.resume();
    }
};

} // namespace detail

template <typename T>
class SharedFuture;

// The writing side of a result that any number of coroutines may await. Every
// awaiter receives its own copy of the value, or the same exception.
template <typename T>
class SharedPromise {
public:
    SharedPromise() : state_(std::make_shared<detail::SharedFutureState<T>>()) {}

    SharedFuture<T> future() const { return SharedFuture<T>(state_); }

    // clang-format off
    template <typename U = T>
        requires(!std::is_void_v<U>)
    void setValue(U value)
    {
        auto state = state_;
        if (state->done)
            return;
        state->value.emplace(std::move(value));
        state->finish();
    }

    void setValue()
        requires std::is_void_v<T>
    {
        auto state = state_;
        if (state->done)
            return;
        state->value.emplace();
        state->finish();
    }

    // clang-format on
    void setException(std::exception_ptr error)
    {
        auto state = state_;
        if (state->done)
            return;
        state->error = std::move(error);
        state->finish();
    }

    bool isFinished() const { return state_->done; }

private:
    std::shared_ptr<detail::SharedFutureState<T>> state_;
};

// The reading side: co_await it as often as needed, from as many coroutines as
// needed. Waiters resume in the order they started waiting.
template <typename T>
class SharedFuture {
public:
    SharedFuture() = default;

    bool isValid() const { return state_ != nullptr; }
    bool isFinished() const { return state_ && state_->done; }
    bool hasFailed() const { return state_ && state_->done && state_->error; }

    // Awaiting a default-constructed future (no promise behind it) throws
    // std::logic_error instead of waiting for ever.
    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<detail::SharedFutureState<T>> state;
            bool await_ready() const noexcept { return !state || state->done; }
            void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
            T await_resume() const
            {
                if (!state)
                    throw std::logic_error("awaited a SharedFuture that no promise stands behind");
                if (state->error)
                    std::rethrow_exception(state->error);
                if constexpr (!std::is_void_v<T>)
                    return *state->value;
            }
        };
        return Awaiter{state_};
    }

private:
    friend class SharedPromise<T>;
    explicit SharedFuture(std::shared_ptr<detail::SharedFutureState<T>> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::SharedFutureState<T>> state_;
};

} // namespace orlix
