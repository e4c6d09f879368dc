#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orlix::test {

class RunSyncTimeout : public std::runtime_error {
public:
    RunSyncTimeout() : std::runtime_error("task did not finish in time") {}
};

namespace detail {
// Shared with the capturing coroutine: a task that outlives runSync (it timed
// out) still finishes into this, not into a gone stack frame.
template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr; // set only while runSync waits
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}
} // namespace detail

// Drives a coroutine to completion on a local event loop and hands back its
// value or rethrows its exception. (QCoro's waitFor hangs on a throwing task.)
// A task that does not finish within `limit` throws RunSyncTimeout.
template <typename T>
T runSync(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::capture(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        guard.setTimerType(Qt::PreciseTimer);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(static_cast<int>(limit.count()));
        outcome->loop = &loop;
        loop.exec();
        outcome->loop = nullptr;
        if (!outcome->done)
            throw RunSyncTimeout();
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// Drives a coroutine whose waits run on virtual time (`time` is a ManualTime):
// in each step real events get `realSlice` to arrive — network replies and
// "request sent" notices come from Qt's network thread, after the server may
// already have seen the request — and then virtual time moves on by `step`.
// Throws RunSyncTimeout when the task has not ended after `maxSteps` steps.
template <typename T, typename VirtualTime>
T runAdvancing(QCoro::Task<T> task, VirtualTime &time, std::chrono::milliseconds step, int maxSteps = 200,
               std::chrono::milliseconds realSlice = std::chrono::milliseconds(10))
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::capture(std::move(task), outcome);
    for (int i = 0; i < maxSteps && !outcome->done; ++i) {
        QEventLoop loop;
        QTimer slice;
        slice.setSingleShot(true);
        QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
        slice.start(static_cast<int>(realSlice.count()));
        outcome->loop = &loop;
        loop.exec();
        outcome->loop = nullptr;
        if (!outcome->done)
            time.advance(step);
    }
    if (!outcome->done)
        throw RunSyncTimeout();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// Lets queued events (bus deliveries, deleteLater) run. Outside a running
// event loop Qt keeps deleteLater() requests back unless asked for them by name.
inline void processEvents()
{
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace orlix::test
