#pragma once

#include "shared/exceptions/remote_exception.h"
#include "shared/log/stack_trace.h"

#include <QString>

#include <exception>
#include <optional>

namespace orlix {

// The exception a failed REST call throws: `mapped` (what DioExceptionMapper
// made of `failure`) with a server error always present and the diagnostic
// stack of our own frames. The server error is {"message": messageText} when
// that text is not empty, else the mapped one, else {"message": ""}; its
// status is the reply's, or 0 when the failure had no reply. Kind, status
// code and root stay as mapped.
RemoteException completeRemoteException(const RemoteException &mapped, std::exception_ptr failure,
                                        const QString &messageText, std::optional<StackTrace> caughtStack);

} // namespace orlix
