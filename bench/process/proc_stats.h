#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace orlix::bench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};
Spread spreadOf(QList<double> values);

// Resident memory of a process from /proc, in KiB.
struct Resident {
    qint64 total = 0;
    qint64 anonymous = 0;
    qint64 file = 0;
};
Resident residentOf(qint64 pid);

// The resident KiB of each mapped file (or "[heap]", "[anonymous]", ...),
// largest first.
QList<QPair<QString, qint64>> residentByMapping(qint64 pid);

// A thread's context switches so far, from /proc.
struct ThreadSwitches {
    QString name;
    qint64 voluntary = 0;
    qint64 involuntary = 0;
};
QHash<qint64, ThreadSwitches> threadsOf(qint64 pid);

// What a child's "usage" line says: CPU time (µs) and context switches of
// the whole process, and the frames its window swapped.
struct Usage {
    qint64 cpuUs = 0;
    qint64 voluntary = 0;
    qint64 involuntary = 0;
    qint64 frames = 0;
    bool valid = false;
};
Usage usageFrom(const QByteArray &line);

// "1.23 0.98 0.80" from /proc/loadavg.
QString loadAverage();

} // namespace orlix::bench
