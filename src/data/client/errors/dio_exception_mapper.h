#pragma once

#include "shared/exceptions/remote_exception.h"

#include <QString>

#include <exception>

namespace orlix {

// Classifies any failure of a backend call as a RemoteException. The REST
// client calls it for every failed call; callers that already hold a
// RemoteException pass it on themselves, since a bare one maps to `unknown`.
class DioExceptionMapper {
public:
    // Never throws. In debug builds the failures worth a developer's look
    // (error replies, unexplained transport errors, unreadable replies) are
    // also described on stderr, credentials masked.
    static RemoteException map(std::exception_ptr error);

    // The description map() prints in debug builds; empty for failures that
    // get none.
    static QString consoleReport(std::exception_ptr error);
};

} // namespace orlix
