#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSocketNotifier>

#include <functional>

class QQuickWindow;

namespace orlix::bench {

// CLOCK_MONOTONIC in nanoseconds: one clock for every process on the machine,
// so a child's frame time and its parent's start time can be subtracted.
qint64 monotonicNs();

// One line to the parent, at once.
void say(const QByteArray &line);

// Counts the frames the window swaps from now on.
void countFrames(QQuickWindow &window);

// "usage <cpu-us> <voluntary> <involuntary> <frames>": CPU time and context
// switches of the whole process, every thread counted, ended ones too, and
// the frames counted so far.
QByteArray usageLine();

// Calls `seen` once, on the GUI thread, with the time at which the first
// frame whose scene `wanted` approved (asked while the scene is synchronised,
// with the GUI thread waiting) was swapped to the screen.
void onFirstFrame(QQuickWindow &window, std::function<bool()> wanted, std::function<void(qint64)> seen);

// The scene graph's graphics API ("software", "opengl", ...).
QByteArray graphicsName(QQuickWindow &window);

// Commands from the parent, one a line on stdin; the notifier wakes the
// process only when a line arrives.
class StdinCommands : public QObject {
public:
    StdinCommands();
    void on(const QByteArray &command, std::function<void()> action) { actions_.insert(command, std::move(action)); }

private:
    void readLines();

    QSocketNotifier notifier_;
    QByteArray pending_;
    QHash<QByteArray, std::function<void()>> actions_;
};

} // namespace orlix::bench
