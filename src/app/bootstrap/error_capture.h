#pragma once

#include "shared/log/error_object.h"
#include "shared/log/stack_trace.h"

#include <QString>

#include <memory>
#include <optional>

namespace orlix::platform {
class ErrorReporter;
}

namespace orlix::app {

// The logging facade's error hook: one report with a scope of its own, level
// "fatal" or "error", and the context "app_log" {"reason"} when a reason is
// given.
void reportLogError(platform::ErrorReporter &reporter, const ErrorObject &error,
                    const std::optional<StackTrace> &stack = std::nullopt,
                    const std::optional<QString> &reason = std::nullopt, bool fatal = false);

// Sets the hook; the reports the facade queued meanwhile go out now, in order.
void installErrorHook(std::shared_ptr<platform::ErrorReporter> reporter);

// What C++ has instead of the error capture around the whole application:
// std::terminate (an uncaught exception among others) and Qt's fatal messages
// are reported as fatal before the process ends. Earlier handlers still run.
void installCrashCapture(std::shared_ptr<platform::ErrorReporter> reporter);

} // namespace orlix::app
