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

private:
    Clock &clock_;
};

} // namespace orlix
