#include "data/source/local/client_logs/client_log_local_data_source.h"

#include "data/model/client_log_entry_data.h"
#include "data/source/local/client_logs/client_log_box.h"
#include "data/source/local/client_logs/client_log_identity_data_source.h"
#include "domain/repositories/client_log_repository.h"
#include "shared/async/async_serial_queue.h"
#include "shared/exceptions/error_categories.h"
#include "shared/log/log.h"
#include "shared/utils/iso_time.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <map>

namespace orlix {

namespace {

const QString kEntryPrefix = QStringLiteral("entry:");
const QString kLastSeq = QStringLiteral("last_seq");
const QString kIdentityTag = QStringLiteral("identity_tag");
const QString kPendingBatch = QStringLiteral("pending_batch");
const QString kRetryAfter = QStringLiteral("retry_after");
const QString kRetryCount = QStringLiteral("retry_count");
// One keychain write reserves this many numbers.
constexpr qint64 kSeqBlock = 256;

QString entryKey(qint64 seq)
{
    return kEntryPrefix + QString::number(seq);
}

qint64 utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

[[noreturn]] void invalidEntry()
{
    throw FormatError(QStringLiteral("Invalid client log buffer entry"));
}

bool isText(const std::optional<QVariant> &value)
{
    return value && value->typeId() == QMetaType::QString;
}

bool isInteger(const std::optional<QVariant> &value)
{
    return value && value->typeId() == QMetaType::LongLong;
}

} // namespace

struct ClientLogLocalDataSource::State {
    std::shared_ptr<ClientLogIdentityDataSource> identity;
    QString boxFile;
    std::map<qint64, qint64> index; // sequence number → stored bytes
    AsyncSerialQueue queue;
    std::unique_ptr<ClientLogBox> box;
    std::optional<QString> deviceId;
    qint64 totalBytes = 0;
    qint64 nextSeq = 1;
    qint64 reservedUpTo = 0;
    std::optional<QString> unavailable; // why diagnostics are off for this run

    // Runs `body` after opening; a failure rebuilds the index (or, when even
    // that fails, makes the next operation open everything again) and goes
    // to the caller.
    template <typename T, typename Body>
    static QCoro::Task<T> guarded(std::shared_ptr<State> state, Body body)
    {
        std::exception_ptr failure;
        try {
            co_await state->open();
            co_return co_await body(*state);
        } catch (...) {
            failure = std::current_exception();
        }
        state->recover();
        std::rethrow_exception(failure);
    }

    template <typename T, typename Body>
    static QCoro::Task<T> serial(std::shared_ptr<State> state, Body body)
    {
        auto job = [state, body]() { return guarded<T>(state, body); };
        co_return co_await state->queue.run(std::move(job));
    }

    void recover()
    {
        if (!box)
            return;
        try {
            rebuildIndex();
        } catch (...) {
            deviceId.reset();
        }
    }

    void rebuildIndex()
    {
        index.clear();
        totalBytes = 0;
        for (const ClientLogBox::StoredSize &stored : box->sizes(kEntryPrefix)) {
            bool ok = false;
            const QStringView digits = QStringView(stored.key).mid(kEntryPrefix.size());
            const qint64 seq = digits.toLongLong(&ok);
            if (!ok || seq < 1 || !stored.isText || digits.startsWith(u'+') || digits.startsWith(u' '))
                invalidEntry();
            index[seq] = stored.bytes;
            totalBytes += stored.bytes;
        }
    }

    QCoro::Task<> open()
    {
        if (unavailable)
            throw ClientLogsUnavailableError(*unavailable);
        if (box && deviceId)
            co_return;
        try {
            if (!box)
                box = ClientLogBox::open(boxFile);
            rebuildIndex();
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
            box->put({{kLastSeq, QVariant(base)}, {kIdentityTag, QVariant(tag)}});
            deviceId = id;
            reservedUpTo = std::max(base, reserved);
            nextSeq = base + 1;
        } catch (...) {
            const ErrorObject error = ErrorObject::fromCurrentException();
            unavailable = QStringLiteral("Client diagnostics are off: ") + error.text;
            box.reset();
            deviceId.reset();
            Log::e(*unavailable, QStringLiteral("ClientLogLocalDataSource"), error);
            throw ClientLogsUnavailableError(*unavailable);
        }
    }

    QCoro::Task<qint64> allocateSeq()
    {
        const qint64 next = nextSeq;
        if (reservedUpTo < next) {
            // The block is reserved before any of its numbers is used.
            co_await identity->save(*deviceId, next + kSeqBlock - 1);
            reservedUpTo = next + kSeqBlock - 1;
        }
        nextSeq = next + 1;
        co_return next;
    }

    qint64 pendingBytes()
    {
        const std::optional<QVariant> pending = box->value(kPendingBatch);
        return isText(pending) ? utf8Size(pending->toString()) : 0;
    }

