/*
 * Checks afterFirstFrame(), which puts start-up work off until the window has shown a frame, yet
 * still runs it for a window that is never shown. The tests use real QQuickWindows and turn the
 * event loop through waitFor(), since the work is not run inside the call itself.
 */
#include "app/main/after_first_frame.h"
#include "app/splash/still_splash.h"
#include "ui/kit_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>

namespace orlix::app {
namespace {

// Frames the window put on the screen with the still splash in its scene.
class FramesWithStillSplash {
public:
    // With a threaded render loop these signals come from the render thread. Direct connections
    // run the handlers there, in step with the frame, and the atomics let the test thread read the
    // counts.
    explicit FramesWithStillSplash(QQuickWindow &window)
    {
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [this, &window] {
                // The GUI thread is blocked during synchronising, so the item tree can be read
                // here. The answer is kept for the swap of the same frame.
                const auto *still = window.contentItem()->findChild<QQuickItem *>(QStringLiteral("stillSplash"));
                syncedWithSplash_ = still && still->isVisible();
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this] {
                ++swapped_;
                if (syncedWithSplash_)
                    ++withSplash_;
            },
            Qt::DirectConnection);
    }
    int swapped() const { return swapped_; }
    int withSplash() const { return withSplash_; }

private:
    std::atomic<bool> syncedWithSplash_{false};
    std::atomic<int> swapped_{0};
    std::atomic<int> withSplash_{0};
};

// Turns the event loop until the condition holds or the time is up, then checks it once more. With
// a condition that is never true it's a plain pause that still handles events.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// What the library's entry does: the still splash first, the start-up work
// once it is on the screen.
TEST(AfterFirstFrame, TheStillSplashIsOnTheScreenBeforeTheWorkRuns)
{
    test::WarningRecorder warnings;
    QQuickWindow window;
    window.resize(890, 625);
    FramesWithStillSplash frames(window);
    new StillSplash(window.contentItem());
    // -1 means the work hasn't run; afterwards it holds how many splash frames had been shown by
    // then.
    int framesWhenRun = -1;
    afterFirstFrame(window, [&] { framesWhenRun = frames.withSplash(); });
    window.show();
    EXPECT_EQ(framesWhenRun, -1) << "ran before the event loop";
    ASSERT_TRUE(waitFor([&] { return framesWhenRun >= 0; }));
    EXPECT_GE(framesWhenRun, 1);
    EXPECT_EQ(warnings.warnings(), QStringList());
}

TEST(AfterFirstFrame, RunsOnceAndNotAgainOnLaterFrames)
{
    QQuickWindow window;
    window.resize(200, 100);
    int runs = 0;
    afterFirstFrame(
        window, [&] { ++runs; }, 50);
    window.show();
    ASSERT_TRUE(waitFor([&] { return runs > 0; }));
    // Three more frames are asked for, with some 90 ms of events in all, so a second run would
    // have time to happen.
    for (int i = 0; i < 3; ++i) {
        window.update();
        waitFor([] { return false; }, 30);
    }
    EXPECT_EQ(runs, 1);
}

// A window nobody shows draws nothing: the work must not wait for a frame.
TEST(AfterFirstFrame, AWindowThatIsNotShownDoesNotHoldTheWorkBack)
{
    QQuickWindow window;
    bool ran = false;
    afterFirstFrame(
        window, [&] { ran = true; }, 60000);
    EXPECT_FALSE(ran);
    // Waits at most 1000 ms, far less than the 60000 passed above, so sitting that value out can't
    // be what makes the work run.
    EXPECT_TRUE(waitFor([&] { return ran; }, 1000));
}

TEST(AfterFirstFrame, AWindowGoneBeforeTheEventLoopRunsNothing)
{
    auto *window = new QQuickWindow;
    bool ran = false;
    afterFirstFrame(*window, [&] { ran = true; });
    // Deleted before events are handled, while the work is still pending; the work must go with
    // the window.
    delete window;
    waitFor([] { return false; }, 50);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace orlix::app
