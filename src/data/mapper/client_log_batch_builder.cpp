/*
 * Packs log entries from the front of a list into one JSON batch without serialising the growing
 * batch at each step. build measures the empty envelope once, adds each entry's own bytes, and
 * stops at the first entry that would pass a limit. entryRoom uses the same envelope measure, so a
 * caller can tell beforehand whether an entry fits. The clock is held by reference and must
 * outlive the builder.
 */
#include "data/mapper/client_log_batch_builder.h"

#include "shared/async/clock.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/state_error.h"
#include "shared/utils/iso_time.h"

#include <QUuid>

#include <algorithm>

namespace orlix {

ClientLogBatchBuilder::ClientLogBatchBuilder(Clock &clock) : clock_(clock) {}

std::optional<ClientLogBatchData> ClientLogBatchBuilder::build(const ClientLogAppData &app, const QString &deviceId,
                                                               const QList<ClientLogEntryData> &entries,
                                                               qint64 maxBytes, qint64 maxEntries,
                                                               const QString &reason) const
{
    if (maxEntries < 1 || maxBytes < 1)
        throw ArgumentError(QStringLiteral("Invalid client log batch limits"));
    if (entries.isEmpty())
        return std::nullopt;

    ClientLogBatchData batch = emptyBatch(app, deviceId, reason);
    qint64 size = jsonText(batch.toJson()).toUtf8().size();

    const qint64 limit = std::min(maxEntries, kMaxEntriesPerBatch);
    for (const ClientLogEntryData &entry : entries) {
        if (qint64(batch.logs.size()) >= limit)
            break;
        // The 1 is the comma before every entry but the first. With an envelope of 200 bytes, a
        // limit of 500 and entries of 150, the first brings 350 and the second would bring 501, so
        // one is taken.
        const qint64 cost = entryBytes(entry) + (batch.logs.isEmpty() ? 0 : 1);
        // Stopping instead of skipping keeps the batch an unbroken run from the start of the list.
        if (size + cost > maxBytes)
            break;
        batch.logs.append(entry);
        size += cost;
    }
    if (batch.logs.isEmpty())
        throw StateError(QStringLiteral("Client log entry exceeds batch size limit"));
    batch.text = jsonText(batch.toJson()).toUtf8();
    return batch;
}

qint64 ClientLogBatchBuilder::entryRoom(const ClientLogAppData &app, const QString &deviceId, qint64 maxBytes,
                                        const QString &reason) const
{
    // The id and the time are written at a fixed length: any batch of this
    // information is as long as this one.
    return maxBytes - jsonText(emptyBatch(app, deviceId, reason).toJson()).toUtf8().size();
}

qint64 ClientLogBatchBuilder::entryBytes(const ClientLogEntryData &entry)
{
    return entry.toText().toUtf8().size();
}

ClientLogBatchData ClientLogBatchBuilder::emptyBatch(const ClientLogAppData &app, const QString &deviceId,
                                                     const QString &reason) const
{
    ClientLogBatchData batch;
    batch.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    batch.deviceId = deviceId;
    batch.sentAt = formatIsoTime(clock_.nowUtc());
    batch.reason = reason;
    batch.app = app;
    return batch;
}

} // namespace orlix
