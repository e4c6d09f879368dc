/*
 * Sends buffered log entries in batches and passes the plain buffer operations to the local store.
 * send hands runUpload to upload_; runUpload repeats sendOne, which gets a batch from nextBatch,
 * sends it through the remote source and lets settle decide what becomes of it. A batch is stored
 * as pending before it goes out, and a pending batch is taken ahead of the buffer, so one that got
 * no answer can be tried again in a later run. Exceptions within a pass end as unavailable.
 */
#include "data/repositories/client_log_repository_impl.h"

#include "data/mapper/client_log_batch_builder.h"
#include "data/model/client_log_batch_data.h"
#include "data/source/local/client_logs/client_log_local_data_source.h"
#include "data/source/remote/client_logs/client_log_api_service.h"
#include "shared/async/clock.h"
#include "shared/utils/iso_time.h"

namespace orlix {

// What an upload works with. The coroutines hold it through a shared pointer, so a running upload
// does not need the repository object to stay alive; the clock is only a reference and must
// outlive them all.
struct ClientLogRepositoryImpl::Parts {
    std::shared_ptr<ClientLogLocalDataSource> local;
    std::shared_ptr<ClientLogBatchBuilder> builder;
    std::shared_ptr<ClientLogRemoteDataSource> remote;
    Clock &clock;
};

namespace {

using Parts = ClientLogRepositoryImpl::Parts;

// What the overflow marker of a dropped entry takes from it: its time,
// session and screen.
ClientLogRecord overflowTrigger(const ClientLogEntryData &entry, Clock &clock)
{
    ClientLogRecord trigger;
    // An unreadable timestamp is replaced by the present time, so the marker has one in any case.
    trigger.timestamp = parseIsoTime(entry.timestamp).value_or(clock.nowUtc());
    trigger.sessionId = entry.sessionId;
    trigger.screen = entry.screen;
    return trigger;
}

// Finds or makes the batch to send: the pending one, else a new one from the
// oldest entries, stored as pending before it goes out. None with the result
// to give when there is nothing to send.
QCoro::Task<std::variant<ClientLogBatchData, ClientLogSendResult>> nextBatch(std::shared_ptr<Parts> parts,
                                                                             ClientLogAppInfo app, qint64 maxBytes,
                                                                             qint64 maxEntries,
                                                                             ClientLogSendReason reason)
{
    const std::optional<QDateTime> retryAfter = co_await parts->local->readRetryAfter();
    // The pause is checked before the pending batch, so it holds back retries as well as new
    // batches. It is over at the exact moment stored.
    if (retryAfter && parts->clock.nowUtc() < *retryAfter)
        co_return ClientLogSendResult::deferred;
    std::optional<ClientLogBatchData> pending = co_await parts->local->readPendingBatch();
    // A pending batch goes out as it was stored; the limits and the reason of this call apply only
    // to a new one.
    if (pending)
        co_return std::move(*pending);

    const ClientLogAppData appData = ClientLogAppInfoDataMapper::toData(app);
    const QString reasonName = clientLogSendReasonName(reason);
    QList<ClientLogEntryData> entries;
    QString deviceId;
    // An oldest entry that no batch can carry would hold back every upload
    // for good: it goes, with the entries like it, and the rest is read again.
    for (bool dropped = false;;) {
        // The loop reads at most twice: the second pass, after a drop, ends at the check below
        // whatever the size of the new oldest entry.
        const std::optional<Json> buffer = co_await parts->local->readBuffer(maxEntries, maxBytes);
        if (!buffer || buffer->at("logs").empty())
            co_return ClientLogSendResult::empty;
        entries.clear();
        for (const Json &entry : buffer->at("logs"))
            entries.append(ClientLogEntryData::fromJson(entry));
        deviceId = jsonString(buffer->at("device_id"));
        // The bytes left for entries once the rest of the batch is accounted for. With room for
        // 1000, an oldest entry of 1200 bytes is dropped and the buffer read again, while one of
        // exactly 1000 stays.
        const qint64 room = parts->builder->entryRoom(appData, deviceId, maxBytes, reasonName);
        // Without room for any entry, no entry is at fault.
        if (dropped || room <= 0 || ClientLogBatchBuilder::entryBytes(entries.first()) <= room)
            break;
        // The overflow marker is modelled on the oldest entry, which is the one found too large.
        co_await parts->local->dropUnsendable(entries.first().seq, room,
                                              overflowTrigger(entries.first(), parts->clock));
        dropped = true;
    }
    std::optional<ClientLogBatchData> batch =
        parts->builder->build(appData, deviceId, entries, maxBytes, maxEntries, reasonName);
    if (!batch)
        co_return ClientLogSendResult::empty;
    // The save has to come before the sending: a batch that could not be stored is not sent, as
    // there would be no pending copy to retry or finish.
    const bool saved = co_await parts->local->savePendingBatch(*batch);
    if (!saved)
        co_return ClientLogSendResult::unavailable;
    co_return std::move(*batch);
}

// What the answer to a sent batch makes of it.
QCoro::Task<ClientLogSendResult> settle(std::shared_ptr<Parts> parts, ClientLogBatchData batch,
                                        std::optional<ClientLogRequestException> refused)
{
    if (!refused) {
        co_await parts->local->finishPendingBatch(batch);
        co_return ClientLogSendResult::sent;
    }
    const std::optional<int> status = refused->statusCode();
    // No answer: the batch waits for the next trigger, nothing is counted.
    if (!status)
        co_return ClientLogSendResult::unavailable;
    const int code = *status;
    // The server refused the batch itself, so it is finished instead of being sent again. A 400 or
    // 413 ends here; 401, 408, 429 and codes outside 400 to 499, such as 503, go on to the failure
    // count.
    if (code >= 400 && code <= 499 && code != 401 && code != 408 && code != 429) {
        co_await parts->local->finishPendingBatch(batch);
        co_return ClientLogSendResult::unavailable;
    }
    const qint64 failures = co_await parts->local->recordFailedAttempt(batch);
    // The count comes before the pause below, so a 429 that reaches the limit finishes the batch
    // and saves no pause.
    if (failures >= ClientLogRepositoryImpl::kMaxFailedAttempts) {
        co_await parts->local->finishPendingBatch(batch);
        co_return ClientLogSendResult::unavailable;
    }
    if (code != 429)
        co_return ClientLogSendResult::unavailable;
    const std::optional<qint64> asked = refused->retryAfterSeconds();
    // A wait that is missing, zero or negative gives the default. If 120 seconds are asked for at
    // 10:00:00, nextBatch answers deferred until 10:02:00.
    const qint64 pause = asked && *asked >= 1 ? *asked : ClientLogRepositoryImpl::kDefaultRetryAfterSeconds;
    co_await parts->local->saveRetryAfter(batch, parts->clock.nowUtc().addSecs(pause));
    co_return ClientLogSendResult::deferred;
}

QCoro::Task<ClientLogSendResult> sendOne(std::shared_ptr<Parts> parts, ClientLogAppInfo app, qint64 maxBytes,
                                         qint64 maxEntries, ClientLogSendReason reason)
{
    // Limits that allow no batch are turned away before the store is read.
    if (maxBytes <= 0 || maxEntries <= 0)
        co_return ClientLogSendResult::unavailable;
    try {
        auto next = co_await nextBatch(parts, app, maxBytes, maxEntries, reason);
        if (const auto *result = std::get_if<ClientLogSendResult>(&next))
            co_return *result;
        ClientLogBatchData batch = std::get<ClientLogBatchData>(std::move(next));
        // The refusal is carried out of the handler because co_await is not allowed inside a catch
        // block. Any other exception goes to the outer handler, skips settle and so counts no
        // failed attempt.
        std::optional<ClientLogRequestException> refused;
        try {
            co_await parts->remote->send(batch);
        } catch (const ClientLogRequestException &failure) {
            refused = failure;
        }
        co_return co_await settle(parts, std::move(batch), refused);
    } catch (...) {
        // Storage errors, a batch limit error, an unreadable pending batch.
        co_return ClientLogSendResult::unavailable;
    }
}

QCoro::Task<ClientLogSendResult> runUpload(std::shared_ptr<Parts> parts, ClientLogAppInfo app, qint64 maxBytes,
                                           qint64 maxEntries, ClientLogSendReason reason)
{
    int sent = 0;
    // Only sent batches count as passes; any other result ends the run.
    while (sent < ClientLogRepositoryImpl::kMaxPasses) {
        const ClientLogSendResult result = co_await sendOne(parts, app, maxBytes, maxEntries, reason);
        if (result == ClientLogSendResult::sent) {
            ++sent;
            continue;
        }
        // Running out of entries after a success is a success: two batches sent and then an empty
        // buffer give sent. Another result is passed on even after successes, so sent followed by
        // deferred gives deferred.
        if (result == ClientLogSendResult::empty && sent > 0)
            co_return ClientLogSendResult::sent;
        co_return result;
    }
    // Reached only when every allowed pass sent a batch. Entries still left make the result
    // deferred, and a count that fails is taken as none left, since the sending itself succeeded.
    qint64 left = 0;
    try {
        left = co_await parts->local->count();
    } catch (...) {
        left = 0;
    }
    co_return left > 0 ? ClientLogSendResult::deferred : ClientLogSendResult::sent;
}

ClientLogBufferEntry toBufferEntry(const ClientLogEntryData &data)
{
    // The values are matched by position, so their order must follow that of the target's fields.
    return ClientLogBufferEntry{data.seq,  data.timestamp, data.sessionId, data.level,
                                data.type, data.name,      data.screen,    data.data};
}

} // namespace

ClientLogRepositoryImpl::ClientLogRepositoryImpl(std::shared_ptr<ClientLogLocalDataSource> local,
                                                 std::shared_ptr<ClientLogBatchBuilder> builder,
                                                 std::shared_ptr<ClientLogRemoteDataSource> remote, Clock &clock)
    : parts_(std::make_shared<Parts>(Parts{std::move(local), std::move(builder), std::move(remote), clock}))
{
}

QCoro::Task<> ClientLogRepositoryImpl::append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed,
                                              qint64 entryMaxBytes)
{
    return parts_->local->append(std::move(record), budgetBytes, markerAllowed, entryMaxBytes);
}

