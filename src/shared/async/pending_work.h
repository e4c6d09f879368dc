#pragma once

#include "shared/async/spawn.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace orlix {

// Work a screen started and may wait for without awaiting it: `done` turns
// true once, when the work ends, however it ends, and the object goes away
// in a later turn of the event loop. A screen that keeps a gesture open until
// then (a pull band) reads `done` and connects to finished(); a caller that
// does not care leaves it be.
class PendingWork : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool done READ done NOTIFY finished FINAL)

public:
    using QObject::QObject;

    bool done() const { return done_; }
    void finish();

Q_SIGNALS:
    void finished();

private:
    bool done_ = false;
};

namespace detail {
template <typename T>
QCoro::Task<> runPending(QCoro::Task<T> task, QString what, QPointer<PendingWork> work)
{
    co_await runSpawned(std::move(task), std::move(what));
    if (work)
        work->finish();
}
} // namespace detail

// Starts `task` as spawn() does and answers what tells when it ended. The
// answer belongs to `owner` (so the script engine a screen hands it to never
// collects it early), and goes with it when the owner goes first.
template <typename T>
PendingWork *spawnPending(QObject *owner, QCoro::Task<T> task, QString what = QStringLiteral("task"))
{
    auto *work = new PendingWork(owner);
    detail::runPending(std::move(task), std::move(what), QPointer<PendingWork>(work));
    return work;
}

} // namespace orlix
