#pragma once

#include "data/model/client_log_batch_data.h"
#include "domain/entity/client_log_model.h"
#include "shared/json/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

namespace orlix {

class ClientLogIdentityDataSource;
class Scheduler;

// The client-log box "client_log_buffer_v2": one JSON text per entry under
// "entry:<seq>", kept within a byte budget; the sequence numbers, tied to the
// keychain identity so that they never repeat for the device; and the upload
// state (pending batch, retry count, retry-after). Operations run one at a
// time in call order, and a failed one never stops those after it.
//
// The box is a file that outlives runs, crashes and other processes of the
// same user writing into it at the same time:
// - an entry that cannot be read (not a text, not an entry, under a key that
//   is no sequence number) is deleted, and the rest stays;
// - a file that cannot serve as the box is moved aside (beside it, with the
//   time in its name) and a new one is made;
// - sequence numbers are taken inside the transaction that writes the entry,
//   from the number the file holds, so two writers never share one;
// - large amounts of work (reading the index of a big file, evicting many
//   entries, giving freed pages back) are done in steps of at most
//   kRowsPerStep rows or kPagesPerStep pages, with a turn of the event loop
//   between them.
//
// When the keychain identity cannot be used, or no box can be made at all,
// client diagnostics are off for the rest of the run: that is logged once,
// and every operation then fails with ClientLogsUnavailableError.
class ClientLogLocalDataSource {
public:
    static constexpr auto kBoxName = "client_log_buffer_v2";
    static constexpr qint64 kRowsPerStep = 2000;
    static constexpr qint64 kPagesPerStep = 1024;

    // `boxFile`: the SQLite file; empty for the one in the application's data
    // folder. `scheduler` gives the turns between steps; none for the system's.
    ClientLogLocalDataSource(std::shared_ptr<ClientLogIdentityDataSource> identity, QString boxFile = {},
                             Scheduler *scheduler = nullptr);
    ~ClientLogLocalDataSource();

    static QString defaultBoxFile();

    // An entry larger than `entryMaxBytes` is refused as one larger than
    // the budget is: it counts as dropped for the overflow marker.
    QCoro::Task<> append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed,
                         qint64 entryMaxBytes = std::numeric_limits<qint64>::max());
    // Deletes `first` and every entry larger than `entryMaxBytes`, and leaves
    // an overflow marker (with the time, session and screen of `trigger`) in
    // their place. Gives how many went.
    QCoro::Task<qint64> dropUnsendable(qint64 first, qint64 entryMaxBytes, ClientLogRecord trigger);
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
