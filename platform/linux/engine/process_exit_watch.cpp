/*
 * Reports the end of one process at a time. `watch` arms a pidfd notifier or, when no pidfd can be
 * opened, a one-second poll, and also queues a first look. All of these lead to `check`, which
 * tests whether the pid is alive and, once it is not, disarms the watch and emits `exited`.
 */
#include "platform/linux/engine/process_exit_watch.h"

#include "platform/linux/engine/engine_process.h"

#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

namespace orlix::platform {

namespace {

constexpr std::chrono::milliseconds kFallbackPoll{1000};

int openPidfd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

} // namespace

ProcessExitWatch::ProcessExitWatch(QObject *parent) : QObject(parent)
{
    poll_.setInterval(kFallbackPoll);
    connect(&poll_, &QTimer::timeout, this, &ProcessExitWatch::check);
}

ProcessExitWatch::~ProcessExitWatch()
{
    stop();
}

void ProcessExitWatch::watch(qint64 pid)
{
    stop();
    pid_ = pid;
    pidfd_ = openPidfd(pid);
    if (pidfd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &ProcessExitWatch::check);
    } else {
        poll_.start();
    }
    // A process that ended before the watch began is reported too.
    QMetaObject::invokeMethod(this, &ProcessExitWatch::check, Qt::QueuedConnection);
}

void ProcessExitWatch::stop()
{
    poll_.stop();
    // The notifier goes before its descriptor is closed, so it never listens on a closed number.
    notifier_.reset();
    if (pidfd_ >= 0)
        ::close(pidfd_);
    pidfd_ = -1;
    pid_ = 0;
}

void ProcessExitWatch::check()
{
    if (pid_ == 0 || engine_process::isAlive(pid_))
        return;
    // `stop` clears `pid_`, so the pid is copied first; emitting last lets a slot start a new
    // `watch` that nothing here undoes.
    const qint64 pid = pid_;
    stop();
    Q_EMIT exited(pid);
}

} // namespace orlix::platform
