/*
 * The measured process's half of the benchmark: it reports to its parent in single lines on stdout
 * and obeys commands that arrive on stdin. Frame signals are handled directly in the thread that
 * emits them, which may be the render thread, so the state they share with the GUI thread is
 * atomic. Results go back to the GUI thread through its event queue before they are reported.
 */
#include "child_side.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace orlix::bench {

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Stdout to a pipe is fully buffered, so without the flush the parent would wait for a line
    // that is still in here.
    std::fflush(stdout);
}

namespace {

std::atomic<qint64> framesSwapped{0};

} // namespace

void countFrames(QQuickWindow &window)
{
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [] { ++framesSwapped; }, Qt::DirectConnection);
}

QByteArray usageLine()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // User and system time together: 1.2 s of user and 0.3 s of system time give 1500000.
    const qint64 cpuUs = (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000 + usage.ru_utime.tv_usec +
                         usage.ru_stime.tv_usec;
    return "usage " + QByteArray::number(cpuUs) + ' ' + QByteArray::number(qint64(usage.ru_nvcsw)) + ' ' +
           QByteArray::number(qint64(usage.ru_nivcsw)) + ' ' + QByteArray::number(framesSwapped.load());
}

void onFirstFrame(QQuickWindow &window, std::function<bool()> wanted, std::function<void(qint64)> seen)
{
    // The render thread (if any) synchronises and swaps; the check of the
    // scene runs while the GUI thread waits for the synchronisation.
    struct State {
        std::function<bool()> wanted;
        std::function<void(qint64)> seen;
        std::atomic<bool> armed{false};
        std::atomic<bool> done{false};
    };
    auto state = std::make_shared<State>();
    state->wanted = std::move(wanted);
    state->seen = std::move(seen);
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window,
        [state] {
            if (!state->done && state->wanted())
                state->armed = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [state] {
            // A swap counts only after an approved synchronisation, and the exchange lets just one
            // swap through, however many follow.
            if (!state->armed || state->done.exchange(true))
                return;
            // The time is taken here, before queueing, so a busy GUI thread can delay the report
            // but not change the figure.
            const qint64 at = monotonicNs();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state, at] { state->seen(at); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

QByteArray graphicsName(QQuickWindow &window)
{
    const QSGRendererInterface *renderer = window.rendererInterface();
    switch (renderer ? renderer->graphicsApi() : QSGRendererInterface::Unknown) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    case QSGRendererInterface::Vulkan:
        return "vulkan";
    case QSGRendererInterface::Null:
        return "null";
    default:
        return "other";
    }
}

StdinCommands::StdinCommands() : notifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { readLines(); });
}

void StdinCommands::readLines()
{
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        // The parent is gone: nobody is left to measure.
        notifier_.setEnabled(false);
        std::_Exit(0);
    }
    // A read can end in the middle of a line: "hide\nusa" runs hide and keeps "usa" until the rest
    // arrives.
    pending_.append(buffer, qsizetype(got));
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray command = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (const auto action = actions_.constFind(command); action != actions_.cend())
            (*action)();
        else
            say("unknown command " + command);
    }
}

} // namespace orlix::bench
