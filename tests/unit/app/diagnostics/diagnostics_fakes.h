/*
 * Replaces the configuration and client log repositories with in-memory versions and wires an
 * AppConfigStore on top of them. publish() puts a configuration into the fake repository and
 * refreshes the store, which fetches it from there. One RecordingClientLogRepository serves both
 * sides: the configuration service reads the device id from it, and a log service built over it
 * leaves its records there. Tests steer the fakes and read the results through public fields.
 */
#pragma once

#include "app/services/app_config/app_config_service.h"
#include "app/services/app_config/app_config_store.h"
#include "domain/repositories/app_config_repository.h"
#include "domain/repositories/client_log_repository.h"
#include "shared/exceptions/state_error.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <QList>

#include <memory>

namespace orlix::test {

// Answers every fetch with `next` (or throws `failure`), counting them.
class FakeAppConfigRepository final : public AppConfigRepository {
public:
    // The call is counted before the failure check, so fetches includes failed ones. As this is a
    // coroutine, the exception reaches whoever awaits the task and is not thrown by the call
    // itself.
    QCoro::Task<std::optional<CachedAppConfig>> fetch(qint64, std::optional<QString> deviceId, QString,
                                                      QString) override
    {
        ++fetches;
        lastDeviceId = deviceId;
        if (failure)
            throw *failure;
        co_return next;
    }
    // Answers from its own field, so a test can give the cached and the fetched configuration
    // different values. It does not count as a fetch.
    QCoro::Task<std::optional<CachedAppConfig>> readCached(qint64, std::optional<QString>, QString, QString) override
    {
        co_return cached;
    }

    std::optional<CachedAppConfig> next;
    std::optional<CachedAppConfig> cached;
    std::optional<StateError> failure;
    std::optional<QString> lastDeviceId;
    int fetches = 0;
};

// Keeps what would go to the buffer, in memory.
class RecordingClientLogRepository final : public ClientLogRepository {
public:
    QCoro::Task<> append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed, qint64 entryMaxBytes) override
    {
        // Checked before the lists are touched, so a failed save leaves no trace and the four
        // lists grow together.
        if (failAppends)
            throw StateError(QStringLiteral("box is gone"));
        appended.append(record);
        budgets.append(budgetBytes);
        markers.append(markerAllowed);
        entryLimits.append(entryMaxBytes);
        co_return;
    }
    QCoro::Task<> clear() override
    {
        ++clears;
        // Only the records are dropped. Budgets, markers and entry limits keep their history, so
        // their indexes match those of appended only until the first clear.
        appended.clear();
        co_return;
    }
    // extraCount lets a test report more records than were really appended.
    QCoro::Task<qint64> count() override { co_return qint64(appended.size()) + extraCount; }
    QCoro::Task<std::optional<ClientLogBuffer>> readBuffer() override { co_return std::nullopt; }
    QCoro::Task<QString> readDeviceId() override
    {
        if (!deviceId)
            throw ClientLogsUnavailableError(QStringLiteral("off"));
        // A copy: QCoro moves from what co_return names.
        QString id = *deviceId;
        co_return id;
    }
    // Only notes the request and returns the prepared result; appended keeps its records after a
    // send.
    QCoro::Task<ClientLogSendResult> send(ClientLogAppInfo, qint64 maxBytes, qint64 maxEntries,
                                          ClientLogSendReason reason) override
    {
        sends.append(reason);
        sendLimits.append({maxBytes, maxEntries});
        co_return sendResult;
    }

    QList<ClientLogRecord> appended;
    QList<qint64> budgets;
    QList<bool> markers;
    QList<qint64> entryLimits;
    QList<ClientLogSendReason> sends;
    QList<std::pair<qint64, qint64>> sendLimits;
    std::optional<QString> deviceId = QStringLiteral("device-1");
    ClientLogSendResult sendResult = ClientLogSendResult::sent;
    qint64 extraCount = 0;
    int clears = 0;
    bool failAppends = false;
};

// Sets the log policy and the lifetime and leaves the rest at its defaults. The fetch time is a
// fixed instant that does not follow the manual clock.
inline CachedAppConfig configWithLogs(const AppLogsConfig &logs, qint64 ttl = 3600)
{
    CachedAppConfig cached;
    cached.config.logs = logs;
    cached.config.ttl = ttl;
    cached.fetchedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    return cached;
}

// A configuration store over an in-memory repository: publish() makes the
// store take `config` as a fetched configuration.
struct ScriptedConfigStore {
    explicit ScriptedConfigStore(ManualTime &time)
        : repository(std::make_shared<FakeAppConfigRepository>()),
          logs(std::make_shared<RecordingClientLogRepository>()),
          store(std::make_shared<AppConfigStore>(
              std::make_shared<AppConfigService>(std::make_shared<FetchAppConfigUseCase>(repository),
                                                 std::make_shared<ReadClientLogDeviceIdUseCase>(logs),
                                                 [] {
                                                     return PackageInfo{QStringLiteral("1.0.0"), QStringLiteral("7")};
                                                 }),
              time, time))
    {
    }

    // Returns only when the refresh has finished, so the store has already dealt with the
    // configuration. It stays in next and also answers later refreshes.
    void publish(const CachedAppConfig &config)
    {
        repository->next = config;
        runSync(awaitRefresh());
    }

    // Drops whatever refresh() yields, so runSync is handed a task without a result.
    QCoro::Task<> awaitRefresh() { co_await store->refresh(); }

    // store must stay last, since its initializer uses the two repositories above it.
    std::shared_ptr<FakeAppConfigRepository> repository;
    std::shared_ptr<RecordingClientLogRepository> logs;
    std::shared_ptr<AppConfigStore> store;
};

} // namespace orlix::test
