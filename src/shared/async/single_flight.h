#pragma once

#include "shared/async/shared_future.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace orlix {

// Merges concurrent calls: the first caller starts the work, every caller that
// arrives while it runs awaits the same result, and the next call after it
// ends starts afresh. The running flight keeps its own state alive, so an owner
// that goes away mid-flight does not leave its awaiters hanging.
template <typename T>
class SingleFlight {
public:
    template <typename Factory>
    QCoro::Task<T> run(Factory factory)
    {
        if (!slot_->has_value()) {
            SharedPromise<T> promise;
            *slot_ = promise.future();
            launch(slot_, promise, std::move(factory));
        }
        // The flight may already have finished (and cleared the slot) when the
        // factory completed without suspending; the future is still valid then.
        SharedFuture<T> future = slot_->has_value() ? **slot_ : lastFuture_;
        co_return co_await future;
    }

    bool isRunning() const { return slot_->has_value(); }

private:
    using Slot = std::shared_ptr<std::optional<SharedFuture<T>>>;

    template <typename Factory>
    void launch(Slot slot, SharedPromise<T> promise, Factory factory)
    {
        lastFuture_ = promise.future();
        execute(std::move(slot), std::move(promise), std::move(factory));
    }

    template <typename Factory>
    static QCoro::Task<> execute(Slot slot, SharedPromise<T> promise, Factory factory)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await factory();
                slot->reset();
                promise.setValue();
            } else {
                T value = co_await factory();
                slot->reset();
                promise.setValue(std::move(value));
            }
        } catch (...) {
            slot->reset();
            promise.setException(std::current_exception());
        }
    }

    Slot slot_ = std::make_shared<std::optional<SharedFuture<T>>>();
    SharedFuture<T> lastFuture_;
};

// Runs its work at most once and answers that one result for ever after:
// while running, when done, and when failed alike.
template <typename T>
class RunOnce {
public:
    template <typename Factory>
    SharedFuture<T> run(Factory factory)
    {
        if (!future_.isValid()) {
            SharedPromise<T> promise;
            future_ = promise.future();
            execute(std::move(promise), std::move(factory));
        }
        return future_;
    }

    bool hasStarted() const { return future_.isValid(); }

private:
    template <typename Factory>
    static QCoro::Task<> execute(SharedPromise<T> promise, Factory factory)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await factory();
                promise.setValue();
            } else {
                promise.setValue(co_await factory());
            }
        } catch (...) {
            promise.setException(std::current_exception());
        }
    }

    SharedFuture<T> future_;
};

} // namespace orlix
