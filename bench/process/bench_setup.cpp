/*
 * Builds the command line for each kind of measured child, passing the host's arguments by
 * position (run kind, API base, email, password), and prints the conditions of a run and its
 * errors.
 */
#include "benches.h"

#include "proc_stats.h"

#include <QJsonObject>

#include <cstdio>
#include <sys/resource.h>

namespace orlix::bench {

std::unique_ptr<BenchChild> BenchSetup::startApplication() const
{
    return std::make_unique<BenchChild>(
        self, QStringList{QStringLiteral("--host"), QStringLiteral("startup"), apiBase, email, password});
}

// The preference value is the string "false", not a JSON boolean.
std::unique_ptr<BenchChild> BenchSetup::startSession() const
{
    // Terms accepted, as after a first launch: start-up goes to the sign-in.
    return std::make_unique<BenchChild>(
        self, QStringList{QStringLiteral("--host"), QStringLiteral("session"), apiBase, email, password},
        QJsonObject{{QStringLiteral("privacy"), QStringLiteral("false")}});
}

std::unique_ptr<BenchChild> BenchSetup::startEmptyWindow(bool session) const
{
    return std::make_unique<BenchChild>(emptyWindow,
                                        QStringList{session ? QStringLiteral("session") : QStringLiteral("startup")});
}

void printConditions(const char *what)
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // An empty platform prints as offscreen, matching what BenchChild gives its children.
    std::printf("%s\n  platform %s, load average %s, niceness %d\n", what,
                platform.isEmpty() ? "offscreen" : platform.toLocal8Bit().constData(),
                loadAverage().toLatin1().constData(), ::getpriority(PRIO_PROCESS, 0));
    // Piped output is buffered, so without this the heading could appear long after the run began.
    std::fflush(stdout);
}

// Returns 1 so a caller can report and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "orlix-bench-process: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace orlix::bench
