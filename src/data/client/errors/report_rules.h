#pragma once

#include "shared/exceptions/remote_exception.h"
#include "shared/log/error_object.h"

#include <exception>

namespace orlix {

// Whether a failed REST call goes to the error tracker: server errors only
// from status 500 on, certificate failures, unreadable replies and unknown
// failures always; network trouble, time-outs, cancellations, a failed token
// refresh and a missing connection never, since they say nothing about our
// code or the backend's.
bool shouldReport(const RemoteException &exception);

// What the error tracker gets for a failed call. A transport error becomes
// "API GET /system/status failed (serverUndefined, status: 503)": the method,
// the path as the caller gave it, the kind and the status, never the address,
// query, headers or body, which may carry personal data or credentials. Any
// other failure (a reply the reader could not read, say) is reported as it is.
ErrorObject sanitizedError(std::exception_ptr failure, const RemoteException &exception);

} // namespace orlix