    QCoro::Task<> append(ClientLogRecord record, qint64 budget, bool markerAllowed)
    {
        const qint64 seq = co_await allocateSeq();
        const QString entryText = ClientLogEntryData::fromRecord(seq, record).toText();
        const qint64 entryBytes = utf8Size(entryText);
        const qint64 pending = pendingBytes();
        qint64 total = totalBytes + entryBytes + pending;

        std::vector<qint64> marked;
        auto next = index.begin();
        qint64 dropped = 0;
        bool kept = true;
        if (entryBytes + pending > budget) {
            // Nothing that could be evicted makes room for it: refuse only
            // this entry rather than emptying the buffer for nothing.
            kept = false;
            dropped = 1;
            total -= entryBytes;
        } else {
            for (; total > budget && next != index.end(); ++next) {
                marked.push_back(next->first);
                total -= next->second;
            }
            dropped = qint64(marked.size());
        }

        std::optional<std::pair<qint64, QString>> marker;
        if (dropped > 0 && markerAllowed) {
            const qint64 markerSeq = co_await allocateSeq();
            QString markerText = makeOverflow(markerSeq, record, dropped).toText();
            // Older entries go for the marker too, but only when that makes it
            // fit; otherwise there is no marker (its number stays used).
            if (pending + utf8Size(markerText) + (kept ? entryBytes : 0) <= budget) {
                while (total + utf8Size(markerText) > budget && next != index.end()) {
                    marked.push_back(next->first);
                    total -= next->second;
                    ++next;
                    ++dropped;
                    markerText = makeOverflow(markerSeq, record, dropped).toText();
                }
            }
            if (total + utf8Size(markerText) <= budget)
                marker.emplace(markerSeq, markerText);
        }

        if (!marked.empty()) {
            QStringList keys;
            for (const qint64 seqToDrop : marked)
                keys.append(entryKey(seqToDrop));
            box->remove(keys);
            for (const qint64 seqToDrop : marked) {
                totalBytes -= index[seqToDrop];
                index.erase(seqToDrop);
            }
        }
        QList<std::pair<QString, QVariant>> writes{{kLastSeq, QVariant(nextSeq - 1)}};
        if (kept)
            writes.append(std::pair<QString, QVariant>(entryKey(seq), QVariant(entryText)));
        if (marker)
            writes.append(std::pair<QString, QVariant>(entryKey(marker->first), QVariant(marker->second)));
        box->put(writes);
        if (kept) {
            index[seq] = entryBytes;
            totalBytes += entryBytes;
        }
        if (marker) {
            const qint64 markerBytes = utf8Size(marker->second);
            index[marker->first] = markerBytes;
            totalBytes += markerBytes;
        }
    }

    QCoro::Task<std::optional<Json>> readBuffer(std::optional<qint64> maxEntries, std::optional<qint64> maxBytes)
    {
        if (index.empty())
            co_return std::nullopt;
        Json logs = Json::array();
        qint64 taken = 0;
        for (const auto &[seq, bytes] : index) {
            if (maxEntries && qint64(logs.size()) >= *maxEntries)
                break;
            if (maxBytes && !logs.empty() && taken + bytes > *maxBytes)
                break;
            const std::optional<QVariant> stored = box->value(entryKey(seq));
            if (!isText(stored))
                invalidEntry();
            try {
                logs.push_back(Json::parse(stored->toString().toStdString()));
            } catch (const Json::exception &) {
                invalidEntry();
            }
            taken += bytes;
        }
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
        if (!isText(stored))
            throw FormatError(QStringLiteral("Invalid pending batch"));
        ClientLogBatchData batch = ClientLogBatchData::fromText(stored->toString().toUtf8());
        if (batch.deviceId != *deviceId)
            throw FormatError(QStringLiteral("Pending batch has a different identity"));
        return batch;
    }

    void finishPendingBatch(const ClientLogBatchData &batch)
    {
        if (!isPending(batch))
            return;
        QStringList keys;
        std::vector<qint64> present;
        for (const ClientLogEntryData &entry : batch.logs) {
            if (index.contains(entry.seq) && std::find(present.begin(), present.end(), entry.seq) == present.end())
                present.push_back(entry.seq);
        }
        for (const qint64 seq : present)
            keys.append(entryKey(seq));
        keys << kPendingBatch << kRetryAfter << kRetryCount;
        box->remove(keys);
        for (const qint64 seq : present) {
            totalBytes -= index[seq];
            index.erase(seq);
        }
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
                                                   QString boxFile)
    : state_(std::make_shared<State>())
{
    state_->identity = std::move(identity);
    state_->boxFile = boxFile.isEmpty() ? defaultBoxFile() : boxFile;
}

ClientLogLocalDataSource::~ClientLogLocalDataSource() = default;

QString ClientLogLocalDataSource::defaultBoxFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QLatin1String(kBoxName) + QStringLiteral(".sqlite"));
}

QCoro::Task<> ClientLogLocalDataSource::append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed)
{
    auto body = [record, budgetBytes, markerAllowed](State &state) {
        return state.append(record, budgetBytes, markerAllowed);
    };
    return State::serial<void>(state_, std::move(body));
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
