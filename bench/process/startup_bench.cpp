/*
 * Times the application from launch to its first splash frame and sets that against an empty Qt
 * Quick window. Each pair starts both one after the other; measure waits for what the child
 * reports and turns its timestamps into milliseconds since that child's start. The results gather
 * in one list per figure, and the spreads are printed after the last pair. A failed run ends the
 * benchmark early, while a missed goal is only printed and still returns 0.
 */
#include "benches.h"

#include "proc_stats.h"

#include <cstdio>
#include <iterator>
#include <optional>

namespace orlix::bench {

namespace {

// The most the application's median may be, as a multiple of the empty window's median.
constexpr double kGoal = 1.5;

// The host's steps, in their order, and what each line below calls them.
const char *const kPhases[][2] = {
    {"main", "exec and dynamic loading until main()"}, {"application", "QApplication made"},
    {"plugins", "window and Linux plugins made"},      {"library", "libOrlixApp.so loaded"},
    {"entry", "its entry returned (start-up begun)"},
};
constexpr int kPhaseCount = int(std::size(kPhases));

struct Run {
    double frameMs = 0;
    double windowFrameMs = 0;
    // The splash page in the page stack, with the views loaded (the
    // application only).
    double pageFrameMs = 0;
    // Indexed like kPhases; each value counts from the start of the program, not from the step
    // before, and 0 stands for a step the child did not report.
    double phaseMs[kPhaseCount] = {};
    QByteArray graphics;
};

// Milliseconds from just before the start to the frame the child reports.
std::optional<Run> measure(BenchChild &child, bool isApplication, QString &failure)
{
    const QByteArray frame = child.waitFor("frame", 60000);
    const QByteArray graphics = child.waitFor("graphics", 5000);
    if (frame.isEmpty() || graphics.isEmpty()) {
        failure = child.failure();
        return std::nullopt;
    }
    // Timestamps are nanoseconds on the same clock as startedAt, so a report 250,000,000 after the
    // start gives 250.0 ms.
    const auto since = [&child](const QByteArray &at) { return double(at.toLongLong() - child.startedAt()) / 1e6; };
    const QByteArray windowFrame = child.said("window-frame");
    // The empty window has no page stack, so waiting for this report there would only run into the
    // time limit.
    const QByteArray pageFrame = isApplication ? child.waitFor("page-frame", 60000) : QByteArray();
    if (isApplication && pageFrame.isEmpty()) {
        failure = child.failure();
        return std::nullopt;
    }
    Run run{since(frame),
            windowFrame.isEmpty() ? 0.0 : since(windowFrame),
            pageFrame.isEmpty() ? 0.0 : since(pageFrame),
            {},
            graphics};
    // Reads what the child has already said without waiting, so this must come after the waits
    // above.
    for (int i = 0; i < kPhaseCount; ++i) {
        const QByteArray at = child.said(QByteArray("phase ") + kPhases[i][0]);
        run.phaseMs[i] = at.isEmpty() ? 0.0 : since(at);
    }
    return run;
}

} // namespace

int startupBench(const BenchSetup &setup, int pairs)
{
    printConditions("start-up: from the start of the program to the first frame of the splash");
    QList<double> application;
    QList<double> blankWindow;
    QList<double> livePage;
    QList<double> empty;
    QList<double> emptyMain;
    QList<double> ratios;
    QList<double> phases[kPhaseCount];
    QByteArray graphics;
    for (int pair = 0; pair < pairs; ++pair) {
        // The order alternates, so a trend in the machine's load hits both.
        std::optional<Run> runs[2];
        for (int i = 0; i < 2; ++i) {
            // Pair 0 runs the application first, pair 1 the empty window first. Slot 0 of runs
            // holds the application either way, so the code below need not know the order.
            const bool isApplication = (pair + i) % 2 == 0;
            auto child = isApplication ? setup.startApplication() : setup.startEmptyWindow(false);
            QString failure;
            runs[isApplication ? 0 : 1] = measure(*child, isApplication, failure);
            // Both slots are dereferenced below, so a failed run must leave before that.
            if (!failure.isEmpty())
                return fail(failure);
        }
        application << runs[0]->frameMs;
        blankWindow << runs[0]->windowFrameMs;
        livePage << runs[0]->pageFrameMs;
        empty << runs[1]->frameMs;
        emptyMain << runs[1]->phaseMs[0];
        // Taken within a pair, whose two runs are close in time, so slow drift in the machine's
        // load largely cancels out.
        ratios << runs[0]->frameMs / runs[1]->frameMs;
        for (int i = 0; i < kPhaseCount; ++i)
            phases[i] << runs[0]->phaseMs[i];
        graphics = runs[0]->graphics;
        std::printf("  pair %2d: application %7.1f ms (splash page %7.1f ms), empty window %7.1f ms\n", pair + 1,
                    runs[0]->frameMs, runs[0]->pageFrameMs, runs[1]->frameMs);
        std::fflush(stdout);
    }
    const Spread app = spreadOf(application);
    const Spread blank = spreadOf(blankWindow);
    const Spread live = spreadOf(livePage);
    const Spread base = spreadOf(empty);
    const Spread ratio = spreadOf(ratios);
    // The goal is judged on this figure, not on the median of the per-pair ratios: medians of 420
    // ms and 300 ms give 1.40, which meets it.
    const double ofMedians = app.median / base.median;
    std::printf("  %d interleaved pairs, fresh home each, simulated engine, scene graph %s\n", pairs,
                graphics.constData());
    std::printf("  application (the runner's steps in process, libOrlixApp.so loaded):\n"
                "      splash frame   median %7.1f ms (min %.1f, max %.1f)\n"
                "      window's first frame median %.1f ms\n"
                "      splash page in the page stack (views loaded) median %.1f ms (min %.1f, max %.1f)\n",
                app.median, app.min, app.max, blank.median, live.median, live.min, live.max);
    std::printf("      its steps, median time since the start:");
    for (int i = 0; i < kPhaseCount; ++i)
        std::printf("%s %.1f ms %s", i % 2 ? "," : "\n       ", spreadOf(phases[i]).median, kPhases[i][1]);
    std::printf("\n");
    std::printf("  empty Qt Quick window 890x625: median %7.1f ms (min %.1f, max %.1f), main() at %.1f ms\n",
                base.median, base.min, base.max, spreadOf(emptyMain).median);
    std::printf("  ratio of medians %.2f (per pair min %.2f, median %.2f, max %.2f); goal at most %.2f: %s\n",
                ofMedians, ratio.min, ratio.median, ratio.max, kGoal, ofMedians <= kGoal ? "met" : "NOT met");
    printConditions("  after");
    return 0;
}

} // namespace orlix::bench
