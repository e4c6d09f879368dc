#pragma once

#include "platform/linux/engine/engine_account.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace orlix::platform {

// The engine runs detached from the application, as the system's VPN service
// would: it outlives a crash of the application, which must then find it
// again. These are the few process operations the host needs.
namespace engine_process {

// Starts `program` detached with its standard error appended to `stderrFile`
// and its output discarded. Answers the process id. With an account (the
// engine service, as root) the program runs as that account (see
// engine_account::enter), with no descriptor of ours but its three standard
// ones and an environment of PATH and HOME (its working folder) only; it
// does not start at all when the account cannot be entered.
std::optional<qint64> spawnDetached(const QString &program, const QStringList &arguments, const QString &stderrFile,
                                    const QString &workingDirectory,
                                    const std::optional<EngineAccount> &account = std::nullopt);

// The process exists and is not a zombie.
bool isAlive(qint64 pid);

// The process's command line is exactly `program` followed by `arguments`.
// (A capable binary's /proc/<pid>/exe is not readable by its own user; its
// command line is, and ours names our own working folder.)
bool hasCommandLine(qint64 pid, const QString &program, const QStringList &arguments);

// When the process started, in clock ticks since boot (/proc/PID/stat); a
// process id taken again by another process has another start time. 0 when
// unknown.
quint64 startTime(qint64 pid);

// Where the process's program lives (/proc/PID/exe); not readable when
// the system does not let us look: a process that gained capabilities from
// its file is not dumpable, and its exe link is closed to its own user.
struct Executable {
    bool readable = false;
    QString path;
};
Executable executableOf(qint64 pid);

// Runs a short-lived command to its end (killed after `timeout`); its
// standard output is thrown away unless `keepOutput`. With an account, as
// spawnDetached runs it; a failure to enter the account ends the command
// with exit code 127 and a line on its standard error.
struct Completion {
    bool started = false;
    bool timedOut = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray standardError;
    QByteArray standardOutput; // kept only when asked for

    bool succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }
};
QCoro::Task<Completion> runToCompletion(QString program, QStringList arguments, QString workingDirectory,
                                        std::chrono::milliseconds timeout, bool keepOutput = false,
                                        std::optional<EngineAccount> account = std::nullopt);

void terminate(qint64 pid); // SIGTERM
void kill(qint64 pid);      // SIGKILL

} // namespace engine_process

} // namespace orlix::platform
