/*
 * Starts the measured programs and the development backend as child processes and reads what they
 * print, without needing an event loop. Output collects in pending_; waitFor cuts it into lines
 * and moves them to seen_, where said can find them again. The first failure sticks: once failure_
 * is set, later calls to waitFor return empty at once.
 */
#include "bench_child.h"

#include "child_side.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace orlix::bench {

namespace {

// The platform the children draw on: the caller's, else offscreen.
QString platformName()
{
    // Unset and set but empty both come back as an empty string, and both mean offscreen.
    const QString given = qEnvironmentVariable("QT_QPA_PLATFORM");
    return given.isEmpty() ? QStringLiteral("offscreen") : given;
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Closing the channel gives the child end of file on its stdin. With the wait after kill, this
    // takes about six seconds at most.
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

BenchChild::BenchChild(const QString &program, const QStringList &arguments, const QJsonObject &preferences)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platformName());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // The file must be complete before the program starts; leaving this block closes and flushes
    // it. The two folder names are the organization and application names runAppHost sets. A
    // failed write does not stop the start, but waitFor then reports it.
    if (!preferences.isEmpty()) {
        const QString folder = home_.filePath(QStringLiteral("config/OrlixVPN/OrlixVPN"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/preferences.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(preferences).toJson()) <= 0)
            failure_ = QStringLiteral("cannot write the preferences of the run");
    }
    process_.setProcessEnvironment(env);
    // Its log stays out of the figures; a failure shows its end.
    process_.setStandardErrorFile(home_.filePath(QStringLiteral("stderr.log")));
    // Taken before start(), so the cost of creating the process counts in the figures.
    startedAt_ = monotonicNs();
    process_.start(program, arguments);
}

BenchChild::~BenchChild()
{
    if (process_.state() != QProcess::NotRunning)
        send("quit");
    end(process_);
}

QByteArray BenchChild::waitFor(const QByteArray &prefix, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (failure_.isEmpty()) {
        qsizetype end = 0;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QByteArray line = pending_.left(end);
            pending_.remove(0, end + 1);
            seen_ += line + '\n';
            // Checked before the prefix, so an error line ends the wait whatever the caller asked
            // for.
            if (line.startsWith("error")) {
                failure_ = QString::fromUtf8(line);
                return {};
            }
            // A bare line such as "home" gives "-", since an empty result means failure. With
            // prefix "frame", "frame 120" gives "120", while "frames 120" is passed over.
            if (line == prefix)
                return "-";
            if (line.startsWith(prefix + ' '))
                return line.mid(prefix.size() + 1);
        }
        // Reached only when no whole line is left in pending_, so the last lines of a program that
        // has ended are still read before it counts as a failure.
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            // One arg() call with all four strings fills the places in a single pass, so a "%1" in
            // the child's output stays as it is.
            failure_ = QStringLiteral("no \"%1\" from %2 (%3); it said:\n%4")
                           .arg(QString::fromUtf8(prefix), process_.program(),
                                process_.state() == QProcess::NotRunning ? QStringLiteral("it ended")
                                                                         : QStringLiteral("time ran out"),
                                QString::fromUtf8(seen_));
            QFile log(home_.filePath(QStringLiteral("stderr.log")));
            if (log.open(QIODevice::ReadOnly))
                failure_ += QStringLiteral("and logged:\n") + QString::fromUtf8(log.readAll().right(3000));
            return {};
        }
        // Waits at most a second at a time, so the deadline and process state are looked at again:
        // 2500 ms left waits up to 1000, 0 left waits 1.
        process_.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
        pending_ += process_.readAllStandardOutput();
    }
    return {};
}

QByteArray BenchChild::said(const QByteArray &prefix) const
{
    // Gives the first match, and only for lines with something after the prefix; a bare "home" is
    // not found.
    for (const QByteArray &line : seen_.split('\n'))
        if (line.startsWith(prefix + ' '))
            return line.mid(prefix.size() + 1);
    return {};
}

void BenchChild::send(const QByteArray &command)
{
    process_.write(command + '\n');
    // Pushes the buffered command out now, as no event loop may be running to do it.
    process_.waitForBytesWritten(1000);
}

DevBackend::DevBackend(const QString &program, const QString &email, const QString &password)
{
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--user"), email,
                             QStringLiteral("--password"), password});
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    while (!out.contains('\n') && !deadline.hasExpired() &&
           process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        out += process_.readAllStandardOutput();
    // The whole first line must have this form; otherwise the capture, and so address(), is empty.
    static const QRegularExpression listening(QStringLiteral(R"(\Alistening on (http://127\.0\.0\.1:\d+)\n)"));
    address_ = listening.match(QString::fromLatin1(out)).captured(1);
}

DevBackend::~DevBackend()
{
    process_.kill();
    process_.waitForFinished(3000);
}

} // namespace orlix::bench
