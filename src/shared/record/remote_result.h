#pragma once

#include "shared/exceptions/remote_exception.h"

#include <expected>

namespace orlix {

// What every remote data source, remote repository member and remote use case
// gives: the value, or the RemoteException the call failed with. Keep T a
// type of its own rather than a bare QByteArray: QCoro 0.8 on g++ 12 cannot
// build a task of std::expected<QByteArray, …>.
template <typename T>
using RemoteResult = std::expected<T, RemoteException>;

} // namespace orlix
