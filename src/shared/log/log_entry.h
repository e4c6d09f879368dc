#pragma once

#include "shared/log/error_object.h"
#include "shared/log/log_level.h"
#include "shared/log/stack_trace.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orlix {

// One line of the developer log.
struct LogEntry {
    QDateTime time; // local time
    LogLevel level = LogLevel::debug;
    QString message; // as given, without the name prefix
    std::optional<ErrorObject> errorObject;
    std::optional<StackTrace> stackTrace;
    std::optional<QString> name;

    // "09:05:03.007 WARNING [Connectivity] message", then indented error and
    // stack lines (the first five lines of the trace) when present.
    QString formatted() const;
};

} // namespace orlix
