/*
 * Compares what the application and an empty window cost while nobody uses them, first hidden and
 * disconnected, then shown and connected. Both children run at the same time, so the machine's
 * other load falls on both. Each phase takes the counters at the start and end of a quiet period
 * and turns the differences into rates a second. Only the hidden phase is held to the goal.
 */
#include "benches.h"

#include "proc_stats.h"

#include <QThread>

#include <algorithm>
#include <cstdio>

namespace orlix::bench {

namespace {

constexpr double kGoalCpuPercent = 0.1;
constexpr double kGoalWakeUps = 1.0;

// Rates over one period, made by figuresOf from two readings of counters that only grow.
struct Figures {
    double cpuPercent = 0;
    double wakeUps = 0; // a second, voluntary and involuntary
    double voluntary = 0;
    double involuntary = 0;
    double frames = 0;
};

Figures figuresOf(const Usage &from, const Usage &to, double seconds)
{
    const double voluntary = double(to.voluntary - from.voluntary) / seconds;
    const double involuntary = double(to.involuntary - from.involuntary) / seconds;
    // 100 % is one core kept busy, so several threads can pass it. 60000 µs of CPU time in 60 s is
    // 0.06 / 60 * 100 = 0.1 %.
    return {double(to.cpuUs - from.cpuUs) / 1e6 / seconds * 100, voluntary + involuntary, voluntary, involuntary,
            double(to.frames - from.frames) / seconds};
}

void printFigures(const char *who, const Figures &figures)
{
    std::printf("    %-14s CPU %.3f %%, wake-ups %.2f/s (voluntary %.2f, involuntary %.2f), frames %.2f/s\n", who,
                figures.cpuPercent, figures.wakeUps, figures.voluntary, figures.involuntary, figures.frames);
}

// The application's threads that were switched in the period, busiest first.
void printThreads(const QHash<qint64, ThreadSwitches> &before, const QHash<qint64, ThreadSwitches> &after)
{
    struct Woke {
        QString name;
        qint64 tid;
        qint64 switches;
    };
    QList<Woke> woke;
    for (auto thread = after.cbegin(); thread != after.cend(); ++thread) {
        // A thread started during the period has no earlier entry and gets zeros, so all its
        // switches count.
        const ThreadSwitches start = before.value(thread.key());
        const qint64 switches = thread->voluntary + thread->involuntary - start.voluntary - start.involuntary;
        if (switches > 0)
            woke.append({thread->name, thread.key(), switches});
    }
    std::sort(woke.begin(), woke.end(), [](const Woke &a, const Woke &b) { return a.switches > b.switches; });
    int ended = 0;
    // Threads that ended have no final count and can't be listed. Their number is printed because
    // the process totals still include them.
    for (auto thread = before.cbegin(); thread != before.cend(); ++thread)
        ended += after.contains(thread.key()) ? 0 : 1;
    std::printf("    application threads switched in:");
    if (woke.isEmpty())
        std::printf(" none");
    for (const Woke &thread : woke.mid(0, 8))
        std::printf(" %s(%lld) %lld;", thread.name.toLocal8Bit().constData(), thread.tid, thread.switches);
    std::printf("%s\n", ended ? QStringLiteral(" (%1 ended meanwhile)").arg(ended).toLatin1().constData() : "");
}

Usage usageOf(BenchChild &child)
{
    child.send("usage");
    // A wait that brought no answer leads to a Usage that isn't valid, which measurePhase checks
    // for.
    return usageFrom(child.waitFor("usage", 10000));
}

// Measures both for `seconds`; false when a child failed.
bool measurePhase(const char *title, BenchChild &application, BenchChild &empty, int seconds, int settle, bool goal)
{
    // Lets the work caused by the last command die down before the first reading.
    QThread::sleep(settle);
    // Both ends read the application first and the empty window second, so the two periods are
    // about equally long. The thread snapshots lie inside the application's two usage readings,
    // and no command is sent between them.
    const Usage appFrom = usageOf(application);
    const Usage emptyFrom = usageOf(empty);
    const auto threadsFrom = threadsOf(application.pid());
    QThread::sleep(seconds);
    const auto threadsTo = threadsOf(application.pid());
    const Usage appTo = usageOf(application);
    const Usage emptyTo = usageOf(empty);
    if (!appFrom.valid || !appTo.valid || !emptyFrom.valid || !emptyTo.valid)
        return false;
    const Figures app = figuresOf(appFrom, appTo, seconds);
    const Figures base = figuresOf(emptyFrom, emptyTo, seconds);
    std::printf("  %s, %d s (after %d s to settle):\n", title, seconds, settle);
    printFigures("application", app);
    printFigures("empty window", base);
    printThreads(threadsFrom, threadsTo);
    // A baseline of zero prints a ratio of 0.00 instead of dividing by it.
    std::printf("    ratio to the empty window: CPU %.2f, wake-ups %.2f\n",
                base.cpuPercent > 0 ? app.cpuPercent / base.cpuPercent : 0.0,
                base.wakeUps > 0 ? app.wakeUps / base.wakeUps : 0.0);
    // The two limits differ at the edge: exactly 0.1 % CPU misses the goal, while exactly one
    // wake-up a second meets it.
    if (goal)
        std::printf("    goal below %.1f %% CPU and at most %.0f wake-up a second: %s\n", kGoalCpuPercent, kGoalWakeUps,
                    app.cpuPercent < kGoalCpuPercent && app.wakeUps <= kGoalWakeUps ? "met" : "NOT met");
    std::fflush(stdout);
    return true;
}

} // namespace

int idleBench(const BenchSetup &setup, int seconds, int settle)
{
    printConditions("idle: CPU time and wake-ups of the application and of an empty window, side by side");
    std::printf("  (counts come from getrusage in each process, every thread included; asking for them costs\n"
                "  each process about one wake-up per period)\n");
    // Both are started before either is waited for, so they load side by side.
    auto application = setup.startSession();
    auto empty = setup.startEmptyWindow(true);
    if (application->waitFor("home", 90000).isEmpty())
        return fail(application->failure());
    if (empty->waitFor("ready", 30000).isEmpty())
        return fail(empty->failure());

    // Both windows are hidden before the phase begins, so neither is still drawing for the screen
    // while the other is measured.
    for (BenchChild *child : {application.get(), empty.get()}) {
        child->send("hide");
        if (child->waitFor("hidden", 10000).isEmpty())
            return fail(child->failure());
    }
    if (!measurePhase("window hidden, disconnected, signed in", *application, *empty, seconds, settle, true))
        return fail(application->failure() + empty->failure());

    for (BenchChild *child : {application.get(), empty.get()}) {
        child->send("show-connect");
        if (child->waitFor("connected", 60000).isEmpty())
            return fail(child->failure());
    }
    std::printf("  connected to %s through the simulated engine\n", application->said("connected").constData());
    std::fflush(stdout);
    if (!measurePhase("window shown, connected", *application, *empty, seconds, settle, false))
        return fail(application->failure() + empty->failure());
    printConditions("  after");
    return 0;
}

} // namespace orlix::bench
