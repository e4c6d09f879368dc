#pragma once

#include "app/main/app_lifecycle_state.h"
#include "domain/entity/client_log_model.h"
#include "domain/use_cases/client_logs/client_log_use_cases.h"
#include "shared/async/async_serial_queue.h"
#include "shared/json/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class AppConfigStore;
class AppEventBus;
class ClientLogAppInfoService;
class Clock;
class AppEvent;
struct AuthAppEvent;
struct HttpAppEvent;
struct VpnAppEvent;

// Turns what the client does (sign-in steps, VPN stages, timed backend calls,
// launch, background and foreground, screens) into client-log records and
// saves them, in order, to the buffer. The remote logs policy switches it on
// and sets the level and the limits; until a configuration enables it,
// nothing is recorded.
class ClientLogService : public QObject {
    Q_OBJECT

public:
    struct UseCases {
        std::shared_ptr<SaveClientLogUseCase> save;
        std::shared_ptr<ClearClientLogsUseCase> clear;
        std::shared_ptr<ReadClientLogBufferUseCase> readBuffer;
        std::shared_ptr<SendClientLogsUseCase> send;
    };

    // At most one report of a failing save per this interval.
    static constexpr qint64 kErrorReportIntervalMs = 300'000;

    ClientLogService(std::shared_ptr<AppEventBus> bus, std::shared_ptr<AppConfigStore> configStore, UseCases useCases,
                     std::shared_ptr<ClientLogAppInfoService> appInfo, Clock &clock, QObject *parent = nullptr);

    // Subscribes to the bus and starts the policy reaction; once.
    void initialize();
    void logLaunch(const QDateTime &launchedAt);
    void logOnLifecycleChanged(app::AppLifecycleState state);
    void logScreen(const QString &screen, const std::optional<QString> &from);

    // Each waits until every record made before the call was saved (or failed).
    QCoro::Task<ClientLogSendResult> send(ClientLogSendReason reason);
    QCoro::Task<qint64> count();
    QCoro::Task<std::optional<ClientLogBuffer>> readBuffer();

    const std::optional<QString> &currentScreen() const { return currentScreen_; }
    void setCurrentScreen(std::optional<QString> screen) { currentScreen_ = std::move(screen); }

    const QString &sessionId() const { return sessionId_; }
    bool isEnabled() const { return enabled_; }
    ClientLogLevel minimumLevel() const { return minimumLevel_; }
    qint64 bufferBudgetBytes() const { return bufferBudget_; }
    qint64 batchEntryLimit() const { return batchEntries_; }
    qint64 batchByteLimit() const { return batchBytes_; }

Q_SIGNALS:
    // One per record saved to the buffer.
    void recordSaved();

private:
    void applyPolicy();
    void onEvent(const AppEvent &event);
    void onAuthEvent(const AuthAppEvent &event);
    void onVpnEvent(const VpnAppEvent &event);
    void onHttpEvent(const HttpAppEvent &event);
    void record(const QString &name, ClientLogType type, std::optional<Json> data = std::nullopt,
                bool includeScreen = true, ClientLogLevel level = ClientLogLevel::info,
                std::optional<QDateTime> timestamp = std::nullopt);
    void enqueue(std::function<QCoro::Task<>()> action);
    QCoro::Task<> waitForQueue();
    void reportFailure(std::exception_ptr failure);

    static QCoro::Task<> runGuarded(QPointer<ClientLogService> self, std::function<QCoro::Task<>()> action);

    std::shared_ptr<AppEventBus> bus_;
    std::shared_ptr<AppConfigStore> configStore_;
    UseCases useCases_;
    std::shared_ptr<ClientLogAppInfoService> appInfo_;
    Clock &clock_;
    QString sessionId_;
    bool initialized_ = false;
    std::shared_ptr<AsyncSerialQueue> queue_ = std::make_shared<AsyncSerialQueue>();
    std::optional<qint64> lastErrorReportMs_;
    bool enabled_ = false;
    ClientLogLevel minimumLevel_ = ClientLogLevel::info;
    qint64 bufferBudget_ = 5242880;
    qint64 batchEntries_ = 500;
    qint64 batchBytes_ = 262144;
    bool inBackground_ = false;
    std::optional<QString> currentScreen_;
};

} // namespace orlix
