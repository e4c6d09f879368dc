/*
 * Runs sing-box as a separate process and turns named calls into futures and engine events. A call
 * enters through invoke and is handled by a coroutine; what that throws becomes the future's
 * exception. A start rewrites the configuration, spawns the process and polls the control API
 * until the engine counts as started; groups and traffic are then read from that API. The
 * coroutines share pid_, state_ and run_: run_ changes whenever an engine is taken on or
 * forgotten, so one that resumes late can tell that its engine is gone. initialize must come
 * before a call that checks or starts.
 */
#include "platform/linux/engine/process_engine_host.h"

#include "platform/api/engine_error.h"
#include "platform/api/platform_error.h"
#include "platform/linux/engine/clash_groups.h"
#include "platform/linux/engine/engine_process.h"
#include "platform/linux/engine/engine_state_file.h"
#include "platform/linux/engine/singbox_config_rewriter.h"
#include "platform/linux/engine/tun_permission.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <array>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#ifndef ORLIX_SINGBOX_PATH
#define ORLIX_SINGBOX_PATH ""
#endif

// Coroutines here never pass temporaries inside a co_await expression: g++ 12
// destroys such a temporary twice. Tasks are made first, then awaited.

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcEngineHost, "orlix.engine.process")

enum State { stopped = 0, starting = 1, started = 2, stopping = 3 };

// The longest unfinished line readTraffic keeps. Past it the buffer is dropped, so a stream
// without line breaks cannot fill the memory.
constexpr qsizetype kMaxTrafficLine = 64 * 1024;
// Counted from one connect call: the first spawn and three retries make at most four engines
// started, one after the other.
constexpr int kMaxPortRetries = 3;
// A Selector's URL test honours our time-out; a URLTest group ignores it.
constexpr std::chrono::milliseconds kSelectorUrlTestTimeout{5000};
// The time limits below assume that this many members are tested side by side, and count a group's
// time in rounds of this size.
constexpr int kEngineTestsAtOnce = 10;
// The adapter tests the groups this often: a test never runs into the next.
constexpr std::chrono::milliseconds kUrlTestCycle{45000};
const QString kDisableColor = QStringLiteral("--disable-color");

// A missing key and a value of another type both come back as an empty string; a number is not
// turned into text. Callers therefore test for emptiness only.
QString textArgument(const QVariantMap &arguments, const char *key)
{
    const QVariant value = arguments.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Binds port 0, so that the system picks a free port, and lets go of it when the probe is
// destroyed. Another process may take the port before the engine binds it, which retryOnTakenPort
// deals with. A result of 0 means that no port could be had.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Eight 32-bit words from the system's generator, 32 bytes, written as 64 hex digits: plain ASCII
// that needs no escaping in JSON or in a header.
QByteArray randomSecret()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words).toHex();
}

// Runs the rewriter over a configuration already on disk just for its outbound order; the
// rewritten text is dropped and the file stays as it is. A file that cannot be opened gives an
// empty list.
QStringList outboundTagsOf(const QString &configPath)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SingboxConfigRewriter::rewrite(file.readAll(), {}).outboundOrder;
}

// Prefers the message in the JSON body, cut to 300 characters, then the HTTP status, then the
// request's own failure when there is no status. A 503 with a body that is not JSON reads "HTTP
// 503".
QString messageOf(const ControlApiReply &reply)
{
    const QString message = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("message")).toString();
    if (!message.isEmpty())
        return message.left(300);
    return reply.status ? QStringLiteral("HTTP %1").arg(reply.status) : reply.failure;
}

// Changes when the binary is replaced or rewritten (a package upgrade, a new
// download over the old one): the version is then read again.
QString stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // The inode shows a new file renamed into place, the size and modification time a rewrite, and
    // the change time a rewrite whose modification time was set back afterwards.
    return QStringLiteral("%1:%2:%3.%4:%5.%6")
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec)
        .arg(info.st_ctim.tv_sec)
        .arg(info.st_ctim.tv_nsec);
}

// Compares with links resolved, so a link and its target are the same file. canonicalFilePath is
// empty for a path that does not exist, and two missing files must not pass as equal.
bool isSameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(b).canonicalFilePath();
    return !canonical.isEmpty() && QFileInfo(a).canonicalFilePath() == canonical;
}

} // namespace

// The timers are only set up here; spawn, adoptOrphan and disconnectEngine start them when there
// is a process to look after.
ProcessEngineHost::ProcessEngineHost(ProcessEngineHostOptions options, QObject *parent)
    : EngineEventHub(parent), options_(std::move(options))
{
    // The port chooser and the capability check may come from the caller; the real ones fill in
    // only what was left empty.
    if (!options_.choosePort)
        options_.choosePort = freeLoopbackPort;
    if (!options_.tunCapability)
        options_.tunCapability = engineCanCreateTunDevice;
    startProbe_.setInterval(options_.startProbeInterval);
    connect(&startProbe_, &QTimer::timeout, this, &ProcessEngineHost::onStartProbe);
    logCheck_.setInterval(options_.logCheckInterval);
    connect(&logCheck_, &QTimer::timeout, this, [this] { log().enforceCap(options_.logMaxBytes); });
    connect(&exitWatch_, &ProcessExitWatch::exited, this, &ProcessEngineHost::onEngineExited);
    killTimer_.setSingleShot(true);
    connect(&killTimer_, &QTimer::timeout, this, [this] {
        // The engine may have exited before the timer fires. The signal goes out only while a
        // process is known and its stop was asked for.
        if (pid_ != 0 && state_ == stopping) {
            qCWarning(lcEngineHost) << "The engine did not stop in time; killing it";
            engine_process::kill(pid_);
        }
    });
}

