/*
 * Reads memory and context-switch counts of other processes from /proc, parses the usage line a
 * child sends, and summarises lists of figures. The /proc readers share one rule: what can't be
 * read comes back as empty text and ends up as zeros or empty lists, not as an error. Only Usage
 * carries a flag that tells a bad reading from a true zero.
 */
#include "proc_stats.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace orlix::bench {

namespace {

QByteArray readProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after "<key>:" in a /proc status text, or 0.
qint64 statusValue(const QByteArray &status, const QByteArray &key)
{
    // Matching from the line's start with the colon keeps "voluntary_ctxt_switches" from finding
    // the "nonvoluntary" line. "VmRSS:   51200 kB" gives 51200.
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

Spread spreadOf(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An even count takes the mean of the middle two: 1, 2, 3, 10 gives 2.5.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.first(), median, values.last()};
}

Resident residentOf(qint64 pid)
{
    const QByteArray status = readProc(QStringLiteral("/proc/%1/status").arg(pid));
    // The total also holds shared memory, so it can exceed the anonymous and file parts together.
    return {statusValue(status, "VmRSS"), statusValue(status, "RssAnon"), statusValue(status, "RssFile")};
}

QList<QPair<QString, qint64>> residentByMapping(qint64 pid)
{
    QHash<QString, qint64> byName;
    QString current;
    for (const QByteArray &line : readProc(QStringLiteral("/proc/%1/smaps").arg(pid)).split('\n')) {
        if (line.startsWith("Rss:")) {
            // A library is usually mapped in several pieces; adding under its name gives one sum
            // for the file.
            byName[current] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
            continue;
        }
        // A mapping's header: address perms offset device inode [path].
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Detail lines such as "VmFlags:" can also have five fields or more, but their first field
        // ends in a colon. Fields from the sixth on are joined again, since a path may contain
        // spaces.
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
            current = fields.size() > 5 ? QString::fromUtf8(fields.mid(5).join(' ')) : QStringLiteral("[anonymous]");
    }
    QList<QPair<QString, qint64>> sorted;
    for (auto entry = byName.cbegin(); entry != byName.cend(); ++entry)
        sorted.append({entry.key(), entry.value()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}

QHash<qint64, ThreadSwitches> threadsOf(qint64 pid)
{
    QHash<qint64, ThreadSwitches> threads;
    const QString folder = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray status = readProc(folder + u'/' + tid + QStringLiteral("/status"));
        // A thread can end between the listing and this read; it is left out.
        if (status.isEmpty())
            continue;
        QString name;
        for (const QByteArray &line : status.split('\n'))
            if (line.startsWith("Name:"))
                name = QString::fromUtf8(line.mid(5).trimmed());
        threads.insert(tid.toLongLong(), {name, statusValue(status, "voluntary_ctxt_switches"),
                                          statusValue(status, "nonvoluntary_ctxt_switches")});
    }
    return threads;
}

Usage usageFrom(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split(' ');
    // Expects the four numbers without the leading word: "1500000 40 2 60" is valid, an empty line
    // is not.
    if (fields.size() != 4)
        return {};
    return {fields[0].toLongLong(), fields[1].toLongLong(), fields[2].toLongLong(), fields[3].toLongLong(), true};
}

QString loadAverage()
{
    return QString::fromLatin1(readProc(QStringLiteral("/proc/loadavg")).split(' ').mid(0, 3).join(' '));
}

} // namespace orlix::bench
