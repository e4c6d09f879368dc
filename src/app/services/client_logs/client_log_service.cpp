/*
 * Turns bus events, lifecycle changes and screen changes into records of a local buffer, and hands
 * that buffer out for sending, counting and reading. initialize() subscribes to the bus and the
 * configuration; applyPolicy() copies the level and limits that record() then uses. Saves and
 * clears go through one queue, and send(), count() and readBuffer() first wait for their turn in
 * it, so they see the records queued before them. A failure in a queued job is logged at a limited
 * rate and does not reach the code that made the record.
 */
#include "app/services/client_logs/client_log_service.h"

#include "app/services/app_config/app_config_store.h"
#include "app/services/client_logs/client_log_app_info_service.h"
#include "app/services/client_logs/client_log_policy.h"
#include "app/services/vpn_trace/vpn_error_type.h"
#include "shared/async/clock.h"
#include "shared/events/app_event_bus.h"
#include "shared/exceptions/traced_error.h"
#include "shared/log/log.h"

#include <QUuid>

namespace orlix {

namespace {

// An exception_ptr cannot be inspected directly, so it is rethrown and caught by type. A
// TracedError brings its own type name; anything else is named by the VPN error helper.
QString failureTypeName(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TracedError &error) {
        return error.typeName();
    } catch (...) {
        return vpnErrorTypeName(failure);
    }
}

bool isUnavailable(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ClientLogsUnavailableError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A free coroutine with its arguments by value: the save completes even if the service is
// destroyed during it. A failed save throws past the signal, so recordSaved stands for a record
// that was really processed.
QCoro::Task<> saveRecord(std::shared_ptr<SaveClientLogUseCase> save, QPointer<ClientLogService> service,
                         ClientLogRecord record, qint64 budget, bool markerAllowed, qint64 entryMaxBytes)
{
    co_await save->execute(record, budget, markerAllowed, entryMaxBytes);
    if (service)
        Q_EMIT service->recordSaved();
}

QCoro::Task<> nothingToDo()
{
    co_return;
}

// A missing value leaves its key out, which keeps "not known" apart from a value such as 0 or
// false.
template <typename T>
void putIf(Json &data, const char *key, const std::optional<T> &value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QString>)
        data[key] = toJson(*value);
    else
        data[key] = *value;
}

} // namespace

ClientLogService::ClientLogService(std::shared_ptr<AppEventBus> bus, std::shared_ptr<AppConfigStore> configStore,
                                   UseCases useCases, std::shared_ptr<ClientLogAppInfoService> appInfo, Clock &clock,
                                   QObject *parent)
    : QObject(parent), bus_(std::move(bus)), configStore_(std::move(configStore)), useCases_(std::move(useCases)),
      appInfo_(std::move(appInfo)), clock_(clock), sessionId_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void ClientLogService::initialize()
{
    // A second subscription would store each event twice.
    if (initialized_)
        return;
    initialized_ = true;
    bus_->listen(this, [this](const AppEvent &event) { onEvent(event); });
    connect(configStore_.get(), &AppConfigStore::cachedConfigChanged, this, &ClientLogService::applyPolicy);
    applyPolicy();
}

void ClientLogService::applyPolicy()
{
    const auto &cached = configStore_->cachedConfig();
    // None (not loaded yet, or dropped by an invalidation): the last policy stays.
    if (!cached)
        return;
    const AppLogsConfig &logs = cached->config.logs;
    enabled_ = logs.enabled;
    minimumLevel_ = logs.level;
    bufferBudget_ = ClientLogPolicy::bufferBytes(logs);
    batchEntries_ = ClientLogPolicy::batchEntries(logs);
    batchBytes_ = ClientLogPolicy::batchBytes(logs);
    if (!logs.enabled) {
        auto clear = useCases_.clear;
        // Queued, not run directly, so that it also removes records whose saves were waiting
        // before logs were switched off.
        enqueue([clear] { return clear->execute(); });
    }
}

