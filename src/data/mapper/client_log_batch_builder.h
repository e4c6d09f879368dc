#pragma once

#include "data/model/client_log_batch_data.h"

#include <QList>

#include <optional>

namespace orlix {

class Clock;

// Cuts one upload batch from the oldest entries: at most `maxEntries` (and
// never more than 5,000) entries, and a JSON text of at most `maxBytes`
// UTF-8 bytes, counted exactly.
class ClientLogBatchBuilder {
public:
    static constexpr qint64 kMaxEntriesPerBatch = 5000;

    explicit ClientLogBatchBuilder(Clock &clock);

    // None without entries. Throws ArgumentError "Invalid client log batch
    // limits" for a limit below 1, StateError "Client log entry exceeds batch
    // size limit" when not even the first entry fits.
    std::optional<ClientLogBatchData> build(const ClientLogAppData &app, const QString &deviceId,
                                            const QList<ClientLogEntryData> &entries, qint64 maxBytes,
                                            qint64 maxEntries, const QString &reason) const;

    // The largest entry (in entryBytes) that a batch of at most `maxBytes`
    // with this information can carry; below 0 when not even an empty one fits.
    qint64 entryRoom(const ClientLogAppData &app, const QString &deviceId, qint64 maxBytes,
                     const QString &reason) const;
    // What an entry adds to a batch's JSON text, without a separating comma.
    static qint64 entryBytes(const ClientLogEntryData &entry);

private:
    ClientLogBatchData emptyBatch(const ClientLogAppData &app, const QString &deviceId, const QString &reason) const;

    Clock &clock_;
};

} // namespace orlix
