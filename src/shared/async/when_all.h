#pragma once

#include <QCoroTask>

#include <exception>
#include <utility>

namespace orlix {

namespace detail {
// A task cannot hand back a bare exception_ptr: its promise keeps one already.
struct Settled {
    std::exception_ptr error;
};

inline QCoro::Task<Settled> settle(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Settled{std::current_exception()};
    }
    co_return Settled{};
}
} // namespace detail

// Waits for two started tasks. Both always run to their end, so neither is
// left running unawaited when the other fails; the first failure is then
// passed on.
inline QCoro::Task<> whenAll(QCoro::Task<> first, QCoro::Task<> second)
{
    auto settlingFirst = detail::settle(std::move(first));
    auto settlingSecond = detail::settle(std::move(second));
    const std::exception_ptr firstError = (co_await std::move(settlingFirst)).error;
    const std::exception_ptr secondError = (co_await std::move(settlingSecond)).error;
    if (firstError)
        std::rethrow_exception(firstError);
    if (secondError)
        std::rethrow_exception(secondError);
}

} // namespace orlix
