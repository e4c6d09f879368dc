#include "platform/linux/engine/process_engine_host.h"

#include "platform/api/platform_error.h"
#include "platform/linux/engine/clash_groups.h"
#include "platform/linux/engine/engine_process.h"
#include "platform/linux/engine/engine_state_file.h"
#include "platform/linux/engine/singbox_config_rewriter.h"
#include "platform/linux/engine/tun_permission.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <array>

#ifndef ORLIX_SINGBOX_PATH
#define ORLIX_SINGBOX_PATH ""
#endif

// Coroutines here never pass temporaries inside a co_await expression: g++ 12
// destroys such a temporary twice. Tasks are made first, then awaited.

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcEngineHost, "orlix.engine.process")

enum State { stopped = 0, starting = 1, started = 2, stopping = 3 };

constexpr qsizetype kMaxTrafficLine = 64 * 1024;
constexpr std::chrono::milliseconds kApiProbeTimeout{1000};

QString textArgument(const QVariantMap &arguments, const char *key)
{
    const QVariant value = arguments.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QByteArray randomSecret()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words).toHex();
}

// The engine's own words for why it failed: the last FATAL or ERROR line,
// without colours and log prefix.
QString errorLineOf(const QByteArray &output)
{
    static const QRegularExpression colours(QStringLiteral("\x1b\\[[0-9;]*m"));
    static const QRegularExpression level(
        QStringLiteral("(?:FATAL|ERROR)(?:\\[\\d+\\])?\\s*(?:\\[[^\\]]*\\]\\s*)?(.*)"));
    const QStringList lines = QString::fromUtf8(output).remove(colours).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const QRegularExpressionMatch match = level.match(*it);
        if (match.hasMatch())
            return match.captured(1).trimmed().left(500);
    }
    return lines.isEmpty() ? QString() : lines.last().trimmed().left(500);
}

QStringList outboundTagsOf(const QString &configPath)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SingboxConfigRewriter::rewrite(file.readAll(), {}).outboundOrder;
}

QString messageOf(const ControlApiReply &reply)
{
    const QString message = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("message")).toString();
    if (!message.isEmpty())
        return message.left(300);
    return reply.status ? QStringLiteral("HTTP %1").arg(reply.status) : reply.failure;
}

} // namespace

ProcessEngineHost::ProcessEngineHost(ProcessEngineHostOptions options, QObject *parent)
    : EngineEventHub(parent), options_(std::move(options))
{
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(options_.pollInterval);
    connect(&ticker_, &QTimer::timeout, this, &ProcessEngineHost::onTick);
    killTimer_.setSingleShot(true);
    connect(&killTimer_, &QTimer::timeout, this, [this] {
        if (pid_ != 0 && state_ == stopping) {
            qCWarning(lcEngineHost) << "The engine did not stop in time; killing it";
            engine_process::kill(pid_);
        }
    });
}

