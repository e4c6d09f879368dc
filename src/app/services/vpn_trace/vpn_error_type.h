#pragma once

#include "shared/log/stack_trace.h"

#include <QString>

#include <exception>
#include <optional>

namespace orlix {

// The short type name that stage events carry for an error, the first match
// winning: "TimeoutException", "HandshakeException" (TLS), "SocketException"
// (socket, HTTP-protocol or client failure), "PlatformException",
// "FormatException", "ArgumentError" (also range errors), "StateError", else
// "other".
QString vpnErrorTypeName(const std::exception_ptr &error);

// The stack the error was made with, when it recorded one.
std::optional<StackTrace> stackTraceOf(const std::exception_ptr &error);

} // namespace orlix
