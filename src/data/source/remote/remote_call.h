#pragma once

#include "data/client/errors/dio_exception_mapper.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>

#include <exception>
#include <utility>

namespace orlix {

// Awaits the work of one remote operation and puts its outcome into a
// RemoteResult: a RemoteException as it is, anything else classified by the
// error mapping (a type error there is invalidResponse). Nothing escapes, so
// a caller started from the interface can never lose an exception or end the
// process with one.
template <typename T>
QCoro::Task<RemoteResult<T>> remoteResultOf(QCoro::Task<T> work)
{
    try {
        co_return RemoteResult<T>(co_await std::move(work));
    } catch (const RemoteException &failure) {
        co_return std::unexpected(failure);
    } catch (...) {
        co_return std::unexpected(DioExceptionMapper::map(std::current_exception()));
    }
}

} // namespace orlix
