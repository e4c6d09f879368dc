#include "platform/linux/engine/engine_process.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace orlix::platform::engine_process {

std::optional<qint64> spawnDetached(const QString &program, const QStringList &arguments, const QString &stderrFile,
                                    const QString &workingDirectory)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(stderrFile, QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0)
        return std::nullopt;
    return pid;
}

bool isAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // A zombie has exited; its parent has not yet collected it.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) != 'Z';
}

bool hasCommandLine(qint64 pid, const QString &program, const QStringList &arguments)
{
    if (pid <= 0)
        return false;
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    if (text.endsWith('\0'))
        text.chop(1);
    QStringList parts;
    for (const QByteArray &part : text.split('\0'))
        parts << QString::fromLocal8Bit(part);
    return parts == QStringList{program} + arguments;
}

quint64 startTime(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After the name: state is field 3, the start time field 22.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

Executable executableOf(qint64 pid)
{
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(link.constData(), target.data(), target.size());
    if (size < 0 || size >= target.size())
        return {};
    target.truncate(size);
    return {true, QFile::decodeName(target)};
}

QCoro::Task<Completion> runToCompletion(QString program, QStringList arguments, QString workingDirectory,
                                        std::chrono::milliseconds timeout, bool keepOutput)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    auto outcome = std::make_shared<Completion>();
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    QObject::connect(&process, &QProcess::finished, [outcome, ended](int exitCode, QProcess::ExitStatus status) {
        outcome->started = true;
        outcome->exitCode = exitCode;
        outcome->crashed = status == QProcess::CrashExit;
        ended->finish();
    });
    QObject::connect(&process, &QProcess::errorOccurred, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended->finish();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &process, [outcome, &process] {
        outcome->timedOut = true;
        process.kill();
    });
    deadline.start(timeout);
    process.start();
    QFuture<void> done = ended->future();
    co_await done;
    deadline.stop();
    outcome->standardError = process.readAllStandardError();
    if (keepOutput)
        outcome->standardOutput = process.readAllStandardOutput();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    co_return *outcome;
}

void terminate(qint64 pid)
{
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

void kill(qint64 pid)
{
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace orlix::platform::engine_process
