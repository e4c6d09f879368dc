/*
 * Starts, identifies and ends processes by process id, keeping no state between calls.
 * spawnDetached starts a long-running engine, through QProcess or, with an account, through a
 * double fork of its own; runToCompletion runs a short command as a coroutine under a deadline.
 * Both enter an account in the child, between fork and exec. The queries look at the process
 * through /proc at the moment of the call, so a caller that stores an id should compare the start
 * time too before relying on it.
 */
#include "platform/linux/engine/engine_process.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orlix::platform::engine_process {

namespace {

// All an account's process gets from the environment: no variable of the
// service (nor of whoever started it) reaches the engine.
QStringList accountEnvironment(const QString &workingDirectory)
{
    return {QStringLiteral("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), QStringLiteral("HOME=") + workingDirectory};
}

// The C strings of a command line or an environment, made before the fork.
class CStrings {
public:
    // The pointers are taken once storage_ is complete and point into it, so this object must live
    // until the exec. execve finds the end of the list by the closing null.
    explicit CStrings(const QStringList &texts)
    {
        for (const QString &text : texts)
            storage_.push_back(QFile::encodeName(text));
        for (QByteArray &text : storage_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char *const *data() { return pointers_.data(); }

private:
    std::vector<QByteArray> storage_;
    std::vector<char *> pointers_;
};

// Joins short reads and retries after a signal. False also covers an end of file before `size`
// bytes, which spawnAsAccount relies on to recognise an exec.
bool readWhole(int fd, void *buffer, std::size_t size)
{
    auto *bytes = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

void writeWhole(int fd, const void *buffer, std::size_t size)
{
    // The ids and errno values sent through the pipes are far below PIPE_BUF, so one write puts
    // each in whole.
    [[maybe_unused]] const ssize_t written = ::write(fd, buffer, size);
}

void closeAll(std::initializer_list<int> fds)
{
    for (int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

// The engine of the service: a grandchild in a session of its own (as
// QProcess::startDetached makes it), which no process of ours waits for. The
// middle child tells its id through one pipe; the engine's process tells a
// failure before its exec through another, which closes unwritten at the exec.
std::optional<qint64> spawnAsAccount(const QString &program, const QStringList &arguments, const QString &stderrFile,
                                     const QString &workingDirectory, const EngineAccount &account)
{
    // Whatever allocates memory is done before the fork: another thread may hold the heap's lock
    // at that moment, and in the child nobody would ever release it.
    CStrings argv(QStringList{program} + arguments);
    CStrings envp(accountEnvironment(workingDirectory));
    const QByteArray path = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(workingDirectory);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without O_CREAT the log must exist already, and O_NOFOLLOW makes the open fail when the
    // path's last part is a symbolic link.
    const int errors = ::open(QFile::encodeName(stderrFile).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    int pidPipe[2] = {-1, -1};
    int failurePipe[2] = {-1, -1};
    // What was not opened is still -1, which closeAll skips, so one cleanup serves a failure at
    // any of these steps.
    if (input < 0 || output < 0 || errors < 0 || ::pipe2(pidPipe, O_CLOEXEC) != 0 ||
        ::pipe2(failurePipe, O_CLOEXEC) != 0) {
        closeAll({input, output, errors, pidPipe[0], pidPipe[1], failurePipe[0], failurePipe[1]});
        return std::nullopt;
    }
    const uid_t uid = account.uid;
    const gid_t gid = account.gid;
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        // The second fork lets the middle child exit at once; the engine is then adopted by init
        // or a subreaper, which collects it when it ends.
        const pid_t engine = ::fork();
        if (engine == 0) {
            int failure = 0;
            // Copies made by dup2 do not carry close-on-exec, so they stay open in the engine
            // while the originals close. The folder is entered here, before enter() gives up the
            // service's rights.
            if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
                ::dup2(errors, STDERR_FILENO) < 0 || ::chdir(folder.constData()) != 0)
                failure = errno;
            if (failure == 0) {
                engine_account::closeExtraDescriptorsOnExec();
                failure = engine_account::enter(uid, gid);
            }
            if (failure == 0) {
                ::execve(path.constData(), argv.data(), envp.data());
                failure = errno;
            }
            // Reached only after a failed step, since a successful execve does not return.
            writeWhole(failurePipe[1], &failure, sizeof failure);
            ::_exit(127);
        }
        // A failed second fork sends -1, which the parent treats as no engine.
        const qint64 id = engine;
        writeWhole(pidPipe[1], &id, sizeof id);
        ::_exit(engine > 0 ? 0 : 1);
    }
    // The parent's own write ends must be closed before it reads: while one stayed open, a read on
    // that pipe would never see the end of file.
    closeAll({input, output, errors, pidPipe[1], failurePipe[1]});
    qint64 id = -1;
    int failure = 0;
    const bool told = middle > 0 && readWhole(pidPipe[0], &id, sizeof id);
    // Waits until the engine's process has sent an errno or its end of the pipe has closed. The
    // successful exec closes it unwritten, so readWhole answers false and `failed` stays false.
    const bool failed = told && id > 0 && readWhole(failurePipe[0], &failure, sizeof failure);
    closeAll({pidPipe[0], failurePipe[0]});
    if (middle > 0) {
        // Only the middle child is collected here, and it exits right after sending the id, so
        // this wait is short.
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (!told || id <= 0 || failed) {
        if (failed)
            qWarning("The engine could not be started as user %s: %s", qPrintable(account.name), strerror(failure));
        return std::nullopt;
    }
    return id;
}

} // namespace

std::optional<qint64> spawnDetached(const QString &program, const QStringList &arguments, const QString &stderrFile,
                                    const QString &workingDirectory, const std::optional<EngineAccount> &account)
{
    if (account)
        return spawnAsAccount(program, arguments, stderrFile, workingDirectory, *account);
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
    // Signal 0 delivers nothing and only checks the id. EPERM still proves that the process
    // exists, under another user.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // A zombie has exited; its parent has not yet collected it.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain one, so the last is searched
    // for: in `42 (a) b) Z 1` it is at index 8, and the state letter two further on, at 10.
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
    // Each argument ends with a zero byte; left in place, the last one would add an empty part and
    // the comparison would fail.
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
    // The list begins with field 3, so field 22 is at index 19.
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

Executable executableOf(qint64 pid)
{
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(link.constData(), target.data(), target.size());
    // readlink cuts a long target without an error, so a result that fills the whole buffer counts
    // as unreadable.
    if (size < 0 || size >= target.size())
        return {};
    target.truncate(size);
    return {true, QFile::decodeName(target)};
}

QCoro::Task<Completion> runToCompletion(QString program, QStringList arguments, QString workingDirectory,
                                        std::chrono::milliseconds timeout, bool keepOutput,
                                        std::optional<EngineAccount> account)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    if (account) {
        process.setEnvironment(accountEnvironment(workingDirectory));
        // Runs in the child between fork and exec, where only async-signal-safe calls are allowed;
        // hence the captured plain ids and the static text. The line has the form that
        // EngineLogFile::errorLineOf recognises.
        process.setChildProcessModifier([uid = account->uid, gid = account->gid] {
            engine_account::closeExtraDescriptorsOnExec();
            if (engine_account::enter(uid, gid) != 0) {
                static const char line[] = "FATAL[0000] the engine's system user could not be entered\n";
                writeWhole(STDERR_FILENO, line, sizeof line - 1);
                ::_exit(127);
            }
        });
    }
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
    // A failed start is the one error that no finished signal follows. After the others the wait
    // goes on, so that the exit status is still recorded.
    QObject::connect(&process, &QProcess::errorOccurred, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended->finish();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    // The kill does not end the wait itself: the finished signal that follows does, normally with
    // `crashed` set beside `timedOut`.
    QObject::connect(&deadline, &QTimer::timeout, &process, [outcome, &process] {
        outcome->timedOut = true;
        process.kill();
    });
    deadline.start(timeout);
    process.start();
    QFuture<void> done = ended->future();
    // A start that failed at once has already finished the future, and the coroutine then goes on
    // without waiting.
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
    // An id of 0 or below would make the system call signal a process group, or with -1 every
    // process it may reach.
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

void kill(qint64 pid)
{
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace orlix::platform::engine_process
