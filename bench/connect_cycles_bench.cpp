// Connect and disconnect through the VPN store a thousand times, as the home
// screen's button does, with the whole application signed in over the
// devbackend (a child process on a loopback port) and the simulated engine,
// and the home screen drawn offscreen. The resident size and the live QObjects
// after the warm-up are the baseline the end is compared with: the goal is no
// growth beyond noise.
//
//   orlix-bench-connect-cycles [cycles=1000] [warm-up=100]
//
// Live QObjects are counted through Qt's object hooks (every QObject made and
// destroyed in the process, parentless ones too). Before each reading the
// posted deletions run and the allocator returns its free pages
// (malloc_trim), so the resident size is what is in use.

#include "bench/support/figures.h"
#include "bench/support/live_objects.h"
#include "support/run_sync.h"
#include "ui/screens/main_shell_over_backend.h"

#include "app/home/home_screen_state.h"
#include "app/stores/vpn_store.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdio>
#include <malloc.h>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

struct Reading {
    long residentKb = 0;
    // What the allocator has handed out and not had back, in kB.
    long heapKb = 0;
    qint64 objects = 0;
};

class ConnectCyclesBench : public MainShellOverBackend {
protected:
    void SetUp() override
    {
        MainShellOverBackend::SetUp();
        if (HasFatalFailure())
            return;
        home = qobject_cast<HomeScreenState *>(shellStore(QStringLiteral("homeScreenState")));
        vpn = qobject_cast<VpnStore *>(shellStore(QStringLiteral("vpnStore")));
        ASSERT_TRUE(home && vpn);
        // A prompt engine: the cycles measure the client, not the waits.
        platform::SimulatedEngineScenario prompt;
        prompt.startDelay = 5ms;
        prompt.stopDelay = 5ms;
        engine->setScenario(prompt);
        showScreens({QStringLiteral("HomeScreen")});
        ASSERT_TRUE(waitFor([this] { return !home->isLoading() && home->hasServer() && home->addressVisible(); }));
    }

    VPNStatus status() const { return vpn->stateVpn().value(); }

    // The gesture the home screen's button sends, to its end: a tap while
    // the previous one is still busy would be ignored.
    void cycle()
    {
        runSync(vpn->actionConnectVpn(), 20s);
        ASSERT_TRUE(waitFor([this] {
            return status() == VPNStatus::connected && home->showsOutbound() && !home->showsOwnAddress();
        })) << vpnStatusName(status()).toStdString();
        runSync(vpn->actionConnectVpn(), 20s);
        ASSERT_TRUE(waitFor([this] {
            return status() == VPNStatus::disconnected && !vpn->isDisconnecting() && home->showsOwnAddress();
        })) << vpnStatusName(status()).toStdString();
    }

    Reading read()
    {
        view->settle();
        malloc_trim(0);
        return Reading{bench::residentKilobytes(), long(mallinfo2().uordblks / 1024), bench::LiveObjects::count()};
    }

    HomeScreenState *home = nullptr;
    VpnStore *vpn = nullptr;
};

void printReading(const char *when, const Reading &now, const Reading *baseline)
{
    if (!baseline) {
        std::printf("%s: %ld kB resident, %ld kB heap in use, %lld live QObjects\n", when, now.residentKb, now.heapKb,
                    static_cast<long long>(now.objects));
        return;
    }
    std::printf("%s: %ld kB resident (%+ld), %ld kB heap in use (%+ld), %lld live QObjects (%+lld)\n", when,
                now.residentKb, now.residentKb - baseline->residentKb, now.heapKb, now.heapKb - baseline->heapKb,
                static_cast<long long>(now.objects), static_cast<long long>(now.objects - baseline->objects));
}

TEST_F(ConnectCyclesBench, ResidentSizeAndLiveObjectsStayFlat)
{
    const int cycles = bench::argumentOr(0, 1000);
    const int warmUp = std::min(bench::argumentOr(1, 100), cycles);
    std::printf("live QObjects counted through Qt's object hooks (made minus destroyed, all threads)\n");
    printReading("signed in, home shown", read(), nullptr);
    Reading baseline;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= cycles; ++i) {
        cycle();
        if (HasFatalFailure()) {
            std::printf("cycle %d did not finish\n", i);
            return;
        }
        const QByteArray when = QByteArray("after ") + QByteArray::number(i) + " cycles";
        if (i == warmUp) {
            baseline = read();
            bench::LiveObjects::remember();
            printReading(when + " (the baseline)", baseline, nullptr);
            clock.restart();
        } else if (i > warmUp && (i % 100 == 0 || i == cycles)) {
            printReading(when, read(), &baseline);
        }
    }
    const Reading end = read();
    const int measured = cycles - warmUp;
    const auto perCycle = [measured](long grown) { return measured ? double(grown) / measured : 0.0; };
    std::printf("%d cycles after the baseline, %.1f ms a cycle: resident %+ld kB (%.2f kB a cycle, ratio %.3f), heap "
                "in use %+ld kB (%.2f kB a cycle), live QObjects %+lld (ratio %.3f); goal: no growth beyond noise\n",
                measured, perCycle(clock.elapsed()), end.residentKb - baseline.residentKb,
                perCycle(end.residentKb - baseline.residentKb), double(end.residentKb) / double(baseline.residentKb),
                end.heapKb - baseline.heapKb, perCycle(end.heapKb - baseline.heapKb),
                static_cast<long long>(end.objects - baseline.objects),
                double(end.objects) / double(std::max<qint64>(baseline.objects, 1)));
    const QMap<QString, int> survivors = bench::LiveObjects::remembered();
    int total = 0;
    for (int count : survivors)
        total += count;
    std::printf("QObjects made after the baseline and still alive: %d\n", total);
    for (auto it = survivors.begin(); it != survivors.end(); ++it)
        std::printf("  %5d %s\n", it.value(), qPrintable(it.key()));
}

} // namespace
} // namespace orlix::test
