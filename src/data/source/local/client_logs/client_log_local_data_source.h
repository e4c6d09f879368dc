#pragma once

#include "data/model/client_log_batch_data.h"
#include "domain/entity/client_log_model.h"
#include "shared/json/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace orlix {

class ClientLogIdentityDataSource;

// The client-log box "client_log_buffer_v2": one JSON text per entry under
// "entry:<seq>", kept within a byte budget; the sequence numbers, tied to the
// keychain identity so that they never repeat for the device; and the upload
// state (pending batch, retry count, retry-after). Operations run one at a
// time in call order, and a failed one never stops those after it.
//
// When the box or the keychain identity cannot be opened, client diagnostics
// are off for the rest of the run: that is logged once, and every operation
// then fails with ClientLogsUnavailableError.
class ClientLogLocalDataSource {
public:
    static constexpr auto kBoxName = "client_log_buffer_v2";

    // `boxFile`: the SQLite file; empty for the one in the application's data
    // folder.
    ClientLogLocalDataSource(std::shared_ptr<ClientLogIdentityDataSource> identity, QString boxFile = {});
    ~ClientLogLocalDataSource();

    static QString defaultBoxFile();

    QCoro::Task<> append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed);
    // None when empty, else {"device_id", "logs": [entry objects in order]}.
    // The first entry is always given, whatever `maxBytes` says.
    QCoro::Task<std::optional<Json>> readBuffer(std::optional<qint64> maxEntries = std::nullopt,
                                                std::optional<qint64> maxBytes = std::nullopt);
    QCoro::Task<qint64> count();
    QCoro::Task<QString> readDeviceId();
    QCoro::Task<> clear();

    QCoro::Task<bool> savePendingBatch(ClientLogBatchData batch);
    QCoro::Task<std::optional<ClientLogBatchData>> readPendingBatch();
    QCoro::Task<> finishPendingBatch(ClientLogBatchData batch);
    QCoro::Task<qint64> recordFailedAttempt(ClientLogBatchData batch);
    QCoro::Task<> saveRetryAfter(ClientLogBatchData batch, QDateTime time);
    QCoro::Task<std::optional<QDateTime>> readRetryAfter();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace orlix
