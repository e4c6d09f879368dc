#pragma once

#include "shared/log/error_object.h"
#include "shared/log/log_level.h"
#include "shared/log/stack_trace.h"

#include <QString>

#include <functional>
#include <optional>

namespace orlix {

// The logging facade. d, i and w write a developer log line only while local
// logging is on; e does the same and, unless told not to, reports the error to
// the error tracker through the hook that start-up installs. Reports made
// before the hook exists wait in a queue (the newest 200) and are delivered,
// oldest first, when it arrives. Nothing here ever throws to the caller.
//
// Messages must not carry secrets: they reach the error tracker as the
// report's reason. Mask tokens with maskSecret() before logging them.
class Log {
public:
    using ErrorHook = std::function<void(const ErrorObject &error, const std::optional<StackTrace> &stack,
                                         const std::optional<QString> &reason, bool fatal)>;

    static constexpr int kMaxPendingReports = 200;

    static void d(const QString &message, const QString &name = {});
    static void i(const QString &message, const QString &name = {});
    static void w(const QString &message, const QString &name = {});
    static void e(const QString &message, const QString &name = {},
                  std::optional<ErrorObject> errorObject = std::nullopt,
                  std::optional<StackTrace> stackTrace = std::nullopt, bool reportToErrorTracker = true);

    // Log.onError = hook
    static void setOnError(ErrorHook hook);

    static bool enabled();
    static void setEnabled(bool enabled);

    static int pendingReportCount();

    // Back to the state of a fresh process: no hook, nothing pending, local
    // logging off. Only tests need this.
    static void resetForTesting();
};

} // namespace orlix