// Stops the engine within this call, since the timers and the exit watch end with the host. It
// asks the process to terminate, polls every 10 ms for up to stopGrace, then kills it and polls
// for up to 500 ms more, so the calling thread may block for that long.
ProcessEngineHost::~ProcessEngineHost()
{
    // Calls still waiting on the engine (an adoption probe, a URL test) end
    // now with the host, not never.
    closing_ = true;
    // The run number changes before the requests are aborted, so whatever resumes because of the
    // abort finds its engine already gone.
    ++run_;
    api_.abortAll();
    closeTraffic();
    // The exit brought about below is our own doing and is not to reach onEngineExited.
    exitWatch_.stop();
    if (pid_ == 0)
        return;
    const qint64 pid = pid_;
    engine_process::terminate(pid);
    QElapsedTimer clock;
    clock.start();
    while (engine_process::isAlive(pid) && clock.elapsed() < options_.stopGrace.count())
        QThread::msleep(10);
    if (engine_process::isAlive(pid)) {
        engine_process::kill(pid);
        const qint64 killedAt = clock.elapsed();
        while (engine_process::isAlive(pid) && clock.elapsed() < killedAt + 500)
            QThread::msleep(10);
    }
    // An engine that somehow survived stays on record for the next run.
    if (!engine_process::isAlive(pid)) {
        stopNow_->track(0, 0);
        QFile::remove(configPath());
        QFile::remove(stateFilePath());
    }
}

QString ProcessEngineHost::locateBinary()
{
    return locateBinary(QString::fromUtf8(ORLIX_SINGBOX_PATH));
}

QString ProcessEngineHost::locateBinary(const QString &configured)
{
    if (configured.isEmpty())
        return QStandardPaths::findExecutable(QStringLiteral("sing-box"));
    // The build named the binary: that one or none, never another from PATH.
    const QFileInfo info(configured);
    // A relative path is refused too: which binary it meant would depend on the host's current
    // folder.
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

// This path and the two after it are built from workingPath_ at each call, so they move along when
// prepare switches between the former and the new folder.
QString ProcessEngineHost::configPath() const
{
    return workingPath_ + QStringLiteral("/config.json");
}

QString ProcessEngineHost::stateFilePath() const
{
    return workingPath_ + QStringLiteral("/engine-state.json");
}

QString ProcessEngineHost::engineLogPath() const
{
    return workingPath_ + QStringLiteral("/engine.log");
}

// The engine's user may read its configuration but not change it, nor reach
// the service's own files (owner record, state record, log): those stay in the
// working folder, which that user may only pass through; what the engine
// writes itself (its cache, rule sets, geo databases) goes into this folder.
QString ProcessEngineHost::engineFolder() const
{
    return options_.engineUser.isEmpty() ? workingPath_ : workingPath_ + QStringLiteral("/engine");
}

// No value means that no separate user is configured. A configured user that cannot be found
// throws instead, so the two cases are never mixed up.
std::optional<EngineAccount> ProcessEngineHost::engineAccount() const
{
    if (options_.engineUser.isEmpty())
        return std::nullopt;
    auto account = engine_account::find(options_.engineUser);
    if (!account)
        throw PlatformError(QStringLiteral("ENGINE_USER_MISSING"),
                            QStringLiteral("the engine's system user %1 does not exist (reinstalling the package "
                                           "makes it); the engine is never run as root")
                                .arg(options_.engineUser));
    return account;
}

// The working folder: ours, the engine's group may pass through it (mode
// 0710) to its configuration and its own folder, which it owns (0700). Only
// we can rename entries of the working folder, so the engine folder found
// there is the one we made.
void ProcessEngineHost::prepareEngineFolder(const EngineAccount &account) const
{
    const QByteArray working = QFile::encodeName(workingPath_);
    const QByteArray folder = QFile::encodeName(engineFolder());
    struct stat info {};
    // Each step runs only if those before it succeeded. The folder may be there from an earlier
    // start, so EEXIST is fine; lstat and S_ISDIR then turn down a link or a file of that name
    // before the folder's owner and mode are touched. The folder is first taken back to our own
    // user, then set to 0700, and handed to the engine's account last.
    const bool made =
        ::lchown(working.constData(), ::geteuid(), account.gid) == 0 && ::chmod(working.constData(), 0710) == 0 &&
        (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST) && ::lstat(folder.constData(), &info) == 0 &&
        S_ISDIR(info.st_mode) && ::lchown(folder.constData(), ::geteuid(), ::getegid()) == 0 &&
        ::chmod(folder.constData(), 0700) == 0 && ::lchown(folder.constData(), account.uid, account.gid) == 0;
    if (!made)
        throw PlatformError(QStringLiteral("START_FAILED"),
                            QStringLiteral("the engine's folder could not be given to its user %1: %2")
                                .arg(account.name, QString::fromLocal8Bit(std::strerror(errno))));
}

QMetaObject::Connection ProcessEngineHost::listen(EngineStream stream, QObject *context,
                                                  std::function<void(const QVariant &)> listener)
{
    return connectStream(stream, context, std::move(listener));
}

// The coroutine runs inside this call up to its first real wait, so a quick method has its answer
// ready when the future is returned. The promise is shared because the coroutine may go on after
// this call has ended.
QFuture<QVariant> ProcessEngineHost::invoke(const QString &method, const QVariant &arguments)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    answer(promise, method, arguments);
    return future;
}

