/*
 * Supplies the benchmarks' shared figures: memory and CPU time read from Linux, a percentile over
 * samples, and the command line's words as numbers.
 */
#include "figures.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace orlix::bench {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(values.size())));
    // Ranks count from 1: with 20 values, 0.95 gives rank 19, index 18. The clamp lifts the rank 0
    // of a zero fraction to the smallest value.
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

QStringList &arguments()
{
    static QStringList words;
    return words;
}

int argumentOr(int index, int otherwise)
{
    bool ok = false;
    const int value = index < arguments().size() ? arguments().at(index).toInt(&ok) : 0;
    // Zero, negative, unreadable and absent words all fall back.
    return ok && value >= 1 ? value : otherwise;
}

} // namespace orlix::bench
