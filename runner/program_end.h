#pragma once

#include <QStringView>

#include <chrono>
#include <memory>

namespace orlix::platform {
class EngineStopNow;
}

namespace orlix::runner {

// The program's end, whatever begins it: the tray's Quit, a termination
// signal, the session bus or the display going away, several at once. The quit
// road runs on the event loop and ends with main()'s return; this keeps the
// two promises the event loop cannot keep by itself:
// - once the end has begun it comes within a bound, even when the road or the
//   teardown after it waits on something that will never answer;
// - when the connection to the display breaks, the process ends at once, from
//   the thread that noticed it, after the engine was told to stop. Qt's own
//   end there (exit() from Xlib's I/O error handler, _exit() on Wayland) would
//   either run destructors that wait for a render thread stuck in the lost
//   connection, or leave the engine running.
// Such an end stops the engine through its host's handle and leaves by
// _exit(): no destructor runs, so none can block, and nothing another thread
// still logs with is destroyed under it.
class ProgramEnd {
public:
    // How long the engine's stop may take on such an end.
    static constexpr std::chrono::milliseconds kEngineStopLimit{600};

    // Before the application object: Qt's word that the display is gone is
    // watched for from then on. Once per process.
    static void install();

    // The engine to stop on an end without the event loop; none at first.
    static void setEngineStop(std::shared_ptr<platform::EngineStopNow> stop);

    // The end has begun: if the process still exists after `limit`, it ends
    // then with `status`. A later call can only bring the end nearer.
    static void endWithin(std::chrono::milliseconds limit, int status);

    // The event loop is done: an engine the quit road left running is stopped
    // now (within kEngineStopLimit), and the teardown that follows has
    // `limit` to finish.
    static void finish(std::chrono::milliseconds limit, int status);

    // Ends the process now: the engine is told to stop, then _exit(status).
    // From any thread; when several threads call it, the first one ends the
    // process and the others wait for that.
    [[noreturn]] static void endNow(int status, const char *reason);

    // Whether a message of Qt's says that the connection to the display broke.
    static bool isDisplayLoss(QStringView message);
};

} // namespace orlix::runner
