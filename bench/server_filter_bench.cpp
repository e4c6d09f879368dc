// Filtering the server list per keystroke with 5,000 servers: the whole
// application signed in over the devbackend (its catalogue grown to 5,000
// servers) and the server list screen drawn offscreen. Each step types one
// more character of a country's name, or deletes one, through the list's own
// state (the search field's action), then lets the window draw its frame.
//
//   orlix-bench-server-filter [passes=5]
//
// Per keystroke it prints the median, 95th percentile and largest of: the
// state's work (filter, rows, the list model's update and what its bindings
// set off, the list view's new delegates included), the same as CPU time of
// its thread (which a busy machine cannot inflate), the frame's work (polish,
// scene graph and render, from the window's update request to its frame
// swap) and the sum of state and frame, against one frame of 16 ms. The wait
// between a keystroke and the window's update request is idle time and is
// not counted. One pass first warms the caches and is not counted.

#include "bench/support/figures.h"
#include "ui/screens/main_shell_over_backend.h"

#include "app/home/server_list_state.h"
#include "app/stores/vpn_store.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

constexpr int kServers = 5000;
// Beside the crowd in France the catalogue holds four servers.
constexpr int kOtherServers = 4;
constexpr double kFrameMs = 16.0;

// Marks the moment the window starts a frame (its update request arrives).
class FrameStart final : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && !started)
            started = clock.nsecsElapsed();
        return false;
    }
    QElapsedTimer clock;
    std::optional<qint64> started;
};

class ServerFilterBench : public MainShellOverBackend {
protected:
    ServerFilterBench()
    {
        backendArguments = {QStringLiteral("--french-servers"), QString::number(kServers - kOtherServers)};
    }
    void SetUp() override
    {
        MainShellOverBackend::SetUp();
        if (HasFatalFailure())
            return;
        servers = qobject_cast<ServerListState *>(shellStore(QStringLiteral("serverListState")));
        vpn = qobject_cast<VpnStore *>(shellStore(QStringLiteral("vpnStore")));
        ASSERT_TRUE(servers && vpn);
        showScreens({QStringLiteral("ListServersScreen")});
        // Every server and the three section titles.
        ASSERT_TRUE(waitFor(
            [this] {
                return servers->area() == ServerListState::Area::List && servers->lines()->rowCount() >= kServers + 3;
            },
            120s))
            << servers->lines()->rowCount();
        // The list asks for every server's speed test when it loads; typing
        // is measured once the answers are in.
        ASSERT_TRUE(waitFor([this] { return vpn->speedTests().value().size() >= kServers; }, 300s))
            << vpn->speedTests().value().size();
        view->settle();
    }

    struct Step {
        QString text;
        int rows = 0;
        double stateMs = 0;
        // The GUI thread's own time in the state's work: what a busy machine
        // adds by running others in between is not in it.
        double stateCpuMs = 0;
        double frameMs = 0;
    };

    // One keystroke: the search text becomes `text`; then the frame it asks for.
    Step keystroke(const QString &text)
    {
        FrameStart frame;
        view->window().installEventFilter(&frame);
        bool swapped = false;
        qint64 swappedAt = 0;
        const auto connection = QObject::connect(&view->window(), &QQuickWindow::frameSwapped, [&] {
            if (!swapped) {
                swapped = true;
                swappedAt = frame.clock.nsecsElapsed();
            }
        });
        const double cpuBefore = bench::threadCpuMs();
        frame.clock.start();
        servers->editSearch(text);
        const qint64 stateDone = frame.clock.nsecsElapsed();
        const double cpuAfter = bench::threadCpuMs();
        const bool drawn = waitFor([&] { return swapped; }, 5s);
        QObject::disconnect(connection);
        view->window().removeEventFilter(&frame);
        EXPECT_TRUE(drawn && frame.started) << "no frame after typing " << text.toStdString();
        Step step;
        step.text = text;
        step.rows = servers->lines()->rowCount();
        step.stateMs = double(stateDone) / 1e6;
        step.stateCpuMs = cpuAfter - cpuBefore;
        if (drawn && frame.started)
            step.frameMs = double(swappedAt - std::max(*frame.started, stateDone)) / 1e6;
        return step;
    }

    // Types each query one character at a time and deletes it again.
    std::vector<Step> pass(const QStringList &queries)
    {
        std::vector<Step> steps;
        for (const QString &query : queries) {
            for (qsizetype n = 1; n <= query.size(); ++n)
                steps.push_back(keystroke(query.left(n)));
            for (qsizetype n = query.size() - 1; n >= 0; --n)
                steps.push_back(keystroke(query.left(n)));
        }
        return steps;
    }

    ServerListState *servers = nullptr;
    VpnStore *vpn = nullptr;
};

void printFigures(const char *what, const std::vector<double> &values)
{
    const double median = bench::percentile(values, 0.5);
    const double p95 = bench::percentile(values, 0.95);
    const double most = bench::percentile(values, 1.0);
    std::printf("%-26s median %6.2f ms, p95 %6.2f ms, max %6.2f ms; p95/frame %.2f, max/frame %.2f\n", what, median,
                p95, most, p95 / kFrameMs, most / kFrameMs);
}

TEST_F(ServerFilterBench, EachKeystrokeFitsInAFrame)
{
    const int passes = bench::argumentOr(0, 5);
    const QSGRendererInterface *renderer = view->window().rendererInterface();
    std::printf(
        "%d list rows; scene graph: %s; goal: each keystroke within one %.0f ms frame\n", servers->lines()->rowCount(),
        renderer && renderer->graphicsApi() == QSGRendererInterface::Software ? "software" : "hardware", kFrameMs);
    // "ne" narrows the list from all servers to one; "fr" keeps the crowd.
    const QStringList queries{QStringLiteral("netherlands"), QStringLiteral("france"), QStringLiteral("japan")};
    pass(queries);
    std::vector<double> state, stateCpu, frame, total;
    std::vector<Step> all;
    for (int p = 0; p < passes; ++p) {
        for (const Step &step : pass(queries)) {
            state.push_back(step.stateMs);
            stateCpu.push_back(step.stateCpuMs);
            frame.push_back(step.frameMs);
            total.push_back(step.stateMs + step.frameMs);
            all.push_back(step);
        }
    }
    std::printf("%zu keystrokes over %d passes of \"%s\", typed and deleted:\n", total.size(), passes,
                qPrintable(queries.join(QStringLiteral("\", \""))));
    printFigures("state (filter and model):", state);
    printFigures("state, its thread's CPU:", stateCpu);
    printFigures("frame (view and render):", frame);
    printFigures("keystroke (both):", total);
    std::sort(all.begin(), all.end(),
              [](const Step &a, const Step &b) { return a.stateMs + a.frameMs > b.stateMs + b.frameMs; });
    std::printf("the slowest keystrokes:\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(all.size(), 5); ++i)
        std::printf("  \"%s\" (%d rows): state %.2f ms (CPU %.2f ms), frame %.2f ms\n", qPrintable(all[i].text),
                    all[i].rows, all[i].stateMs, all[i].stateCpuMs, all[i].frameMs);
}

} // namespace
} // namespace orlix::test
