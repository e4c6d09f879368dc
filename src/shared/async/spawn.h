#pragma once

#include "shared/log/log.h"

#include <QCoroTask>

namespace orlix {

namespace detail {
template <typename T>
QCoro::Task<> runSpawned(QCoro::Task<T> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        Log::e(QStringLiteral("Background task failed: ") + what, QStringLiteral("spawn"),
               ErrorObject::fromCurrentException());
    }
}
} // namespace detail

// Starts work that nobody awaits. An unawaited task would swallow its
// exception silently; this one reports it through the logging facade.
template <typename T>
void spawn(QCoro::Task<T> task, QString what = QStringLiteral("task"))
{
    detail::runSpawned(std::move(task), std::move(what));
}

} // namespace orlix