// The parameters are taken by value: the coroutine can outlive its caller, and references would
// then dangle.
QCoro::Task<> ProcessEngineHost::answer(std::shared_ptr<QPromise<QVariant>> promise, QString method, QVariant arguments)
{
    // co_await throws again here what handle threw, so a failure reaches the caller through the
    // future. finish follows on both paths.
    try {
        auto handling = handle(std::move(method), std::move(arguments));
        const QVariant result = co_await std::move(handling);
        promise->addResult(result);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

QCoro::Task<QVariant> ProcessEngineHost::handle(QString method, QVariant arguments)
{
    const QVariantMap map = arguments.toMap();
    if (method == QLatin1String("initialize")) {
        auto initializing = prepare(map);
        co_await std::move(initializing);
        co_return QVariant();
    }
    if (method == QLatin1String("getEngineVersion")) {
        requireInitialized();
        auto reading = readEngineVersion();
        co_await std::move(reading);
        // An unknown version is an answer here, an empty value, and not an error; only checking
        // and starting refuse it.
        if (!engineVersion_)
            co_return QVariant();
        co_return QVariantMap{{QStringLiteral("version"), engineVersion_->text},
                              {QStringLiteral("tags"), engineVersion_->tags}};
    }
    if (method == QLatin1String("getServiceState"))
        co_return QVariant(state_);
    if (method == QLatin1String("requestVPNPermission")) {
        // Nothing is granted from here: a development run's binary runs as
        // root or already has its capabilities; the product uses the service.
        requireBinary();
        co_return QVariant(options_.tunCapability(options_.binaryPath));
    }
    if (method == QLatin1String("checkConfig")) {
        auto checking = checkConfig(textArgument(map, "content"));
        co_await std::move(checking);
        co_return QVariant();
    }
    // The answer comes once the process is spawned and the state is starting. That the engine has
    // started, or failed to, is told later by events.
    if (method == QLatin1String("connect")) {
        requireInitialized();
        requireBinary();
        // Called just for its exception. readEngineVersion only logs a missing user and leaves no
        // version, and the start would then fail with a less helpful reason.
        engineAccount();
        auto reading = readEngineVersion();
        co_await std::move(reading);
        connectEngine(textArgument(map, "config"));
        co_return QVariant();
    }
    // Answers as soon as the stop was asked for; the stopped state follows by event when the
    // process has exited.
    if (method == QLatin1String("disconnect")) {
        disconnectEngine();
        co_return QVariant();
    }
    if (method == QLatin1String("closeAllConnections")) {
        auto closing = closeAllConnections();
        co_await std::move(closing);
        co_return QVariant();
    }
    if (method == QLatin1String("urlTest")) {
        auto testing = urlTest(textArgument(map, "groupTag"));
        co_await std::move(testing);
        co_return QVariant();
    }
    if (method == QLatin1String("selectOutbound")) {
        auto selecting = selectOutbound(textArgument(map, "groupTag"), textArgument(map, "outboundTag"));
        co_await std::move(selecting);
        co_return QVariant();
    }
    throw PlatformError(QStringLiteral("UNIMPLEMENTED"), QStringLiteral("unknown method ") + method);
}

void ProcessEngineHost::requireInitialized() const
{
    // prepare sets the working folder once the folders are made, so an empty path means that no
    // initialize call got that far.
    if (workingPath_.isEmpty())
        throw PlatformError(QStringLiteral("NOT_INITIALIZED"), QStringLiteral("the engine host was not initialised"));
}

// A missing engine fails visibly, never by falling back to something else.
void ProcessEngineHost::requireBinary() const
{
    if (options_.binaryPath.isEmpty())
        throw engineError(EngineErrorCode::engineNotFound,
                          QStringLiteral("no sing-box binary was found (build setting ORLIX_SINGBOX_PATH, or "
                                         "sing-box in PATH)"));
}

// Read at initialisation and again whenever the binary changed since; a
// binary that cannot be run or names no version leaves none, and starts are
// then refused by requireSupportedEngine.
QCoro::Task<> ProcessEngineHost::readEngineVersion()
{
    if (options_.binaryPath.isEmpty())
        co_return;
    const QString stamp = stampOf(options_.binaryPath);
    // An unchanged stamp keeps the version read before. An empty stamp, from a file that cannot be
    // examined or a failed run, never matches, so the binary is run again.
    if (!stamp.isEmpty() && stamp == versionStamp_)
        co_return;
    // Without the engine's user there is no version to read; the start that
    // needs one says what is missing.
    std::optional<EngineAccount> account;
    try {
        account = engineAccount();
        if (account)
            prepareEngineFolder(*account);
    } catch (const PlatformError &error) {
        qCWarning(lcEngineHost).noquote() << error.toString();
        co_return;
    }
    // The host may be destroyed while the command runs. The QPointer then turns null, so the check
    // after the wait touches no dead object.
    QPointer<ProcessEngineHost> self(this);
    const QStringList arguments{QStringLiteral("version")};
    auto running = engine_process::runToCompletion(options_.binaryPath, arguments, workingPath_,
                                                   options_.versionTimeout, true, account);
    const engine_process::Completion completion = co_await std::move(running);
    if (ended(self))
        co_return;
    // The stamp taken before the run is stored, not a fresh one: a binary replaced while it ran
    // then differs at the next call and is read again. A failed run stores none, so it is tried
    // again too.
    versionStamp_ = completion.succeeded() ? stamp : QString();
    engineVersion_ = completion.succeeded() ? EngineVersion::parse(completion.standardOutput) : std::nullopt;
    // Kept even when no version was found, since requireSupportedEngine reports it as what the
    // binary said. Only the first 200 bytes are decoded, and at most 80 characters of the first
    // line stay.
    versionFirstLine_ =
        QString::fromUtf8(completion.standardOutput.left(200)).section(QLatin1Char('\n'), 0, 0).trimmed().left(80);
    if (!engineVersion_) {
        qCWarning(lcEngineHost) << "The engine named no version:" << options_.binaryPath << versionFirstLine_;
        co_return;
    }
    qCInfo(lcEngineHost).noquote() << "sing-box" << engineVersion_->text << "tags:" << engineVersion_->tags.join(u',');
}

// The engine is the user's own install: one too old to drive, or built
// without the control API, is refused with what was found and what is needed.
void ProcessEngineHost::requireSupportedEngine() const
{
    // Must come first: the checks below read the version without asking whether there is one.
    if (!engineVersion_)
        throw PlatformError(QStringLiteral("ENGINE_VERSION_UNKNOWN"),
                            QStringLiteral("`sing-box version` named no version"),
                            versionFirstLine_.isEmpty() ? QStringLiteral("?") : versionFirstLine_);
    // With equal majors the minors decide, so 1.9.7 is refused (9 is less than 10) and 1.10.0
    // passes; 2.0.0 passes on its major alone.
    if (!engineVersion_->isSupported())
        throw PlatformError(QStringLiteral("ENGINE_TOO_OLD"),
                            QStringLiteral("sing-box %1 is older than %2.%3, the oldest supported")
                                .arg(engineVersion_->text)
                                .arg(EngineVersion::kMinimumMajor)
                                .arg(EngineVersion::kMinimumMinor),
                            engineVersion_->text);
    if (!engineVersion_->hasClashApi())
        throw PlatformError(QStringLiteral("ENGINE_WITHOUT_CLASH_API"),
                            QStringLiteral("sing-box %1 was built without the build tag %2")
                                .arg(engineVersion_->text, QLatin1String(EngineVersion::kClashApiTag)),
                            engineVersion_->text);
}

// isOurs compares a running process with this very list. After a change here, engines started with
// the older list are no longer recognised unless isOurs accepts that form as well.
QStringList ProcessEngineHost::runArguments() const
{
    return {QStringLiteral("run"), kDisableColor,        QStringLiteral("-c"),
            configPath(),          QStringLiteral("-D"), engineFolder()};
}

QCoro::Task<> ProcessEngineHost::prepare(QVariantMap arguments)
{
    // A repeated initialize only refreshes the version. Its arguments are ignored, because a
    // running engine's files are found through the folder set the first time.
    if (!workingPath_.isEmpty()) {
        auto reading = readEngineVersion();
        co_await std::move(reading);
        co_return;
    }
    const QString base = textArgument(arguments, "basePath");
    const QString working = textArgument(arguments, "workingPath");
    if (!QDir::isAbsolutePath(base) || !QDir::isAbsolutePath(working))
        throw PlatformError(QStringLiteral("INITIALIZE_FAILED"), QStringLiteral("the engine folders must be absolute"));
    // Both folders are set to owner only even if they existed, as the configuration and the state
    // record hold secrets. With a separate engine user, prepareEngineFolder later lets its group
    // pass through the working folder.
    for (const QString &folder : {base, working}) {
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw PlatformError(QStringLiteral("INITIALIZE_FAILED"),
                                QStringLiteral("the engine folder could not be made: ") + folder);
    }
    // Assigned only after both folders were made: an initialize that fails before this leaves the
    // host uninitialised and can be repeated.
    basePath_ = base;
    workingPath_ = QDir::cleanPath(working);
    // An engine left running in the folder of an earlier version is adopted
    // there, this once; once stopped its files go and the next start uses
    // the new folder.
    const QString former = textArgument(arguments, "formerWorkingPath");
    // A state record in the new folder wins; the former folder is looked at only when the new one
    // has none.
    if (QDir::isAbsolutePath(former) && !QFile::exists(stateFilePath()) &&
        QFile::exists(QDir::cleanPath(former) + QStringLiteral("/engine-state.json"))) {
        qCInfo(lcEngineHost) << "Looking for the engine in the folder of an earlier version";
        workingPath_ = QDir::cleanPath(former);
    }
    QPointer<ProcessEngineHost> self(this);
    auto reading = readEngineVersion();
    co_await std::move(reading);
    if (ended(self))
        co_return;
    auto adopting = adoptOrphan();
    co_await std::move(adopting);
    // With nothing adopted the new folder takes over at once. An adopted engine keeps the former
    // path, because its configuration, record and log are found through workingPath_.
    if (!ended(self) && pid_ == 0)
        workingPath_ = QDir::cleanPath(working);
}

// After a crash of the application its engine may still run. Only a process
// that we can check is the one we started is taken as ours: the configured
// binary, the same process (its start time), our command line; and its
// control API must refuse strangers and answer the recorded secret.
QCoro::Task<> ProcessEngineHost::adoptOrphan()
{
    const auto record = EngineStateRecord::read(stateFilePath());
    // No record and a record that fails the checks end alike: the leftover files go and no process
    // is signalled, since the pid may belong to somebody else by now.
    if (!record || !isOurs(*record)) {
        if (record)
            qCInfo(lcEngineHost) << "Dropped the record of an engine that is not ours or no longer runs";
        QFile::remove(stateFilePath());
        QFile::remove(configPath()); // it holds credentials
        co_return;
    }

    QPointer<ProcessEngineHost> self(this);
    // Set before the first wait, so that a connect call arriving meanwhile fails as already
    // running and does not start a second engine.
    pid_ = record->pid;
    startTime_ = record->startTime;
    stopNow_->track(pid_, startTime_);
    ++run_;
    api_.setEndpoint(record->port, record->secret);
    // This host did not write that configuration, so the order in which groups are listed is read
    // back from the file.
    outboundOrder_ = outboundTagsOf(configPath());
    // Assigned without setState, so no event tells of it. Listeners hear of the engine when it is
    // started, stopping or stopped.
    state_ = starting;
    exitWatch_.watch(pid_);
    logCheck_.start();
    // Strangers first: the secret goes only to an API that refuses them.
    auto screening = apiRefusesStrangers();
    bool answers = co_await std::move(screening);
    // The engine may have exited while the request was out, which sets pid_ to 0, or another may
    // have been started since. Either way this adoption is over.
    if (ended(self) || pid_ != record->pid)
        co_return;
    if (answers) {
        auto probing = apiAnswers();
        answers = co_await std::move(probing);
        if (ended(self) || pid_ != record->pid)
            co_return;
    }
    if (!answers) {
        qCWarning(lcEngineHost) << "An engine left running by an earlier run does not answer; stopping it";
        disconnectEngine();
        co_return;
    }
    qCWarning(lcEngineHost) << "Adopted the engine left running by an earlier run, pid" << pid_;
    markStarted();
}

bool ProcessEngineHost::isOurs(const EngineStateRecord &record) const
{
    // An engine started by an earlier build of ours ran without --disable-color.
    QStringList earlier = runArguments();
    earlier.removeAll(kDisableColor);
    // The alive check and the start time show whether the pid still means the recorded process and
    // was not given to a new one. One of the two command lines must match in full.
    if (record.configPath != configPath() || record.program != options_.binaryPath ||
        !engine_process::isAlive(record.pid) || engine_process::startTime(record.pid) != record.startTime ||
        (!engine_process::hasCommandLine(record.pid, record.program, runArguments()) &&
         !engine_process::hasCommandLine(record.pid, record.program, earlier)))
        return false;
    // A binary that gained capabilities runs undumpable and hides its exe link
    // from its own user; then the start time and the command line must do.
    const engine_process::Executable executable = engine_process::executableOf(record.pid);
    return !executable.readable || isSameFile(executable.path, options_.binaryPath);
}

// Runs the engine's own check command on a rewritten copy and throws when it is refused. This
// works whether or not an engine is running.
QCoro::Task<> ProcessEngineHost::checkConfig(QString content)
{
    requireInitialized();
    requireBinary();
    // Asked before the version is read, so that a missing user is reported as such and not as an
    // unknown version.
    const std::optional<EngineAccount> account = engineAccount();
    QPointer<ProcessEngineHost> self(this);
    auto reading = readEngineVersion();
    co_await std::move(reading);
    if (ended(self))
        co_return;
    requireSupportedEngine();
    if (account)
        prepareEngineFolder(*account);
    // Each check in a folder of its own, made fresh and removed after: checks
    // of two callers never share a file, nor see the running engine's.
    QTemporaryDir folder(workingPath_ + QStringLiteral("/check-XXXXXX"));
    const QByteArray folderName = QFile::encodeName(folder.path());
    // The owner stays as it is (uid -1) and the engine's group is put on the folder. Mode 0710
    // lets that group open a file whose name it knows, but not list the folder or add to it.
    if (!folder.isValid() || (account && (::chown(folderName.constData(), uid_t(-1), account->gid) != 0 ||
                                          ::chmod(folderName.constData(), 0710) != 0)))
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"),
                            QStringLiteral("no folder could be made for the configuration's check"));
    // Checked as it would run: the rewritten configuration, on a throw-away port and secret.
    const auto rewritten = SingboxConfigRewriter::rewrite(
        content.toUtf8(), {folder.path(), 9, randomSecret(), !engineVersion_->apiOpensLast()});
    if (rewritten.refusal)
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"), *rewritten.refusal);
    const QString path = folder.filePath(QStringLiteral("config.json"));
    if (!(account ? writeGroupReadableFile(path, rewritten.config, account->gid)
                  : writeOwnerOnlyFile(path, rewritten.config)))
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"),
                            QStringLiteral("the configuration could not be written for its check"));
    const QStringList arguments{QStringLiteral("check"), kDisableColor, QStringLiteral("-c"), path};
    auto running = engine_process::runToCompletion(options_.binaryPath, arguments, folder.path(), options_.checkTimeout,
                                                   false, account);
    const engine_process::Completion completion = co_await std::move(running);
    // Removed here and not at the end of the scope, so the copy with its credentials is gone
    // before the outcome is judged. On an earlier throw the destructor removes it.
    folder.remove();
    // The order tells the causes apart: a binary that never ran, or was cut off, gave no verdict
    // on the configuration. Only after both tests is a failure the engine's own refusal.
    if (!completion.started)
        throw engineError(EngineErrorCode::engineNotRunnable, QStringLiteral("the sing-box binary could not be run"));
    if (completion.timedOut)
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"), QStringLiteral("the configuration check timed out"));
    if (!completion.succeeded()) {
        // The engine's own line names the feature it refused; the details carry it alone.
        const QString line = EngineLogFile::errorLineOf(completion.standardError);
        qCWarning(lcEngineHost).noquote() << "sing-box" << engineVersion_->text << "refused the configuration:" << line;
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"), QStringLiteral("invalid config: ") + line, line);
    }
}

