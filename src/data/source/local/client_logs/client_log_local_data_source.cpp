#include "data/source/local/client_logs/client_log_local_data_source.h"

#include "data/model/client_log_entry_data.h"
#include "data/source/local/client_logs/client_log_box.h"
#include "data/source/local/client_logs/client_log_identity_data_source.h"
#include "domain/repositories/client_log_repository.h"
#include "shared/async/async_serial_queue.h"
#include "shared/async/scheduler.h"
#include "shared/exceptions/error_categories.h"
#include "shared/log/log.h"
#include "shared/utils/iso_time.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <variant>

namespace orlix {

namespace {

const QString kEntryPrefix = QStringLiteral("entry:");
const QString kLastSeq = QStringLiteral("last_seq");
const QString kIdentityTag = QStringLiteral("identity_tag");
const QString kPendingBatch = QStringLiteral("pending_batch");
const QString kRetryAfter = QStringLiteral("retry_after");
const QString kRetryCount = QStringLiteral("retry_count");
const QString kLogName = QStringLiteral("ClientLogLocalDataSource");
// One keychain write reserves this many numbers.
constexpr qint64 kSeqBlock = 256;
// Free pages below this are not worth a pass (about 1 MB).
constexpr qint64 kCompactFreePages = 256;
// A file that cannot give pages back one by one is rewritten only when its
// content is small enough to copy in one step (about 8 MB).
constexpr qint64 kRewriteMaxPages = 2048;
// Tries of an append whose numbers another writer took meanwhile.
constexpr int kAppendTries = 4;

QString entryKey(qint64 seq)
{
    return kEntryPrefix + QString::number(seq);
}

// The sequence number of an "entry:" key, written as entryKey writes it.
std::optional<qint64> seqOfKey(const QString &key)
{
    const QStringView digits = QStringView(key).mid(kEntryPrefix.size());
    bool ok = false;
    const qint64 seq = digits.toLongLong(&ok);
    if (!ok || seq < 1 || digits != QString::number(seq))
        return std::nullopt;
    return seq;
}

qint64 utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

bool isText(const std::optional<QVariant> &value)
{
    return value && value->typeId() == QMetaType::QString;
}

bool isInteger(const std::optional<QVariant> &value)
{
    return value && value->typeId() == QMetaType::LongLong;
}

// The stored entry as JSON, when it is one that an upload can carry: a text,
// JSON, an entry by the reader's rules, under its own number.
std::optional<Json> readableEntry(qint64 seq, const std::optional<QVariant> &stored)
{
    if (!isText(stored))
        return std::nullopt;
    try {
        Json json = Json::parse(stored->toString().toStdString());
        if (ClientLogEntryData::fromJson(json).seq != seq)
            return std::nullopt;
        return json;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void reportDropped(qint64 count)
{
    if (count > 0)
        Log::w(QStringLiteral("Client log box: deleted %1 unreadable entries").arg(count), kLogName);
}

} // namespace

struct ClientLogLocalDataSource::State {
    std::shared_ptr<ClientLogIdentityDataSource> identity;
    QString boxFile;
    Scheduler *scheduler = nullptr;
    std::map<qint64, qint64> index; // sequence number → stored bytes
    AsyncSerialQueue queue;
    std::unique_ptr<ClientLogBox> box;
    std::optional<QString> deviceId;
    qint64 totalBytes = 0;
    qint64 nextSeq = 1;
    qint64 reservedUpTo = 0;
    qint64 deletedSinceCompaction = 0;
    std::optional<QString> unavailable; // why diagnostics are off for this run

    // Runs `body` after opening. A box that turns out damaged is set aside and
    // the body runs once more on a new one, so that what is being recorded is
    // not lost with it. Any other failure rebuilds the index (or, when even
    // that fails, makes the next operation open everything again) and goes
    // to the caller.
    template <typename T, typename Body>
    static QCoro::Task<T> guarded(std::shared_ptr<State> state, Body body)
    {
        std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> result;
        auto run = [&state, &body, &result]() -> QCoro::Task<> {
            co_await state->open();
            if constexpr (std::is_void_v<T>) {
                co_await body(*state);
                result.emplace();
            } else {
                result = co_await body(*state);
            }
            co_await state->compactAfterDeletes();
        };
        const Ending ending = co_await state->onNewBoxIfDamaged(run);
        if (ending.failure) {
            co_await state->recover();
            std::rethrow_exception(ending.failure);
        }
        if constexpr (!std::is_void_v<T>)
            co_return std::move(*result);
    }

    // How a run of onNewBoxIfDamaged ended: the failure, or none. (A task
    // cannot give an exception_ptr itself: it keeps its own beside its value.)
    struct Ending {
        std::exception_ptr failure;
    };

    // Runs `step`; when it finds the box damaged, sets the box aside and runs
    // it once more on a new one. Gives the failure that ended it, or none
    // when a run succeeded.
    template <typename Step>
    QCoro::Task<Ending> onNewBoxIfDamaged(Step step)
    {
        std::exception_ptr failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool damaged = false;
            try {
                co_await step();
                co_return Ending{};
            } catch (const ClientLogBoxDamagedError &) {
                failure = std::current_exception();
                damaged = true;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!damaged || attempt > 0)
                break;
            try {
                setDamagedBoxAside();
            } catch (...) {
                co_return Ending{std::current_exception()};
            }
        }
        co_return Ending{failure};
    }

    template <typename T, typename Body>
    static QCoro::Task<T> serial(std::shared_ptr<State> state, Body body)
    {
        auto job = [state, body]() { return guarded<T>(state, body); };
        co_return co_await state->queue.run(std::move(job));
    }

    // Lets the event loop run (input, painting, timers) before the next step.
    auto nextTurn() { return scheduler->delay(Scheduler::Duration::zero()); }

    QCoro::Task<> recover()
    {
        if (!box)
            co_return;
        try {
            co_await rebuildIndex();
        } catch (...) {
            deviceId.reset();
        }
    }

    void setDamagedBoxAside()
    {
        box.reset();
        deviceId.reset();
        index.clear();
        totalBytes = 0;
        const QString aside = ClientLogBox::setAside(boxFile);
        Log::w(QStringLiteral("Client log box: the file could not be used; moved to ") + aside +
                   QStringLiteral(" and started anew"),
               kLogName);
    }

    // Reads the index a page at a time; entries that cannot be read are
    // deleted on the way.
    QCoro::Task<> rebuildIndex()
    {
        index.clear();
        totalBytes = 0;
        std::optional<QString> after;
        for (;;) {
            const QList<ClientLogBox::StoredSize> page = box->sizes(kEntryPrefix, after, kRowsPerStep);
            QStringList unreadable;
            for (const ClientLogBox::StoredSize &stored : page) {
                const std::optional<qint64> seq = seqOfKey(stored.key);
                if (!seq || !stored.isText) {
                    unreadable << stored.key;
                    continue;
                }
                index[*seq] = stored.bytes;
                totalBytes += stored.bytes;
            }
            if (!unreadable.isEmpty()) {
                box->remove(unreadable);
                deletedSinceCompaction += unreadable.size();
                reportDropped(unreadable.size());
            }
            if (page.size() < kRowsPerStep)
                co_return;
            after = page.last().key;
            co_await nextTurn();
        }
    }

    QCoro::Task<> open()
    {
        if (unavailable)
            throw ClientLogsUnavailableError(*unavailable);
        if (box && deviceId)
            co_return;
        const std::exception_ptr failure = (co_await onNewBoxIfDamaged([this] { return openOnce(); })).failure;
        if (!failure)
            co_return;
        const ErrorObject error = ErrorObject::fromException(failure);
        unavailable = QStringLiteral("Client diagnostics are off: ") + error.text;
        box.reset();
        deviceId.reset();
        Log::e(*unavailable, kLogName, error);
        throw ClientLogsUnavailableError(*unavailable);
    }

    QCoro::Task<> openOnce()
    {
        if (!box)
            box = ClientLogBox::open(boxFile);
        co_await rebuildIndex();
        const auto stored = co_await identity->read();
        const QString id = stored ? stored->deviceId : QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 highestStored = index.empty() ? 0 : index.rbegin()->first;
        const qint64 reserved = stored ? stored->seq : 0;
        const QString tag =
            QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
        const bool belongs = box->value(kIdentityTag) == std::optional<QVariant>(QVariant(tag));
        const std::optional<QVariant> lastSeq = box->value(kLastSeq);
        qint64 base = reserved;
        if (belongs && isInteger(lastSeq) && lastSeq->toLongLong() >= 0)
            base = lastSeq->toLongLong();
        base = std::max(base, highestStored);
        // Another identity: its upload state is not ours to resend.
        if (!belongs)
            box->remove({kPendingBatch, kRetryAfter, kRetryCount});
        if (!stored)
            co_await identity->save(id, base);
        box->transaction([&] {
            // Never lower it: another writer of the file may have handed out
            // numbers while the keychain was answering.
            const std::optional<QVariant> now = box->value(kLastSeq);
            if (belongs && isInteger(now))
                base = std::max(base, now->toLongLong());
            box->put({{kLastSeq, QVariant(base)}, {kIdentityTag, QVariant(tag)}});
        });
        deviceId = id;
        reservedUpTo = std::max(base, reserved);
        nextSeq = base + 1;
    }

    // Makes the keychain cover every number up to `upTo` before any of them
    // is used. Another process of this device may have reserved further.
    QCoro::Task<> reserveUpTo(qint64 upTo)
    {
        const auto stored = co_await identity->read();
        if (stored && stored->deviceId == *deviceId && stored->seq >= upTo) {
            reservedUpTo = std::max(reservedUpTo, stored->seq);
            co_return;
        }
        const qint64 target = upTo + kSeqBlock - 1;
        co_await identity->save(*deviceId, target);
        reservedUpTo = target;
    }

    qint64 pendingBytes()
    {
        const std::optional<QVariant> pending = box->value(kPendingBatch);
        return isText(pending) ? utf8Size(pending->toString()) : 0;
    }

    void forget(const std::vector<qint64> &seqs)
    {
        for (const qint64 seq : seqs) {
            const auto found = index.find(seq);
            if (found == index.end())
                continue;
            totalBytes -= found->second;
            index.erase(found);
        }
        deletedSinceCompaction += qint64(seqs.size());
    }

    // Before an append that must evict more than one step's worth, the
    // oldest entries go a step at a time. Gives how many went.
    QCoro::Task<qint64> evictAhead(qint64 budget, qint64 entryBytes, qint64 entryMaxBytes)
    {
        const qint64 pending = pendingBytes();
        if (entryBytes + pending > budget || entryBytes > entryMaxBytes)
            co_return 0; // the entry is refused; nothing needs to go
        qint64 evicted = 0;
        for (;;) {
            const qint64 excess = totalBytes + entryBytes + pending - budget;
            std::vector<qint64> seqs;
            QStringList keys;
            qint64 freed = 0;
            for (auto it = index.begin(); it != index.end() && freed < excess && qint64(seqs.size()) < kRowsPerStep;
                 ++it) {
                seqs.push_back(it->first);
                keys << entryKey(it->first);
                freed += it->second;
            }
            // What is left fits in the append's own step.
            if (freed >= excess)
                co_return evicted;
            box->remove(keys);
            forget(seqs);
            evicted += qint64(seqs.size());
            co_await nextTurn();
        }
    }

    // What one append writes and deletes, worked out inside its transaction.
    struct AppendPlan {
        qint64 needsReservationUpTo = 0; // set: nothing was written
        qint64 lastSeq = 0;
        std::vector<qint64> evicted;
        std::vector<std::pair<qint64, qint64>> added; // sequence number, bytes
    };

    AppendPlan planAndWrite(const ClientLogRecord &record, qint64 budget, bool markerAllowed, qint64 entryMaxBytes,
                            qint64 evictedAhead)
    {
        AppendPlan plan;
        // The number is taken from the file, within the transaction: another
        // writer of this file may have used numbers since this one did.
        const std::optional<QVariant> storedLast = box->value(kLastSeq);
        const qint64 last =
            std::max(nextSeq - 1, isInteger(storedLast) && storedLast->toLongLong() > 0 ? storedLast->toLongLong() : 0);
        const qint64 seq = last + 1;
        if (seq > reservedUpTo) {
            plan.needsReservationUpTo = seq;
            return plan;
        }
        plan.lastSeq = seq;
        const QString entryText = ClientLogEntryData::fromRecord(seq, record).toText();
        const qint64 entryBytes = utf8Size(entryText);
        const qint64 pending = pendingBytes();
        qint64 total = totalBytes + entryBytes + pending;

        auto next = index.begin();
        qint64 dropped = evictedAhead;
        bool kept = true;
        if (entryBytes + pending > budget || entryBytes > entryMaxBytes) {
            // Nothing that could be evicted makes room for it, or no batch
            // could carry it: refuse only this entry rather than emptying
            // the buffer for nothing.
            kept = false;
            dropped += 1;
            total -= entryBytes;
        } else {
            for (; total > budget && next != index.end(); ++next) {
                plan.evicted.push_back(next->first);
                total -= next->second;
            }
            dropped += qint64(plan.evicted.size());
        }

        std::optional<std::pair<qint64, QString>> marker;
        if (dropped > 0 && markerAllowed) {
            const qint64 markerSeq = seq + 1;
            if (markerSeq > reservedUpTo) {
                plan = AppendPlan{};
                plan.needsReservationUpTo = markerSeq;
                return plan;
            }
            plan.lastSeq = markerSeq;
            QString markerText = makeOverflow(markerSeq, record, dropped).toText();
            // Older entries go for the marker too, but only when that makes it
            // fit; otherwise there is no marker (its number stays used).
            if (pending + utf8Size(markerText) + (kept ? entryBytes : 0) <= budget) {
                while (total + utf8Size(markerText) > budget && next != index.end()) {
                    plan.evicted.push_back(next->first);
                    total -= next->second;
                    ++next;
                    ++dropped;
                    markerText = makeOverflow(markerSeq, record, dropped).toText();
                }
            }
            if (total + utf8Size(markerText) <= budget)
                marker.emplace(markerSeq, markerText);
        }

        if (!plan.evicted.empty()) {
            QStringList keys;
            for (const qint64 seqToDrop : plan.evicted)
                keys.append(entryKey(seqToDrop));
            box->remove(keys);
        }
        QList<std::pair<QString, QVariant>> writes{{kLastSeq, QVariant(plan.lastSeq)}};
        if (kept) {
            writes.append(std::pair<QString, QVariant>(entryKey(seq), QVariant(entryText)));
            plan.added.emplace_back(seq, entryBytes);
        }
        if (marker) {
            writes.append(std::pair<QString, QVariant>(entryKey(marker->first), QVariant(marker->second)));
            plan.added.emplace_back(marker->first, utf8Size(marker->second));
        }
        box->put(writes);
        return plan;
    }

    QCoro::Task<> append(ClientLogRecord record, qint64 budget, bool markerAllowed, qint64 entryMaxBytes)
    {
        const qint64 likelyBytes = utf8Size(ClientLogEntryData::fromRecord(nextSeq, record).toText());
        const qint64 evictedAhead = co_await evictAhead(budget, likelyBytes, entryMaxBytes);
        for (int attempt = 1;; ++attempt) {
            AppendPlan plan;
            box->transaction([&] { plan = planAndWrite(record, budget, markerAllowed, entryMaxBytes, evictedAhead); });
            if (plan.needsReservationUpTo == 0) {
                forget(plan.evicted);
                for (const auto &[seq, bytes] : plan.added) {
                    index[seq] = bytes;
                    totalBytes += bytes;
                }
                nextSeq = plan.lastSeq + 1;
                co_return;
            }
            if (attempt == kAppendTries)
                throw ClientLogStorageError(QStringLiteral("Client log box: other writers kept taking the numbers"));
            // The block is reserved before any of its numbers is used.
            co_await reserveUpTo(plan.needsReservationUpTo);
        }
    }

    // Entries no batch can carry: `first` and every entry larger than
    // `entryMaxBytes`. An overflow marker in their place tells how many went.
    QCoro::Task<qint64> dropUnsendable(qint64 first, qint64 entryMaxBytes, ClientLogRecord trigger)
    {
        std::vector<qint64> seqs;
        QStringList keys;
        for (const auto &[seq, bytes] : index) {
            if (seq == first || bytes > entryMaxBytes) {
                seqs.push_back(seq);
                keys << entryKey(seq);
            }
        }
        if (seqs.empty())
            co_return 0;
        box->remove(keys);
        forget(seqs);
        // The marker takes far less than what went, so no budget applies.
        constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();
        co_await append(overflowRecord(trigger, qint64(seqs.size())), kNoLimit, false, kNoLimit);
        co_return qint64(seqs.size());
    }

    // Gives the room of deleted entries back to the file system and cuts the
    // journal, in steps. A failure here loses nothing and is only logged.
    QCoro::Task<> compactAfterDeletes()
    {
        if (deletedSinceCompaction == 0 || !box)
            co_return;
        deletedSinceCompaction = 0;
        try {
            ClientLogBox::Pages pages = box->pages();
            if (pages.free < kCompactFreePages)
                co_return;
            if (box->releasesIncrementally()) {
                while (pages.free > 0) {
                    const qint64 before = pages.free;
                    box->releaseFreePages(kPagesPerStep);
                    pages = box->pages();
                    if (pages.free >= before)
                        break;
                    co_await nextTurn();
                    if (!box)
                        co_return;
                }
            } else if (pages.total - pages.free <= kRewriteMaxPages) {
                box->rewrite();
            }
            box->truncateJournal();
        } catch (const std::exception &error) {
            Log::w(QStringLiteral("Client log box: could not give room back: ") + QString::fromUtf8(error.what()),
                   kLogName);
        }
    }

    QCoro::Task<std::optional<Json>> readBuffer(std::optional<qint64> maxEntries, std::optional<qint64> maxBytes)
    {
        Json logs = Json::array();
        qint64 taken = 0;
        std::vector<qint64> gone;
        QStringList unreadable;
        for (const auto &[seq, bytes] : index) {
            if (maxEntries && qint64(logs.size()) >= *maxEntries)
                break;
            if (maxBytes && !logs.empty() && taken + bytes > *maxBytes)
                break;
            const std::optional<QVariant> stored = box->value(entryKey(seq));
            std::optional<Json> entry = readableEntry(seq, stored);
            if (!entry) {
                // Deleted when it cannot be read; when it is not there at
                // all, another writer of the file removed it.
                gone.push_back(seq);
                if (stored)
                    unreadable << entryKey(seq);
                continue;
            }
            logs.push_back(std::move(*entry));
            taken += bytes;
        }
        if (!gone.empty()) {
            box->remove(unreadable);
            forget(gone);
            reportDropped(unreadable.size());
        }
        if (index.empty())
            co_return std::nullopt;
        Json buffer = Json::object();
        buffer["device_id"] = toJson(*deviceId);
        buffer["logs"] = std::move(logs);
        co_return buffer;
    }

    void dropUploadState() { box->remove({kPendingBatch, kRetryAfter, kRetryCount}); }

    // Whether the stored pending batch is this one (by its "id").
    bool isPending(const ClientLogBatchData &batch)
    {
        const std::optional<QVariant> stored = box->value(kPendingBatch);
        if (!isText(stored))
            return false;
        try {
            const Json json = Json::parse(stored->toString().toStdString());
            const auto id = json.is_object() ? json.find("id") : json.end();
            return json.is_object() && id != json.end() && id->is_string() && jsonString(*id) == batch.id;
        } catch (const Json::exception &) {
            return false;
        }
    }

    bool savePendingBatch(const ClientLogBatchData &batch)
    {
        if (box->value(kPendingBatch) || batch.deviceId != *deviceId)
            return false;
        for (const ClientLogEntryData &entry : batch.logs) {
            if (!index.contains(entry.seq))
                return false;
        }
        box->remove({kRetryAfter, kRetryCount});
        box->put({{kPendingBatch, QVariant(QString::fromUtf8(batch.text))}});
        return true;
    }

    std::optional<ClientLogBatchData> readPendingBatch()
    {
        const std::optional<QVariant> stored = box->value(kPendingBatch);
        if (!stored)
            return std::nullopt;
        QString problem = QStringLiteral("cannot be read");
        if (isText(stored)) {
            try {
                ClientLogBatchData batch = ClientLogBatchData::fromText(stored->toString().toUtf8());
                if (batch.deviceId == *deviceId)
                    return batch;
                problem = QStringLiteral("has a different identity");
            } catch (const std::exception &) {
            }
        }
        // It could never be sent: kept, it would hold back every later upload
        // and take its share of the budget for good. Its entries are still
        // in the buffer and go out in a new batch.
        dropUploadState();
        Log::w(QStringLiteral("Client log box: deleted a pending batch that ") + problem, kLogName);
        return std::nullopt;
    }

    void finishPendingBatch(const ClientLogBatchData &batch)
    {
        if (!isPending(batch))
            return;
        // Every entry of the batch goes, also one that only another writer of
        // the file has in its index.
        std::vector<qint64> seqs;
        for (const ClientLogEntryData &entry : batch.logs) {
            if (std::find(seqs.begin(), seqs.end(), entry.seq) == seqs.end())
                seqs.push_back(entry.seq);
        }
        QStringList keys;
        for (const qint64 seq : seqs)
            keys.append(entryKey(seq));
        keys << kPendingBatch << kRetryAfter << kRetryCount;
        box->remove(keys);
        forget(seqs);
    }

    qint64 recordFailedAttempt(const ClientLogBatchData &batch)
    {
        if (!isPending(batch))
            return 0;
        const std::optional<QVariant> stored = box->value(kRetryCount);
        const qint64 count = (isInteger(stored) ? stored->toLongLong() : 0) + 1;
        box->put({{kRetryCount, QVariant(count)}});
        return count;
    }

    void clear()
    {
        QStringList keys;
        for (const auto &entry : index)
            keys.append(entryKey(entry.first));
        keys << kPendingBatch << kRetryAfter << kRetryCount;
        box->remove(keys);
        deletedSinceCompaction += qint64(index.size());
        index.clear();
        totalBytes = 0;
    }
};

namespace {

// A body that does its work without waiting, as a task for the serial chain.
template <typename T, typename Work>
auto now(Work work)
{
    return [work](ClientLogLocalDataSource::State &state) -> QCoro::Task<T> {
        if constexpr (std::is_void_v<T>) {
            work(state);
            co_return;
        } else {
            co_return work(state);
        }
    };
}

} // namespace

ClientLogLocalDataSource::ClientLogLocalDataSource(std::shared_ptr<ClientLogIdentityDataSource> identity,
                                                   QString boxFile, Scheduler *scheduler)
    : state_(std::make_shared<State>())
{
    state_->identity = std::move(identity);
    state_->scheduler = scheduler ? scheduler : &Scheduler::system();
    state_->boxFile = boxFile.isEmpty() ? defaultBoxFile() : boxFile;
}

ClientLogLocalDataSource::~ClientLogLocalDataSource() = default;

QString ClientLogLocalDataSource::defaultBoxFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QLatin1String(kBoxName) + QStringLiteral(".sqlite"));
}

