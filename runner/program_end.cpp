/*
 * Bounds the time the process takes to end, and can end it from any thread without the event loop.
 * The shared EndState holds the engine's stop handle and the deadline under one mutex. endWithin
 * sets the deadline for a detached watchdog thread, which calls endNow once it has passed; finish
 * sets it too and then stops the engine on the calling thread. onMessage goes straight to endNow
 * when Qt reports a lost display. endNow itself never returns: it stops the engine and leaves by
 * _exit.
 */
#include "runner/program_end.h"

#include "platform/linux/engine/engine_stop_now.h"

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace orlix::runner {

namespace {

using Clock = std::chrono::steady_clock;

// What the end needs, never destroyed: an end may come while static objects
// are being destroyed, and from any thread.
struct EndState {
    std::atomic<bool> ending{false};
    std::mutex mutex;
    std::shared_ptr<platform::EngineStopNow> engineStop;
    std::condition_variable deadlineChanged;
    // Empty until the first endWithin; after that it only ever moves earlier, and deadlineStatus
    // changes together with it.
    std::optional<Clock::time_point> deadline;
    int deadlineStatus = 0;
    bool watchdogRunning = false;
    QtMessageHandler previousHandler = nullptr;
    bool installed = false;
};

EndState &state()
{
    static EndState *const endState = new EndState;
    return *endState;
}

// Straight to the file descriptor: no lock of stdio's, no allocation.
void say(const char *text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        // write() may take only part of the text, so the loop continues from where it stopped. An
        // error drops the rest instead of retrying.
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= std::size_t(written);
    }
}

[[noreturn]] void watchdog()
{
    EndState &s = state();
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (!s.deadline) {
            s.deadlineChanged.wait(lock);
            continue;
        }
        // Copied because wait_until releases the mutex, and endWithin may replace the deadline
        // meanwhile. Any wake before the time is up goes round the loop and reads the current
        // value again.
        const Clock::time_point deadline = *s.deadline;
        if (s.deadlineChanged.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
            const int status = s.deadlineStatus;
            // endNow locks this same mutex to fetch the engine handle, so still holding it here
            // would deadlock.
            lock.unlock();
            ProgramEnd::endNow(status, "the program did not end in time");
        }
    }
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The earlier handler goes first so that the message is logged: endNow does not return.
    if (const QtMessageHandler previous = state().previousHandler)
        previous(type, context, message);
    if (type == QtWarningMsg && ProgramEnd::isDisplayLoss(message))
        ProgramEnd::endNow(1, "the connection to the display broke");
}

} // namespace

void ProgramEnd::install()
{
    EndState &s = state();
    // A second installation would get back a handler that leads to onMessage again, and each
    // message would then recurse without end.
    if (s.installed)
        return;
    s.installed = true;
    // Installed before the application library's own handler, which passes
    // every message on to this one, masked.
    s.previousHandler = qInstallMessageHandler(onMessage);
}

void ProgramEnd::setEngineStop(std::shared_ptr<platform::EngineStopNow> stop)
{
    EndState &s = state();
    const std::lock_guard lock(s.mutex);
    s.engineStop = std::move(stop);
}

void ProgramEnd::endWithin(std::chrono::milliseconds limit, int status)
{
    EndState &s = state();
    const Clock::time_point deadline = Clock::now() + limit;
    const std::lock_guard lock(s.mutex);
    // With a deadline 5000 ms away, a call with 2000 replaces both time and status, while a call
    // with 8000 changes neither.
    if (s.deadline && *s.deadline <= deadline)
        return;
    s.deadline = deadline;
    s.deadlineStatus = status;
    if (!s.watchdogRunning) {
        try {
            std::thread(watchdog).detach();
            // Set only after the thread has started, so that after a failure the next call that
            // brings the deadline nearer tries again.
            s.watchdogRunning = true;
        } catch (const std::system_error &) {
            say("orlixvpn: no watchdog for the end could be started\n");
        }
    }
    s.deadlineChanged.notify_all();
}

void ProgramEnd::finish(std::chrono::milliseconds limit, int status)
{
    // The engine's stop uses up time before the teardown begins, so its allowance is added: a
    // limit of 2000 ms gives a deadline 2600 ms away. A nearer deadline set earlier stays in
    // force.
    endWithin(limit + kEngineStopLimit, status);
    std::shared_ptr<platform::EngineStopNow> stop;
    {
        EndState &s = state();
        const std::lock_guard lock(s.mutex);
        // Copied out so that stopNow runs without the mutex. The watchdog needs the mutex to wake,
        // and could not end the process if a hanging stop held it.
        stop = s.engineStop;
    }
    if (stop && !stop->stopNow(kEngineStopLimit))
        say("orlixvpn: the engine had not stopped when the program ended; it ends by itself\n");
}

void ProgramEnd::endNow(int status, const char *reason)
{
    EndState &s = state();
    // Only the first caller sees false here. pause() returns whenever a signal handler has run,
    // hence the endless loop around it.
    if (s.ending.exchange(true)) {
        // Another thread is ending the process; this one waits for it.
        for (;;)
            ::pause();
    }
    say("orlixvpn: ");
    say(reason);
    say(": stopping the engine and ending\n");
    // Should the engine's stop itself hang, the end still comes.
    try {
        // Leaves after 600 + 300 = 900 ms, later than a stop that keeps to its limit. It starts
        // before the mutex is taken, so it also covers a wait there or in fflush.
        std::thread([status] {
            std::this_thread::sleep_for(kEngineStopLimit + std::chrono::milliseconds(300));
            ::_exit(status);
        }).detach();
    } catch (const std::system_error &) {
    }
    std::shared_ptr<platform::EngineStopNow> stop;
    {
        const std::lock_guard lock(s.mutex);
        stop = s.engineStop;
    }
    if (stop && !stop->stopNow(kEngineStopLimit))
        say("orlixvpn: the engine had not stopped when the program ended; it ends by itself\n");
    // _exit does not flush stdio's buffers, so pending standard output would otherwise be lost.
    std::fflush(stdout);
    ::_exit(status);
}

bool ProgramEnd::isDisplayLoss(QStringView message)
{
    // Qt's words, from its X11 (xcb and Xlib) and Wayland connections.
    static constexpr std::array<const char *, 3> kPrefixes{
        "The X11 connection broke",
        "The Wayland connection broke",
        "The Wayland connection experienced a fatal error",
    };
    for (const char *prefix : kPrefixes) {
        if (message.startsWith(QLatin1StringView(prefix)))
            return true;
    }
    return false;
}

} // namespace orlix::runner
