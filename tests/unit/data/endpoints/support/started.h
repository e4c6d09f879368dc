#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>

namespace orlix::test {

namespace detail {
template <typename T>
QCoro::Task<> fillWhenDone(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    out->emplace(co_await std::move(task));
}
} // namespace detail

// Starts a task that does not throw and hands back where its value lands, so
// a test can move virtual time while it is pending and look at it after.
template <typename T>
std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<std::optional<T>>();
    detail::fillWhenDone(std::move(task), out);
    return out;
}

} // namespace orlix::test
