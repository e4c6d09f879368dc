/*
 * Compares the resident memory of the signed-in application with that of an empty window. Each
 * pair starts the two one after the other, waits until each is ready and settled, and reads its
 * size from /proc. The verdict rests on the difference between the two medians.
 */
#include "benches.h"

#include "proc_stats.h"

#include <QThread>

#include <algorithm>
#include <cstdio>

namespace orlix::bench {

namespace {

constexpr double kGoalMb = 40;
// What loads after the screen first shows (flags, the list) has landed by then.
constexpr int kSettleMs = 3000;

double mb(qint64 kib)
{
    // KiB divided by 1024, so the printed MB are units of 1024 KiB: 51200 becomes 50.0.
    return double(kib) / 1024;
}

} // namespace

int memoryBench(const BenchSetup &setup, int pairs)
{
    printConditions("memory: resident size signed in on /home, against an empty window shown");
    QList<double> application;
    QList<double> applicationAnonymous;
    QList<double> empty;
    QList<QPair<QString, qint64>> largest;
    for (int pair = 0; pair < pairs; ++pair) {
        Resident resident[2];
        for (int i = 0; i < 2; ++i) {
            // The order alternates, so that neither program always runs first: pair 0 starts with
            // the application, pair 1 with the empty window.
            const bool isApplication = (pair + i) % 2 == 0;
            auto child = isApplication ? setup.startSession() : setup.startEmptyWindow(true);
            if (child->waitFor(isApplication ? "home" : "ready", 90000).isEmpty())
                return fail(child->failure());
            QThread::msleep(kSettleMs);
            // Slot 0 is the application's and slot 1 the empty window's, whichever ran first.
            resident[isApplication ? 0 : 1] = residentOf(child->pid());
            // Overwritten in each pair, so the list printed at the end belongs to the last one.
            if (isApplication)
                largest = residentByMapping(child->pid());
        }
        application << mb(resident[0].total);
        applicationAnonymous << mb(resident[0].anonymous);
        empty << mb(resident[1].total);
        std::printf(
            "  pair %d: application %.1f MB (anonymous %.1f, files %.1f), empty window %.1f MB (anonymous %.1f, "
            "files %.1f)\n",
            pair + 1, mb(resident[0].total), mb(resident[0].anonymous), mb(resident[0].file), mb(resident[1].total),
            mb(resident[1].anonymous), mb(resident[1].file));
        std::fflush(stdout);
    }
    const Spread app = spreadOf(application);
    const Spread base = spreadOf(empty);
    // Medians of 150 MB and 112 MB give 38 MB above, which meets the goal; exactly 40 would too.
    const double above = app.median - base.median;
    std::printf("  %d interleaved pairs, %d s after the home screen loaded (the empty window: after its first frame)\n",
                pairs, kSettleMs / 1000);
    std::printf("  application (in process, libOrlixApp.so loaded; signed in against the development backend):\n"
                "      median %.1f MB (min %.1f, max %.1f), of it anonymous %.1f MB\n",
                app.median, app.min, app.max, spreadOf(applicationAnonymous).median);
    std::printf("      largest (last run):");
    // Up to eight entries, two on a line: an even index starts a new line, an odd one follows a
    // comma. Paths are cut to the file name, and names without a slash, such as "[heap]", stay
    // whole.
    for (qsizetype i = 0; i < std::min<qsizetype>(8, largest.size()); ++i)
        std::printf("%s %s %.1f MB", i % 2 ? "," : "\n       ", qPrintable(largest[i].first.section(u'/', -1)),
                    mb(largest[i].second));
    std::printf("\n");
    std::printf("  empty Qt Quick window 890x625: median %.1f MB (min %.1f, max %.1f)\n", base.median, base.min,
                base.max);
    std::printf("  above the empty window %.1f MB (ratio %.2f); goal at most %.0f MB above: %s\n", above,
                app.median / base.median, kGoalMb, above <= kGoalMb ? "met" : "NOT met");
    return 0;
}

} // namespace orlix::bench
