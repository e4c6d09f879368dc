/*
 * Carries errors to a platform::ErrorReporter by two paths. Errors given to the logging facade
 * arrive through the hook of installErrorHook; std::terminate and fatal Qt messages arrive through
 * process-wide handlers set by installCrashCapture. Those handlers find the reporter in a shared
 * static and then pass control to the handlers that were there before them.
 */
#include "app/bootstrap/error_capture.h"

#include "platform/api/error_reporter.h"
#include "shared/log/log.h"

#include <QtGlobal>

#include <cstdlib>
#include <exception>

namespace orlix::app {

namespace {

// Set once at start-up; the handlers below cannot carry state of their own.
std::shared_ptr<platform::ErrorReporter> &crashReporter()
{
    static std::shared_ptr<platform::ErrorReporter> reporter;
    return reporter;
}

std::terminate_handler previousTerminate = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

QString currentExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    // std::terminate can also be called with no exception in flight, for example when a joinable
    // std::thread is destroyed.
    if (!current)
        return QStringLiteral("std::terminate without an active exception");
    // An exception_ptr does not reveal its type; throwing it again lets the catch clauses sort it.
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &error) {
        return QStringLiteral("uncaught exception: ") + QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("uncaught exception of an unknown type");
    }
}

[[noreturn]] void onTerminate()
{
    if (const auto &reporter = crashReporter())
        reporter->capture({currentExceptionText(), {}, true, std::nullopt});
    // Covers a missing earlier handler as well as one that returns, since a terminate handler must
    // not return.
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt ends the process after a fatal message, so the report has to be made before passing it
    // on.
    if (type == QtFatalMsg)
        if (const auto &reporter = crashReporter())
            reporter->capture({message, {}, true, QStringLiteral("qt fatal message")});
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

void reportLogError(platform::ErrorReporter &reporter, const ErrorObject &error, const std::optional<StackTrace> &stack,
                    const std::optional<QString> &reason, bool fatal)
{
    platform::ErrorReport report;
    report.error = error.text;
    report.stack = stack ? stack->text() : QString();
    report.fatal = fatal;
    report.reason = reason;
    reporter.capture(report);
}

void installErrorHook(std::shared_ptr<platform::ErrorReporter> reporter)
{
    Log::setOnError([reporter](const ErrorObject &error, const std::optional<StackTrace> &stack,
                               const std::optional<QString> &reason, bool fatal) {
        // With a null reporter the hook is still installed and drops what it receives.
        if (reporter)
            reportLogError(*reporter, error, stack, reason, fatal);
    });
}

void installCrashCapture(std::shared_ptr<platform::ErrorReporter> reporter)
{
    // Once a reporter is held, a later call just replaces it. Installing again would save
    // onTerminate as its own predecessor, and it would call itself without end.
    const bool first = !crashReporter();
    crashReporter() = std::move(reporter);
    if (!first)
        return;
    previousTerminate = std::set_terminate(onTerminate);
    previousMessageHandler = qInstallMessageHandler(onQtMessage);
}

} // namespace orlix::app
