#pragma once

#include "shared/exceptions/app_exception.h"
#include "shared/exceptions/remote_exception_kind.h"
#include "shared/exceptions/server_error.h"
#include "shared/log/error_object.h"
#include "shared/log/stack_trace.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace orlix {

// The one failure type of backend calls.
class RemoteException : public AppException {
public:
    explicit RemoteException(RemoteExceptionKind kind, std::optional<int> httpErrorCode = std::nullopt,
                             std::optional<ServerError> serverError = std::nullopt,
                             std::optional<ErrorObject> rootException = std::nullopt,
                             std::optional<QString> diagnosticStack = std::nullopt);

    // Shared exceptions without further fields.
    static const RemoteException &cancellation();
    static const RemoteException &refreshTokenFailed();
    static const RemoteException &invalidResponse();
    static const RemoteException &noInternet();

    RemoteExceptionKind kind() const { return kind_; }
    const std::optional<int> &httpErrorCode() const { return httpErrorCode_; }
    const std::optional<ServerError> &serverError() const { return serverError_; }
    const std::optional<ErrorObject> &rootException() const { return rootException_; }
    // The own-code frames for diagnostics: from the first of the traces
    // handed over that has any, else the text given when it was made. The
    // traces are only turned into text here, when someone asks.
    std::optional<QString> diagnosticStack() const;

    // The server's messages, or an empty map; never absent.
    Json generalMessages() const;
    // The status as reports use it: httpErrorCode, else the server error's, else -1.
    int statusForReport() const;

    RemoteException copyWith(ServerError serverError, std::optional<QString> diagnosticStack = std::nullopt) const;
    // The same with the traces diagnosticStack() reads, in order of preference.
    RemoteException copyWithTraces(ServerError serverError, std::vector<StackTrace> traces) const;

    // The multi-line text form "RemoteException: {" … "}".
    QString toString() const;
    const char *what() const noexcept override { return text_.c_str(); }

private:
    RemoteExceptionKind kind_;
    std::optional<int> httpErrorCode_;
    std::optional<ServerError> serverError_;
    std::optional<ErrorObject> rootException_;
    std::optional<QString> diagnosticStack_;
    std::vector<StackTrace> traces_;
    std::string text_;
};

} // namespace orlix