ProcessEngineHost::~ProcessEngineHost()
{
    closeTraffic();
    if (pid_ == 0)
        return;
    const qint64 pid = pid_;
    engine_process::terminate(pid);
    QElapsedTimer clock;
    clock.start();
    while (engine_process::isAlive(pid) && clock.elapsed() < 1000)
        QThread::msleep(10);
    if (engine_process::isAlive(pid)) {
        engine_process::kill(pid);
        while (engine_process::isAlive(pid) && clock.elapsed() < 1500)
            QThread::msleep(10);
    }
    // An engine that somehow survived stays on record for the next run.
    if (!engine_process::isAlive(pid)) {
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
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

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

QMetaObject::Connection ProcessEngineHost::listen(EngineStream stream, QObject *context,
                                                  std::function<void(const QVariant &)> listener)
{
    return connectStream(stream, context, std::move(listener));
}

QFuture<QVariant> ProcessEngineHost::invoke(const QString &method, const QVariant &arguments)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    answer(promise, method, arguments);
    return future;
}

QCoro::Task<> ProcessEngineHost::answer(std::shared_ptr<QPromise<QVariant>> promise, QString method, QVariant arguments)
{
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
    if (method == QLatin1String("getServiceState"))
        co_return QVariant(state_);
    if (method == QLatin1String("requestVPNPermission")) {
        requireBinary();
        co_return QVariant(engineCanCreateTunDevice(options_.binaryPath));
    }
    if (method == QLatin1String("checkConfig")) {
        auto checking = checkConfig(textArgument(map, "content"));
        co_await std::move(checking);
        co_return QVariant();
    }
    if (method == QLatin1String("connect")) {
        connectEngine(textArgument(map, "config"));
        co_return QVariant();
    }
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
    if (workingPath_.isEmpty())
        throw PlatformError(QStringLiteral("NOT_INITIALIZED"), QStringLiteral("the engine host was not initialised"));
}

// A missing engine fails visibly, never by falling back to something else.
void ProcessEngineHost::requireBinary() const
{
    if (options_.binaryPath.isEmpty())
        throw PlatformError(QStringLiteral("ENGINE_NOT_FOUND"),
                            QStringLiteral("no sing-box binary was found (build setting ORLIX_SINGBOX_PATH, or "
                                           "sing-box in PATH)"));
}

QCoro::Task<> ProcessEngineHost::prepare(QVariantMap arguments)
{
    if (!workingPath_.isEmpty())
        co_return;
    const QString base = textArgument(arguments, "basePath");
    const QString working = textArgument(arguments, "workingPath");
    if (!QDir::isAbsolutePath(base) || !QDir::isAbsolutePath(working))
        throw PlatformError(QStringLiteral("INITIALIZE_FAILED"), QStringLiteral("the engine folders must be absolute"));
    for (const QString &folder : {base, working}) {
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw PlatformError(QStringLiteral("INITIALIZE_FAILED"),
                                QStringLiteral("the engine folder could not be made: ") + folder);
    }
    basePath_ = base;
    workingPath_ = QDir::cleanPath(working);
    auto adopting = adoptOrphan();
    co_await std::move(adopting);
}

// After a crash of the application its engine may still run. Only a process
// whose command line is exactly the one we started is taken as ours.
QCoro::Task<> ProcessEngineHost::adoptOrphan()
{
    const auto record = EngineStateRecord::read(stateFilePath());
    const QStringList arguments{QStringLiteral("run"), QStringLiteral("-c"), configPath(), QStringLiteral("-D"),
                                workingPath_};
    if (!record || record->configPath != configPath() || !engine_process::isAlive(record->pid) ||
        !engine_process::hasCommandLine(record->pid, record->program, arguments)) {
        if (record)
            qCInfo(lcEngineHost) << "Removed the record of an engine that no longer runs";
        QFile::remove(stateFilePath());
        QFile::remove(configPath()); // it holds credentials
        co_return;
    }

    QPointer<ProcessEngineHost> self(this);
    pid_ = record->pid;
    ++run_;
    api_.setEndpoint(record->port, record->secret);
    outboundOrder_ = outboundTagsOf(configPath());
    state_ = starting;
    watch();
    bool answers = false;
    for (int attempt = 0; attempt < 5 && !answers; ++attempt) {
        if (attempt > 0) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(200));
            co_await std::move(pause);
            if (!self || pid_ != record->pid)
                co_return;
        }
        auto probing = apiAnswers();
        answers = co_await std::move(probing);
        if (!self || pid_ != record->pid)
            co_return;
    }
    if (!answers) {
        qCWarning(lcEngineHost) << "An engine left running by an earlier run does not answer; stopping it";
        disconnectEngine();
        co_return;
    }
    qCWarning(lcEngineHost) << "Adopted the engine left running by an earlier run, pid" << pid_;
    setState(started);
    try {
        auto publishing = publishGroups();
        co_await std::move(publishing);
    } catch (const PlatformError &error) {
        qCWarning(lcEngineHost) << "The adopted engine's groups could not be read:" << error.toString();
    }
    if (self && state_ == started)
        openTraffic();
}

QCoro::Task<> ProcessEngineHost::checkConfig(QString content)
{
    requireInitialized();
    requireBinary();
    // Checked as it would run: the rewritten configuration, on a throw-away port and secret.
    const auto rewritten = SingboxConfigRewriter::rewrite(content.toUtf8(), {workingPath_, 9, randomSecret()});
    if (rewritten.refusal)
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"), *rewritten.refusal);
    const QString path = workingPath_ + QStringLiteral("/check-config.json");
    if (!writeOwnerOnlyFile(path, rewritten.config))
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"),
                            QStringLiteral("the configuration could not be written for its check"));
    const QStringList arguments{QStringLiteral("check"), QStringLiteral("-c"), path};
    auto running = engine_process::runToCompletion(options_.binaryPath, arguments, workingPath_, options_.checkTimeout);
    const engine_process::Completion completion = co_await std::move(running);
    QFile::remove(path);
    if (!completion.started)
        throw PlatformError(QStringLiteral("ENGINE_NOT_FOUND"), QStringLiteral("the sing-box binary could not be run"));
    if (completion.timedOut)
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"), QStringLiteral("the configuration check timed out"));
    if (!completion.succeeded())
        throw PlatformError(QStringLiteral("CHECK_CONFIG_FAILED"),
                            QStringLiteral("invalid config: ") + errorLineOf(completion.standardError));
}