void ClientLogService::record(const QString &name, ClientLogType type, std::optional<Json> data, bool includeScreen,
                              ClientLogLevel level, std::optional<QDateTime> timestamp)
{
    // Tested before anything is queued: with the minimum at error, a warn record ends here and
    // costs no storage work.
    if (!enabled_ || level < minimumLevel_)
        return;
    ClientLogRecord made;
    made.timestamp = timestamp ? timestamp->toUTC() : clock_.nowUtc();
    made.sessionId = sessionId_;
    made.level = level;
    made.type = type;
    made.name = name;
    if (includeScreen)
        made.screen = currentScreen_;
    made.data = std::move(data);
    // The marker is a warn entry: no room for it when only errors are kept.
    const bool markerAllowed = minimumLevel_ != ClientLogLevel::error;
    const qint64 budget = bufferBudget_;
    // A record no batch could carry would never leave the buffer.
    const qint64 entryMaxBytes = batchBytes_;
    auto save = useCases_.save;
    // The job below captures the record and its limits by value, so a later policy change does not
    // alter a record already queued. The guarded pointer is needed just for the signal after the
    // save.
    QPointer<ClientLogService> self(this);
    enqueue([save, self, made, budget, markerAllowed, entryMaxBytes] {
        return saveRecord(save, self, made, budget, markerAllowed, entryMaxBytes);
    });
}

void ClientLogService::enqueue(std::function<QCoro::Task<>()> action)
{
    QPointer<ClientLogService> self(this);
    auto job = [self, action] { return runGuarded(self, action); };
    // The queue never fails: runGuarded takes every failure.
    queue_->run(std::move(job));
}

// Takes the failure out of the job so that the queue can go on with the next one. The action runs
// even when the service is gone; only the report is then dropped.
QCoro::Task<> ClientLogService::runGuarded(QPointer<ClientLogService> self, std::function<QCoro::Task<>()> action)
{
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        self->reportFailure(failure);
}

void ClientLogService::reportFailure(std::exception_ptr failure)
{
    // Diagnostics that are off for this run said so once already.
    if (isUnavailable(failure))
        return;
    const qint64 now = clock_.nowMs();
    // A failure held back here does not move the time of the last report, so a steady run of
    // failures is still logged once per interval rather than silenced for good.
    if (lastErrorReportMs_ && now - *lastErrorReportMs_ < kErrorReportIntervalMs)
        return;
    lastErrorReportMs_ = now;
    Log::e(QStringLiteral("Ошибка локальной диагностики: ") + failureTypeName(failure),
           QStringLiteral("ClientLogService"), ErrorObject::fromException(failure), stackTraceOf(failure));
}

// An empty job serves as a marker: when its turn comes, the jobs queued before it have finished.
// Records queued later are not waited for.
QCoro::Task<> ClientLogService::waitForQueue()
{
    auto queue = queue_;
    auto mark = [] { return nothingToDo(); };
    co_await queue->run(std::move(mark));
}

QCoro::Task<ClientLogSendResult> ClientLogService::send(ClientLogSendReason reason)
{
    QPointer<ClientLogService> self(this);
    auto appInfo = appInfo_;
    auto sendUseCase = useCases_.send;
    co_await waitForQueue();
    // Checked after each of the two waits, since either one gives time for logs to be disabled or
    // the service to be destroyed.
    if (!self || !self->enabled_)
        co_return ClientLogSendResult::disabled;
    std::optional<ClientLogAppInfo> info;
    try {
        info = co_await appInfo->read();
    } catch (...) {
        // An exception and an answer of none end alike, as unavailable, and the buffer is not
        // sent.
        info.reset();
    }
    if (!info)
        co_return ClientLogSendResult::unavailable;
    if (!self || !self->enabled_)
        co_return ClientLogSendResult::disabled;
    // Read after the last wait, so the batch follows the policy in force now and not the one from
    // the time of the call.
    const qint64 maxBytes = self->batchBytes_;
    const qint64 maxEntries = self->batchEntries_;
    co_return co_await sendUseCase->execute(*info, maxBytes, maxEntries, reason);
}

QCoro::Task<qint64> ClientLogService::count()
{
    // Copied before the wait; afterwards no member is used, so the service may go away in between.
    auto readBuffer = useCases_.readBuffer;
    co_await waitForQueue();
    co_return co_await readBuffer->count();
}

QCoro::Task<std::optional<ClientLogBuffer>> ClientLogService::readBuffer()
{
    auto readBuffer = useCases_.readBuffer;
    co_await waitForQueue();
    co_return co_await readBuffer->execute();
}

void ClientLogService::logLaunch(const QDateTime &launchedAt)
{
    Json data = Json::object();
    data["cold"] = true;
    // Carries the launch time given by the caller, not the current time, so it can be older than
    // entries saved before it. The screen is left out.
    record(QStringLiteral("launch"), ClientLogType::lifecycle, std::move(data), false, ClientLogLevel::info,
           launchedAt);
}

