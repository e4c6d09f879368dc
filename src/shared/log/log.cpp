/*
 * Sends log calls to the console, the in-memory LogBuffer and the error tracker's hook. While
 * logging is enabled, write() prints and stores a line; while it is disabled, echo() still prints
 * warnings and errors. Log::e also builds a report, which goes to the hook at once or waits in a
 * queue until setOnError() delivers it. The enabled flag, the hook and the queue live in one
 * process-wide LogState, whereas muting the console is per thread.
 */
#include "shared/log/log.h"

#include "shared/log/log_buffer.h"
#include "shared/log/log_echo.h"
#include "shared/utils/secret_mask.h"

#include <QDateTime>

#include <cstdio>
#include <deque>

namespace orlix {

namespace {

struct PendingError {
    ErrorObject errorObject;
    std::optional<StackTrace> stackTrace;
    QString reason;
    bool fatal = false;
};

struct LogState {
    bool enabled = false;
    Log::ErrorHook hook;
    // Oldest at the front; filled only while no hook is set.
    std::deque<PendingError> pending;
    bool insideHook = false;
};

// Never destroyed: a destructor of another static object, or another thread
// while the process exits, may still log.
LogState &state()
{
    static LogState *const s = new LogState;
    return *s;
}

#ifndef NDEBUG
constexpr bool kEchoEveryLevel = true;
#else
constexpr bool kEchoEveryLevel = false;
#endif

thread_local bool echoMuted = false;

bool isWarningOrWorse(LogLevel level)
{
    return level == LogLevel::warning || level == LogLevel::error;
}

void printToConsole(LogLevel level, const QString &line, const std::optional<ErrorObject> &error)
{
    // Muting stops the console line only; write() still stores the entry.
    if (echoMuted)
        return;
    QString out = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + logLevelTitle(level) +
                  QLatin1Char(' ') + line;
    if (error)
        out += QStringLiteral("\n  error: ") + error->text;
    // Masking the finished line covers the error text as well as the message.
    std::fprintf(stderr, "%s\n", maskCredentialsInText(out).toLocal8Bit().constData());
}

// The name "Net" and the message "down" give "[Net] down"; an empty name adds no brackets.
QString prefixed(const QString &message, const QString &name)
{
    return name.isEmpty() ? message : QLatin1Char('[') + name + QStringLiteral("] ") + message;
}

// A warning or an error is echoed whether or not it is written to the log.
void echo(LogLevel level, const QString &message, const QString &name, const std::optional<ErrorObject> &error = {})
{
    // The enabled case is left to write(), which prints these levels itself; without this test
    // they would appear twice.
    if (isWarningOrWorse(level) && !state().enabled)
        printToConsole(level, prefixed(message, name), error);
}

void write(LogLevel level, const QString &message, const QString &name, std::optional<ErrorObject> error = {},
           std::optional<StackTrace> stack = {})
{
    if (kEchoEveryLevel || isWarningOrWorse(level))
        printToConsole(level, prefixed(message, name), error);
    LogEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.level = level;
    // Stored without the prefix, because LogEntry::formatted() adds the name itself.
    entry.message = message;
    entry.errorObject = std::move(error);
    entry.stackTrace = std::move(stack);
    if (!name.isEmpty())
        entry.name = name;
    LogBuffer::instance().add(std::move(entry));
}

// Callers make sure that a hook is set. An error logged by the hook itself is still printed or
// stored, but its report is dropped, not queued.
void callHook(const PendingError &report)
{
    auto &s = state();
    // A hook that logs an error itself must not report in a loop.
    if (s.insideHook)
        return;
    s.insideHook = true;
    try {
        s.hook(report.errorObject, report.stackTrace, report.reason, report.fatal);
    } catch (...) {
        // The error tracker failing is no reason to fail the caller.
    }
    s.insideHook = false;
}

} // namespace

void Log::d(const QString &message, const QString &name)
{
    if (state().enabled)
        write(LogLevel::debug, message, name);
}

void Log::i(const QString &message, const QString &name)
{
    if (state().enabled)
        write(LogLevel::info, message, name);
}

void Log::w(const QString &message, const QString &name)
{
    echo(LogLevel::warning, message, name);
    if (state().enabled)
        write(LogLevel::warning, message, name);
}

void Log::e(const QString &message, const QString &name, std::optional<ErrorObject> errorObject,
            std::optional<StackTrace> stackTrace, bool reportToErrorTracker)
{
    auto &s = state();
    echo(LogLevel::error, message, name, errorObject);
    if (s.enabled)
        write(LogLevel::error, message, name, errorObject, stackTrace);
    if (!reportToErrorTracker)
        return;
    // Without an error object the message doubles as the error's text; the reason carries the name
    // prefix.
    PendingError report{errorObject ? *errorObject : ErrorObject::fromText(message), std::move(stackTrace),
                        name.isEmpty() ? message : QLatin1Char('[') + name + QStringLiteral("] ") + message, false};
    if (s.hook) {
        callHook(report);
        return;
    }
    s.pending.push_back(std::move(report));
    // The 201st waiting report pushes out the oldest.
    while (s.pending.size() > static_cast<size_t>(kMaxPendingReports))
        s.pending.pop_front();
}

void Log::setOnError(ErrorHook hook)
{
    auto &s = state();
    s.hook = std::move(hook);
    // Removing the hook keeps waiting reports for the next one.
    if (!s.hook)
        return;
    // Delivery runs over a local list, so a hook that calls back into Log cannot change the list
    // being walked.
    auto pending = std::move(s.pending);
    s.pending.clear();
    for (const auto &report : pending)
        callHook(report);
}

// Keeping the earlier value lets guards nest: the inner one restores true, the outer one false.
LogEchoMuted::LogEchoMuted() : before_(echoMuted)
{
    echoMuted = true;
}

LogEchoMuted::~LogEchoMuted()
{
    echoMuted = before_;
}

bool Log::enabled()
{
    return state().enabled;
}

void Log::setEnabled(bool enabled)
{
    state().enabled = enabled;
}

int Log::pendingReportCount()
{
    return static_cast<int>(state().pending.size());
}

void Log::resetForTesting()
{
    auto &s = state();
    s.enabled = false;
    s.hook = nullptr;
    s.pending.clear();
    s.insideHook = false;
}

} // namespace orlix