QCoro::Task<> ClientLogLocalDataSource::append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed,
                                               qint64 entryMaxBytes)
{
    auto body = [record, budgetBytes, markerAllowed, entryMaxBytes](State &state) {
        return state.append(record, budgetBytes, markerAllowed, entryMaxBytes);
    };
    return State::serial<void>(state_, std::move(body));
}

QCoro::Task<qint64> ClientLogLocalDataSource::dropUnsendable(qint64 first, qint64 entryMaxBytes,
                                                             ClientLogRecord trigger)
{
    auto body = [first, entryMaxBytes, trigger](State &state) {
        return state.dropUnsendable(first, entryMaxBytes, trigger);
    };
    return State::serial<qint64>(state_, std::move(body));
}

QCoro::Task<std::optional<Json>> ClientLogLocalDataSource::readBuffer(std::optional<qint64> maxEntries,
                                                                      std::optional<qint64> maxBytes)
{
    auto body = [maxEntries, maxBytes](State &state) { return state.readBuffer(maxEntries, maxBytes); };
    return State::serial<std::optional<Json>>(state_, std::move(body));
}

QCoro::Task<qint64> ClientLogLocalDataSource::count()
{
    return State::serial<qint64>(state_, now<qint64>([](State &state) { return qint64(state.index.size()); }));
}