void ClientLogService::logOnLifecycleChanged(app::AppLifecycleState state)
{
    using app::AppLifecycleState;
    // The flag pairs the entries: hidden then paused gives one background, and resumed without an
    // earlier background gives nothing.
    if ((state == AppLifecycleState::hidden || state == AppLifecycleState::paused) && !inBackground_) {
        inBackground_ = true;
        record(QStringLiteral("background"), ClientLogType::lifecycle);
    } else if (state == AppLifecycleState::resumed && inBackground_) {
        inBackground_ = false;
        record(QStringLiteral("foreground"), ClientLogType::lifecycle);
    }
}

void ClientLogService::logScreen(const QString &screen, const std::optional<QString> &from)
{
    std::optional<Json> data;
    if (from) {
        data = Json::object();
        (*data)["from"] = toJson(*from);
    }
    record(screen, ClientLogType::screen, std::move(data));
}

void ClientLogService::onEvent(const AppEvent &event)
{
    // Spares building the JSON for an event that record() would drop anyway.
    if (!enabled_)
        return;
    if (const AuthAppEvent *auth = event.auth())
        onAuthEvent(*auth);
    else if (const VpnAppEvent *vpn = event.vpn())
        onVpnEvent(*vpn);
    else if (const HttpAppEvent *http = event.http())
        onHttpEvent(*http);
}

void ClientLogService::onAuthEvent(const AuthAppEvent &event)
{
    switch (event.type) {
    case AuthEventType::loginStarted:
        record(QStringLiteral("login_start"), ClientLogType::state);
        break;
    case AuthEventType::login:
        record(QStringLiteral("login_success"), ClientLogType::state);
        break;
    case AuthEventType::loginFailed:
        record(QStringLiteral("login_failed"), ClientLogType::state, std::nullopt, true, ClientLogLevel::error);
        break;
    case AuthEventType::logoutStarted:
        record(QStringLiteral("logout_start"), ClientLogType::state);
        break;
    case AuthEventType::logoutSucceeded:
        record(QStringLiteral("logout_success"), ClientLogType::state);
        break;
    case AuthEventType::logoutFailed:
        record(QStringLiteral("logout_failed"), ClientLogType::state, std::nullopt, true, ClientLogLevel::error);
        break;
    // Leaves no entry; the outcome of a logout is recorded by the succeeded and failed cases
    // above.
    case AuthEventType::logoutFinished:
        break;
    }
}

void ClientLogService::onVpnEvent(const VpnAppEvent &event)
{
    // Indexed by the numeric value of the event type, so the names must keep the order of that
    // enumeration: value 2 is stored as stage_start. A value of 8 or more has no name and is
    // dropped below.
    static const char *const kNames[] = {"connect_start",    "connect_finish",    "stage_start",  "stage_finish",
                                         "disconnect_start", "disconnect_finish", "disconnected", "connection_fault"};
    const auto index = std::size_t(event.type);
    if (index >= std::size(kNames))
        return;
    Json data = Json::object();
    putIf(data, "attempt_id", event.attemptId);
    putIf(data, "server_id", event.serverId);
    putIf(data, "auto", event.autoServer);
    putIf(data, "status", event.status);
    putIf(data, "duration_ms", event.durationMs);
    putIf(data, "stage", event.stage);
    putIf(data, "result", event.result);
    putIf(data, "error_type", event.errorType);
    putIf(data, "error_kind", event.errorKind);
    putIf(data, "stack", event.stack);
    // Keeps out numbers that cannot be an HTTP status: 0 is skipped, 404 is stored.
    if (event.httpStatus && *event.httpStatus > 99)
        data["http_status"] = *event.httpStatus;
    putIf(data, "backend_notified", event.backendNotified);
    putIf(data, "reconnect", event.reconnect);
    putIf(data, "engine_version", event.engineVersion);
    record(QLatin1String(kNames[index]), ClientLogType::vpn, std::move(data), true,
           event.failed ? ClientLogLevel::error : ClientLogLevel::info);
}

void ClientLogService::onHttpEvent(const HttpAppEvent &event)
{
    Json data = Json::object();
    data["duration_ms"] = event.durationMs;
    putIf(data, "status", event.status);
    putIf(data, "error", event.error);
    // The error decides the level, not the status: a 500 that arrives without an error is stored
    // as info.
    record(event.name, ClientLogType::http, std::move(data), true,
           event.error ? ClientLogLevel::error : ClientLogLevel::info);
}

} // namespace orlix