void ProcessEngineHost::connectEngine(const QString &content)
{
    requireInitialized();
    requireBinary();
    // The pid decides, not the state: an engine that is still stopping keeps its pid until it
    // exits, and connecting is refused until then.
    if (pid_ != 0)
        throw PlatformError(QStringLiteral("ALREADY_RUNNING"), QStringLiteral("the engine is already running"));
    requireSupportedEngine();
    portRetries_ = 0;
    // A failing spawn throws, so the state stays as it was and no content is kept for a retry.
    // Both are set only once there is a process.
    spawn(content);
    startContent_ = content;
    setState(starting);
}

// Makes all that one run needs: port, secret, configuration, log, process and record. It does not
// check for an engine already running and does not set the state; both are the caller's part. If
// it throws, no process was started.
void ProcessEngineHost::spawn(const QString &content)
{
    const quint16 port = options_.choosePort();
    if (port == 0)
        throw PlatformError(QStringLiteral("START_FAILED"), QStringLiteral("no free local port for the control API"));
    const std::optional<EngineAccount> account = engineAccount();
    if (account)
        prepareEngineFolder(*account);
    const QByteArray secret = randomSecret();
    // For 1.10 the answering API does not prove a finished start, so the rewriter is told that the
    // start line is needed; probeStarted looks for it in the log.
    const bool needsStartLine = engineVersion_ && !engineVersion_->apiOpensLast();
    const auto rewritten =
        SingboxConfigRewriter::rewrite(content.toUtf8(), {engineFolder(), port, secret, needsStartLine});
    if (rewritten.refusal)
        throw PlatformError(QStringLiteral("CONFIG_REFUSED"), *rewritten.refusal);
    const bool written = account ? writeGroupReadableFile(configPath(), rewritten.config, account->gid)
                                 : writeOwnerOnlyFile(configPath(), rewritten.config);
    // Without both files there is no start, and the configuration is taken away again because it
    // holds credentials.
    if (!written || !log().create()) {
        QFile::remove(configPath());
        throw PlatformError(QStringLiteral("START_FAILED"),
                            QStringLiteral("the engine's files could not be written in its working folder"));
    }

    // The secret reaches the engine through the owner-only file, never argv,
    // which every local user can read.
    const auto pid =
        engine_process::spawnDetached(options_.binaryPath, runArguments(), engineLogPath(), engineFolder(), account);
    if (!pid) {
        QFile::remove(configPath());
        throw PlatformError(QStringLiteral("START_FAILED"), QStringLiteral("the engine could not be started"));
    }
    pid_ = *pid;
    // The pid and the start time together name the process, as the system may give the pid alone
    // to another one later.
    startTime_ = engine_process::startTime(pid_);
    stopNow_->track(pid_, startTime_);
    // From here on, answers meant for the run before no longer match and are dropped by the
    // coroutines that wait for them.
    ++run_;
    api_.setEndpoint(port, secret);
    outboundOrder_ = rewritten.outboundOrder;
    // Group sizes, traffic totals and the settle clock belong to one run. Kept over, the new
    // engine's traffic would be added to the old one's.
    groupShapes_.clear();
    uplinkTotal_ = 0;
    downlinkTotal_ = 0;
    answeredSince_.invalidate();
    // A failure here does not end the start: the record is only needed by a later run that looks
    // for an engine left behind.
    if (!EngineStateRecord{pid_, startTime_, port, secret, options_.binaryPath, configPath()}.write(stateFilePath()))
        qCWarning(lcEngineHost) << "The engine's state file could not be written; a crash would leave it unnoticed";
    exitWatch_.watch(pid_);
    logCheck_.start();
    startProbe_.start();
}