QCoro::Task<QString> ClientLogLocalDataSource::readDeviceId()
{
    return State::serial<QString>(state_, now<QString>([](State &state) { return *state.deviceId; }));
}

QCoro::Task<> ClientLogLocalDataSource::clear()
{
    return State::serial<void>(state_, now<void>([](State &state) { state.clear(); }));
}

QCoro::Task<bool> ClientLogLocalDataSource::savePendingBatch(ClientLogBatchData batch)
{
    auto work = [batch](State &state) { return state.savePendingBatch(batch); };
    return State::serial<bool>(state_, now<bool>(std::move(work)));
}

QCoro::Task<std::optional<ClientLogBatchData>> ClientLogLocalDataSource::readPendingBatch()
{
    auto work = [](State &state) { return state.readPendingBatch(); };
    return State::serial<std::optional<ClientLogBatchData>>(state_,
                                                            now<std::optional<ClientLogBatchData>>(std::move(work)));
}

QCoro::Task<> ClientLogLocalDataSource::finishPendingBatch(ClientLogBatchData batch)
{
    auto work = [batch](State &state) { state.finishPendingBatch(batch); };
    return State::serial<void>(state_, now<void>(std::move(work)));
}

QCoro::Task<qint64> ClientLogLocalDataSource::recordFailedAttempt(ClientLogBatchData batch)
{
    auto work = [batch](State &state) { return state.recordFailedAttempt(batch); };
    return State::serial<qint64>(state_, now<qint64>(std::move(work)));
}

QCoro::Task<> ClientLogLocalDataSource::saveRetryAfter(ClientLogBatchData batch, QDateTime time)
{
    auto work = [batch, time](State &state) {
        if (state.isPending(batch))
            state.box->put({{kRetryAfter, QVariant(formatIsoTime(time))}});
    };
    return State::serial<void>(state_, now<void>(std::move(work)));
}

QCoro::Task<std::optional<QDateTime>> ClientLogLocalDataSource::readRetryAfter()
{
    auto work = [](State &state) -> std::optional<QDateTime> {
        const std::optional<QVariant> stored = state.box->value(kRetryAfter);
        if (!isText(stored))
            return std::nullopt;
        return parseIsoTime(stored->toString());
    };
    return State::serial<std::optional<QDateTime>>(state_, now<std::optional<QDateTime>>(std::move(work)));
}

} // namespace orlix