QCoro::Task<> ClientLogRepositoryImpl::clear()
{
    return parts_->local->clear();
}

QCoro::Task<qint64> ClientLogRepositoryImpl::count()
{
    return parts_->local->count();
}

QCoro::Task<QString> ClientLogRepositoryImpl::readDeviceId()
{
    return parts_->local->readDeviceId();
}

QCoro::Task<std::optional<ClientLogBuffer>> ClientLogRepositoryImpl::readBuffer()
{
    // The copy keeps the store alive during the wait, even if the repository goes away.
    auto local = parts_->local;
    const std::optional<Json> buffer = co_await local->readBuffer();
    // No buffer gives none, while a buffer without entries gives a result with the device id and
    // an empty list.
    if (!buffer)
        co_return std::nullopt;
    ClientLogBuffer result;
    result.deviceId = jsonString(buffer->at("device_id"));
    for (const Json &entry : buffer->at("logs"))
        result.entries.append(toBufferEntry(ClientLogEntryData::fromJson(entry)));
    co_return result;
}

QCoro::Task<ClientLogSendResult> ClientLogRepositoryImpl::send(ClientLogAppInfo app, qint64 batchMaxBytes,
                                                               qint64 batchMaxEntries, ClientLogSendReason reason)
{
    auto parts = parts_;
    // The upload starts only when upload_ calls this factory. It captures the shared parts and
    // copies of the arguments, not the repository, and runUpload takes them by value, so the
    // running coroutine does not depend on the lambda.
    auto factory = [parts, app, batchMaxBytes, batchMaxEntries, reason] {
        return runUpload(parts, app, batchMaxBytes, batchMaxEntries, reason);
    };
    co_return co_await upload_.run(std::move(factory));
}

} // namespace orlix