// Asks the engine to stop and returns. onEngineExited does the clearing up when the process is
// gone, and killTimer_ steps in after stopGrace. A second call while stopping changes nothing, so
// it does not prolong that time.
void ProcessEngineHost::disconnectEngine()
{
    if (pid_ == 0) {
        if (state_ != stopped)
            setState(stopped);
        return;
    }
    if (state_ == stopping)
        return;
    startContent_.clear();
    startProbe_.stop();
    closeTraffic();
    // Set before the signal is sent, because onEngineExited judges the exit by this state: at
    // starting it would count as a failed start and raise an alert.
    setState(stopping);
    engine_process::terminate(pid_);
    killTimer_.start(options_.stopGrace);
}

QCoro::Task<> ProcessEngineHost::closeAllConnections()
{
    if (state_ != started)
        co_return;
    auto sending = api_.send("DELETE", QStringLiteral("/connections"));
    const ControlApiReply reply = co_await std::move(sending);
    // A failure is only logged; the call counts as done either way.
    if (!reply.ok())
        qCWarning(lcEngineHost) << "Closing the engine's connections failed:" << messageOf(reply);
}

QCoro::Task<> ProcessEngineHost::urlTest(QString groupTag)
{
    // Ping ticks outlive the engine; a stopped engine answers them quietly.
    if (state_ != started)
        co_return;
    QPointer<ProcessEngineHost> self(this);
    // The shapes, a type and a member count for each group, come from the last publishGroups. A
    // group not seen there gets the time of a single round.
    const auto shape = groupShapes_.constFind(groupTag);
    const std::chrono::milliseconds timeout =
        shape == groupShapes_.cend() ? kSelectorUrlTestTimeout : selectorTestTimeout(shape->second);
    // The tag is encoded as one path segment, so "a/b" becomes "a%2Fb" and does not split the
    // path. The time-out in the query is the engine's; the request itself gets its limit from
    // urlTestLimit.
    const QString path = QStringLiteral("/group/") + QString::fromLatin1(QUrl::toPercentEncoding(groupTag)) +
                         QStringLiteral("/delay?url=&timeout=%1").arg(timeout.count());
    auto sending = api_.send("GET", path, {}, urlTestLimit(groupTag));
    const ControlApiReply reply = co_await std::move(sending);
    if (ended(self))
        co_return;
    // A 404 fails at once, with nothing published. Other error codes still publish the groups and
    // then count as done; a request without any HTTP answer (status 0) publishes first and fails
    // afterwards.
    if (reply.status == 404)
        throw PlatformError(QStringLiteral("URL_TEST_FAILED"), messageOf(reply));
    // The engine keeps the results it got even when the call itself failed.
    auto publishing = publishGroups();
    co_await std::move(publishing);
    if (reply.status == 0)
        throw PlatformError(QStringLiteral("URL_TEST_FAILED"), messageOf(reply));
}