void ProcessEngineHost::connectEngine(const QString &content)
{
    requireInitialized();
    requireBinary();
    if (pid_ != 0)
        throw PlatformError(QStringLiteral("ALREADY_RUNNING"), QStringLiteral("the engine is already running"));
    const quint16 port = freeLoopbackPort();
    if (port == 0)
        throw PlatformError(QStringLiteral("START_FAILED"), QStringLiteral("no free local port for the control API"));
    const QByteArray secret = randomSecret();
    const auto rewritten = SingboxConfigRewriter::rewrite(content.toUtf8(), {workingPath_, port, secret});
    if (rewritten.refusal)
        throw PlatformError(QStringLiteral("CONFIG_REFUSED"), *rewritten.refusal);
    if (!writeOwnerOnlyFile(configPath(), rewritten.config))
        throw PlatformError(QStringLiteral("START_FAILED"),
                            QStringLiteral("the engine configuration could not be written"));

    // The secret reaches the engine through the owner-only file, never argv,
    // which every local user can read.
    const QStringList arguments{QStringLiteral("run"), QStringLiteral("-c"), configPath(), QStringLiteral("-D"),
                                workingPath_};
    const auto pid = engine_process::spawnDetached(options_.binaryPath, arguments, engineLogPath(), workingPath_);
    if (!pid) {
        QFile::remove(configPath());
        throw PlatformError(QStringLiteral("START_FAILED"), QStringLiteral("the engine could not be started"));
    }
    pid_ = *pid;
    ++run_;
    api_.setEndpoint(port, secret);
    outboundOrder_ = rewritten.outboundOrder;
    uplinkTotal_ = 0;
    downlinkTotal_ = 0;
    if (!EngineStateRecord{pid_, port, secret, options_.binaryPath, configPath()}.write(stateFilePath()))
        qCWarning(lcEngineHost) << "The engine's state file could not be written; a crash would leave it unnoticed";
    setState(starting);
    watch();
}

void ProcessEngineHost::disconnectEngine()
{
    if (pid_ == 0) {
        if (state_ != stopped)
            setState(stopped);
        return;
    }
    if (state_ == stopping)
        return;
    closeTraffic();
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
    if (!reply.ok())
        qCWarning(lcEngineHost) << "Closing the engine's connections failed:" << messageOf(reply);
}

QCoro::Task<> ProcessEngineHost::urlTest(QString groupTag)
{
    // Ping ticks outlive the engine; a stopped engine answers them quietly.
    if (state_ != started)
        co_return;
    QPointer<ProcessEngineHost> self(this);
    const QString path = QStringLiteral("/group/") + QString::fromLatin1(QUrl::toPercentEncoding(groupTag)) +
                         QStringLiteral("/delay?url=&timeout=5000");
    auto sending = api_.send("GET", path, {}, std::chrono::milliseconds(10000));
    const ControlApiReply reply = co_await std::move(sending);
    if (!self)
        co_return;
    if (reply.status == 0 || reply.status == 404)
        throw PlatformError(QStringLiteral("URL_TEST_FAILED"), messageOf(reply));
    auto publishing = publishGroups();
    co_await std::move(publishing);
}

QCoro::Task<> ProcessEngineHost::selectOutbound(QString groupTag, QString outboundTag)
{
    if (state_ != started)
        throw PlatformError(QStringLiteral("ENGINE_NOT_RUNNING"), QStringLiteral("the engine is not running"));
    QPointer<ProcessEngineHost> self(this);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("name"), outboundTag}}).toJson(QJsonDocument::Compact);
    const QString path = QStringLiteral("/proxies/") + QString::fromLatin1(QUrl::toPercentEncoding(groupTag));
    auto sending = api_.send("PUT", path, body);
    const ControlApiReply reply = co_await std::move(sending);
    if (!self)
        co_return;
    if (!reply.ok())
        throw PlatformError(QStringLiteral("SELECT_OUTBOUND_FAILED"), messageOf(reply));
    auto publishing = publishGroups();
    co_await std::move(publishing);
}

QCoro::Task<bool> ProcessEngineHost::apiAnswers()
{
    auto sending = api_.send("GET", QStringLiteral("/version"), {}, kApiProbeTimeout);
    const ControlApiReply reply = co_await std::move(sending);
    co_return reply.status == 200;
}

