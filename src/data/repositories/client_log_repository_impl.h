#pragma once

#include "domain/repositories/client_log_repository.h"
#include "shared/async/single_flight.h"

#include <memory>

namespace orlix {

class Clock;
class ClientLogBatchBuilder;
class ClientLogLocalDataSource;
class ClientLogRemoteDataSource;

// The buffer operations go to the local source as they are; send() is the
// upload run: at most 30 batches, one run at a time (callers that arrive
// meanwhile share its result).
class ClientLogRepositoryImpl final : public ClientLogRepository {
public:
    static constexpr int kMaxPasses = 30;
    static constexpr qint64 kMaxFailedAttempts = 10;
    static constexpr qint64 kDefaultRetryAfterSeconds = 60;

    ClientLogRepositoryImpl(std::shared_ptr<ClientLogLocalDataSource> local,
                            std::shared_ptr<ClientLogBatchBuilder> builder,
                            std::shared_ptr<ClientLogRemoteDataSource> remote, Clock &clock);

    QCoro::Task<> append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed, qint64 entryMaxBytes) override;
    QCoro::Task<> clear() override;
    QCoro::Task<qint64> count() override;
    QCoro::Task<std::optional<ClientLogBuffer>> readBuffer() override;
    QCoro::Task<QString> readDeviceId() override;
    QCoro::Task<ClientLogSendResult> send(ClientLogAppInfo app, qint64 batchMaxBytes, qint64 batchMaxEntries,
                                          ClientLogSendReason reason) override;

    struct Parts;

private:
    std::shared_ptr<Parts> parts_;
    SingleFlight<ClientLogSendResult> upload_;
};

} // namespace orlix