// One time-out covers the whole group, so it grows by 5 s for each round of ten members. 25
// members make (25 + 9) / 10 = 3 rounds, 15 s; an empty group still gets one round; 100 members
// would take 50 s and are held to the 45 s of the cycle.
std::chrono::milliseconds ProcessEngineHost::selectorTestTimeout(qsizetype members)
{
    const qsizetype rounds = std::max<qsizetype>(1, (members + kEngineTestsAtOnce - 1) / kEngineTestsAtOnce);
    return std::min<std::chrono::milliseconds>(kSelectorUrlTestTimeout * rounds, kUrlTestCycle);
}

// How long our own request may take. For groups that honour the time-out it is that time plus a
// margin, so the engine gives up first and can still send its answer.
std::chrono::milliseconds ProcessEngineHost::urlTestLimit(const QString &groupTag) const
{
    const auto shape = groupShapes_.constFind(groupTag);
    if (shape == groupShapes_.cend())
        return kSelectorUrlTestTimeout + options_.urlTestMargin;
    if (shape->first != QLatin1String("urltest"))
        return selectorTestTimeout(shape->second) + options_.urlTestMargin;
    // A urltest group goes by the engine's own timing, so its rounds are counted with
    // urlTestMemberLimit and are not held to the cycle. 11 members make two rounds.
    const qsizetype rounds = std::max<qsizetype>(1, (shape->second + kEngineTestsAtOnce - 1) / kEngineTestsAtOnce);
    return options_.urlTestMemberLimit * rounds + options_.urlTestMargin;
}