QCoro::Task<> ProcessEngineHost::publishGroups()
{
    QPointer<ProcessEngineHost> self(this);
    const quint64 run = run_;
    auto sending = api_.send("GET", QStringLiteral("/proxies"));
    const ControlApiReply reply = co_await std::move(sending);
    if (!self || run != run_)
        co_return;
    if (!reply.ok())
        throw PlatformError(QStringLiteral("GROUPS_FAILED"), messageOf(reply));
    Q_EMIT groupsEvent(groupsFromClashProxies(QJsonDocument::fromJson(reply.body).object(), outboundOrder_));
}

void ProcessEngineHost::setState(int state)
{
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateEvent(state);
}

void ProcessEngineHost::watch()
{
    if (!ticker_.isActive())
        ticker_.start();
}

void ProcessEngineHost::onTick()
{
    if (pid_ == 0) {
        ticker_.stop();
        return;
    }
    if (!engine_process::isAlive(pid_)) {
        onEngineExited();
        return;
    }
    if (state_ == starting && !probing_)
        probeStarted(run_);
}

QCoro::Task<> ProcessEngineHost::probeStarted(quint64 run)
{
    QPointer<ProcessEngineHost> self(this);
    probing_ = true;
    auto probing = apiAnswers();
    const bool answers = co_await std::move(probing);
    if (!self)
        co_return;
    probing_ = false;
    if (run != run_ || state_ != starting || !answers)
        co_return;
    setState(started);
    try {
        auto publishing = publishGroups();
        co_await std::move(publishing);
    } catch (const PlatformError &error) {
        qCWarning(lcEngineHost) << "The engine's groups could not be read:" << error.toString();
    }
    if (self && run == run_ && state_ == started)
        openTraffic();
}

void ProcessEngineHost::onEngineExited()
{
    const int was = state_;
    // A start that ends in an exit is a fault the user must see; a tunnel that
    // drops while running is reported by the state alone.
    const QString reason = was == starting ? lastErrorLine() : QString();
    forgetEngine(true);
    if (was == starting) {
        Q_EMIT alertEvent(reason.isEmpty() ? QStringLiteral("the engine stopped while starting") : reason);
    } else if (was == started) {
        qCWarning(lcEngineHost) << "The engine exited on its own";
    }
    setState(stopped);
}

void ProcessEngineHost::forgetEngine(bool removeFiles)
{
    pid_ = 0;
    ++run_;
    probing_ = false;
    ticker_.stop();
    killTimer_.stop();
    closeTraffic();
    if (removeFiles) {
        QFile::remove(configPath());
        QFile::remove(stateFilePath());
    }
}

void ProcessEngineHost::abandonEngineForTesting()
{
    forgetEngine(false);
    state_ = stopped;
}

QString ProcessEngineHost::lastErrorLine() const
{
    QFile log(engineLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const qint64 tail = 64 * 1024;
    if (log.size() > tail)
        log.seek(log.size() - tail);
    return errorLineOf(log.readAll());
}

void ProcessEngineHost::openTraffic()
{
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
            QTimer::singleShot(1000, this, [this, run] {
                if (run == run_ && state_ == started && !traffic_)
                    openTraffic();
            });
        }
    });
}

void ProcessEngineHost::closeTraffic()
{
    trafficBuffer_.clear();
    if (!traffic_)
        return;
    QNetworkReply *reply = traffic_.data();
    traffic_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ProcessEngineHost::readTraffic()
{
    if (!traffic_)
        return;
    trafficBuffer_ += traffic_->readAll();
    qsizetype end;
    while ((end = trafficBuffer_.indexOf('\n')) >= 0) {
        const QJsonObject sample = QJsonDocument::fromJson(trafficBuffer_.left(end)).object();
        trafficBuffer_.remove(0, end + 1);
        if (sample.isEmpty())
            continue;
        const qint64 up = std::max<qint64>(0, sample.value(QStringLiteral("up")).toInteger());
        const qint64 down = std::max<qint64>(0, sample.value(QStringLiteral("down")).toInteger());
        uplinkTotal_ += up;
        downlinkTotal_ += down;
        Q_EMIT trafficEvent(QVariantMap{{QStringLiteral("uplinkBps"), up},
                                        {QStringLiteral("downlinkBps"), down},
                                        {QStringLiteral("uplinkTotalBytes"), uplinkTotal_},
                                        {QStringLiteral("downlinkTotalBytes"), downlinkTotal_}});
    }
    if (trafficBuffer_.size() > kMaxTrafficLine)
        trafficBuffer_.clear(); // not the stream we know
}

} // namespace orlix::platform
