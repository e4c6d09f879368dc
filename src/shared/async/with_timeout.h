#pragma once

#include "shared/async/scheduler.h"
#include "shared/async/shared_future.h"
#include "shared/exceptions/timeout_exception.h"

#include <QCoroTask>

namespace orlix {

namespace detail {
template <typename T>
QCoro::Task<> settleFrom(QCoro::Task<T> task, SharedPromise<T> promise)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            promise.setValue();
        } else {
            promise.setValue(co_await std::move(task));
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
}
} // namespace detail

// Races a task against a timer. When the time runs out first the caller gets a
// TimeoutException; the task itself runs on and its late result is dropped.
template <typename T>
QCoro::Task<T> withTimeout(Scheduler &scheduler, QCoro::Task<T> task, Scheduler::Duration timeout,
                           std::string what = "operation timed out")
{
    SharedPromise<T> promise;
    auto future = promise.future();
    TimerHandle timer = scheduler.singleShot(
        timeout, [promise, what]() mutable { promise.setException(std::make_exception_ptr(TimeoutException(what))); });
    detail::settleFrom(std::move(task), promise);
    struct CancelOnExit {
        TimerHandle &timer;
        ~CancelOnExit() { timer.cancel(); }
    } cancelOnExit{timer};
    co_return co_await future;
}

} // namespace orlix