QCoro::Task<> ProcessEngineHost::selectOutbound(QString groupTag, QString outboundTag)
{
    // Throws where urlTest would return quietly: the choice would otherwise be lost without the
    // caller knowing.
    if (state_ != started)
        throw PlatformError(QStringLiteral("ENGINE_NOT_RUNNING"), QStringLiteral("the engine is not running"));
    QPointer<ProcessEngineHost> self(this);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("name"), outboundTag}}).toJson(QJsonDocument::Compact);
    const QString path = QStringLiteral("/proxies/") + QString::fromLatin1(QUrl::toPercentEncoding(groupTag));
    auto sending = api_.send("PUT", path, body);
    const ControlApiReply reply = co_await std::move(sending);
    if (ended(self))
        co_return;
    if (!reply.ok())
        throw PlatformError(QStringLiteral("SELECT_OUTBOUND_FAILED"), messageOf(reply));
    // The choice is read back from the engine and not assumed, so listeners get the selection the
    // engine itself reports.
    auto publishing = publishGroups();
    co_await std::move(publishing);
}

QCoro::Task<bool> ProcessEngineHost::apiAnswers()
{
    auto sending = api_.send("GET", QStringLiteral("/version"), {}, options_.apiProbeTimeout);
    const ControlApiReply reply = co_await std::move(sending);
    // Nothing but 200 counts. A 401 would mean that the recorded secret is not this API's.
    co_return reply.status == 200;
}

QCoro::Task<bool> ProcessEngineHost::apiRefusesStrangers()
{
    auto sending = api_.sendWithoutSecret(QStringLiteral("/version"), options_.apiProbeTimeout);
    const ControlApiReply reply = co_await std::move(sending);
    // Only a 401 shows an API that asks for a secret. A 200 without one, or no answer at all,
    // means that this is not the API we configured.
    co_return reply.status == 401;
}

QCoro::Task<> ProcessEngineHost::publishGroups()
{
    QPointer<ProcessEngineHost> self(this);
    // Remembered before the request: an answer from an engine replaced meanwhile would otherwise
    // be sorted by the new engine's outbound order and published as its groups.
    const quint64 run = run_;
    auto sending = api_.send("GET", QStringLiteral("/proxies"));
    const ControlApiReply reply = co_await std::move(sending);
    if (ended(self) || run != run_)
        co_return;
    if (!reply.ok())
        throw PlatformError(QStringLiteral("GROUPS_FAILED"), messageOf(reply));
    const QVariantList groups = groupsFromClashProxies(QJsonDocument::fromJson(reply.body).object(), outboundOrder_);
    // Built anew each time, so a group that is gone leaves no old size behind for the time limits.
    groupShapes_.clear();
    for (const QVariant &group : groups) {
        const QVariantMap map = group.toMap();
        groupShapes_.insert(
            map.value(QStringLiteral("tag")).toString(),
            {map.value(QStringLiteral("type")).toString(), map.value(QStringLiteral("items")).toList().size()});
    }
    // Sent last, so a listener that asks for a URL test at once is already served with the new
    // sizes.
    Q_EMIT groupsEvent(groups);
}

void ProcessEngineHost::setState(int state)
{
    if (state_ == state)
        return;
    // Stored before the event goes out, so a listener that asks for the state gets the new one. A
    // state set twice raises one event.
    state_ = state;
    Q_EMIT stateEvent(state);
}

void ProcessEngineHost::onStartProbe()
{
    if (pid_ == 0 || state_ != starting) {
        startProbe_.stop();
        return;
    }
    // An answer may take longer than the timer's interval; ticks that find a probe still out are
    // skipped, so requests do not pile up.
    if (!probing_)
        probeStarted(run_);
}

// One question to the API for the run given. No answer is not a failure: the next tick asks again
// for as long as the state is starting.
QCoro::Task<> ProcessEngineHost::probeStarted(quint64 run)
{
    QPointer<ProcessEngineHost> self(this);
    probing_ = true;
    auto probing = apiAnswers();
    const bool answers = co_await std::move(probing);
    if (ended(self))
        co_return;
    probing_ = false;
    if (run != run_ || state_ != starting || !answers)
        co_return;
    // The settle time runs from the first answer, not from the spawn, and later probes leave the
    // clock alone. It decides only when the engine's version is unknown.
    if (!answeredSince_.isValid())
        answeredSince_.start();
    if (engineVersion_) {
        // 1.11 and later: the API opens last. 1.10: the start line, which the
        // rewrite makes sure is written; an exit before it is a failed start.
        if (engineVersion_->apiOpensLast() || log().saysStarted())
            markStarted();
        co_return;
    }
    // An exit during the settle time is a failed start, reported as such.
    if (log().saysStarted() || answeredSince_.elapsed() >= options_.startSettle.count())
        markStarted();
}

// Reached after a start and after an adoption alike. The state goes out first; groups and traffic
// follow as the engine answers.
void ProcessEngineHost::markStarted()
{
    startProbe_.stop();
    // A start that succeeded needs no retry, and the text with its credentials need not stay in
    // memory.
    startContent_.clear();
    setState(started);
    QPointer<ProcessEngineHost> self(this);
    // The host and the run are parameters, not captures: the lambda object dies at the end of this
    // statement, and captures would go with it while the coroutine still waits. Parameters are
    // copied into the coroutine itself.
    [](QPointer<ProcessEngineHost> self, quint64 run) -> QCoro::Task<> {
        try {
            auto publishing = self->publishGroups();
            co_await std::move(publishing);
        } catch (const PlatformError &error) {
            qCWarning(lcEngineHost) << "The engine's groups could not be read:" << error.toString();
        }
        // Traffic is opened even when the groups could not be read, but not for an engine that
        // stopped or was replaced during the wait.
        if (!ended(self) && run == self->run_ && self->state_ == started)
            self->openTraffic();
    }(self, run_);
}

void ProcessEngineHost::onEngineExited(qint64 pid)
{
    // A late notice about an engine already forgotten must not end the present one.
    if (pid != pid_)
        return;
    const int was = state_;
    // A start that ends in an exit is a fault the user must see; a tunnel that
    // drops while running is reported by the state alone.
    const QString reason = was == starting ? log().lastErrorLine() : QString();
    // After a retry the state is still starting, so listeners see one longer start and no stop in
    // between.
    if (was == starting && retryOnTakenPort(reason))
        return;
    forgetEngine(true);
    // The alert goes out before the state changes, so the reason is already known when stopped
    // arrives.
    if (was == starting) {
        Q_EMIT alertEvent(reason.isEmpty() ? QStringLiteral("the engine stopped while starting") : reason);
    } else if (was == started) {
        qCWarning(lcEngineHost) << "The engine exited on its own";
    }
    setState(stopped);
}

// The control API's port was free when chosen and taken before the engine
// bound it: start again on another one.
bool ProcessEngineHost::retryOnTakenPort(const QString &reason)
{
    const QString address = QStringLiteral("127.0.0.1:%1").arg(api_.port());
    // The message must name our own address too: an inbound of the user's configuration can also
    // find its port taken, and another API port would not cure that.
    if (startContent_.isEmpty() || portRetries_ >= kMaxPortRetries ||
        !reason.contains(QLatin1String("address already in use")) || !reason.contains(address))
        return false;
    ++portRetries_;
    qCWarning(lcEngineHost) << "The control API's port was taken; starting the engine again on another";
    // Copied first, because forgetEngine clears the member and the text is needed for this spawn
    // and for a further retry.
    const QString content = startContent_;
    forgetEngine(true);
    try {
        spawn(content);
    } catch (const PlatformError &error) {
        // True tells onEngineExited that the exit is dealt with, so the alert and the stopped
        // state of a failed second start must come from here.
        Q_EMIT alertEvent(error.message().value_or(error.code()));
        setState(stopped);
        return true;
    }
    startContent_ = content;
    return true;
}

// Drops what belongs to the run and ends its timers and its stream, but neither signals the
// process nor sets state_; that is left to the caller.
void ProcessEngineHost::forgetEngine(bool removeFiles)
{
    pid_ = 0;
    startTime_ = 0;
    stopNow_->track(0, 0);
    ++run_;
    probing_ = false;
    startContent_.clear();
    exitWatch_.stop();
    startProbe_.stop();
    logCheck_.stop();
    killTimer_.stop();
    closeTraffic();
    if (removeFiles) {
        QFile::remove(configPath());
        QFile::remove(stateFilePath());
    }
}

// Leaves the process and its files behind, as a crash would, so that another host can find and
// adopt the engine. The state is set directly, and no event tells of it.
void ProcessEngineHost::abandonEngineForTesting()
{
    forgetEngine(false);
    state_ = stopped;
}

void ProcessEngineHost::openTraffic()
{
    // There is one stream at a time; a second would count the same traffic twice.
    closeTraffic();
    QNetworkReply *reply = api_.openStream(QStringLiteral("/traffic"));
    traffic_ = reply;
    connect(reply, &QNetworkReply::readyRead, this, &ProcessEngineHost::readTraffic);
    connect(reply, &QNetworkReply::finished, this, [this, reply, run = run_] {
        reply->deleteLater();
        if (traffic_ == reply)
            traffic_ = nullptr;
        // The stream ended while the engine runs: open it again shortly.
        if (run == run_ && state_ == started) {
            // Asked again after the second has passed, since the engine may have stopped or
            // another stream been opened meanwhile. If the new stream ends as well, its own
            // handler tries once more.
            QTimer::singleShot(1000, this, [this, run] {
                if (run == run_ && state_ == started && !traffic_)
                    openTraffic();
            });
        }
    });
}

void ProcessEngineHost::closeTraffic()
{
    // Half a line from the old stream must not be joined to the first line of the next.
    trafficBuffer_.clear();
    if (!traffic_)
        return;
    QNetworkReply *reply = traffic_.data();
    traffic_ = nullptr;
    // Disconnected before the abort, which emits finished: the handler would take this for a lost
    // stream and plan to open it again. It no longer runs, so the reply is handed to deleteLater
    // here.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// Data arrives in pieces of any size, so only whole lines are parsed and the rest waits for the
// next call. From {"up":5,"down":7}, a line break and {"up" one sample goes out and five bytes
// stay.
void ProcessEngineHost::readTraffic()
{
    if (!traffic_)
        return;
    trafficBuffer_ += traffic_->readAll();
    qsizetype end;
    while ((end = trafficBuffer_.indexOf('\n')) >= 0) {
        const QJsonObject sample = QJsonDocument::fromJson(trafficBuffer_.left(end)).object();
        trafficBuffer_.remove(0, end + 1);
        // A blank line, or one that is not a JSON object, gives an empty object and is passed
        // over.
        if (sample.isEmpty())
            continue;
        // A missing or negative number counts as 0, so the totals never go down within a run.
        const qint64 up = std::max<qint64>(0, sample.value(QStringLiteral("up")).toInteger());
        const qint64 down = std::max<qint64>(0, sample.value(QStringLiteral("down")).toInteger());
        uplinkTotal_ += up;
        downlinkTotal_ += down;
        // A listener may stop the engine from within this event. That empties the buffer, and the
        // loop then ends by itself.
        Q_EMIT trafficEvent(QVariantMap{{QStringLiteral("uplinkBps"), up},
                                        {QStringLiteral("downlinkBps"), down},
                                        {QStringLiteral("uplinkTotalBytes"), uplinkTotal_},
                                        {QStringLiteral("downlinkTotalBytes"), downlinkTotal_}});
    }
    // Only the unfinished rest is measured; the whole lines before it are already taken out.
    if (trafficBuffer_.size() > kMaxTrafficLine)
        trafficBuffer_.clear(); // not the stream we know
}

} // namespace orlix::platform
