/*
 * Checks the buffer's ordinary rules: numbering, identity, read limits, the byte budget and the
 * life of a pending batch. State lies in two places: the keychain item has the device id and the
 * highest number reserved, while the box has the entries, the last number used and the upload
 * state. Numbers are reserved in the keychain before they are used, so either place can be lost
 * without a number being given out twice. The tests work through a data source, then look into
 * both places directly, and make a new source where a restart is meant.
 */
#include "unit/data/diagnostics/buffer_fixture.h"

#include "data/model/client_log_entry_data.h"
#include "domain/repositories/client_log_repository.h"
#include "shared/log/log.h"

#include <QCryptographicHash>

#include <limits>

namespace orlix::test {
namespace {

using Contents = QList<std::pair<qint64, QString>>;

class ClientLogBufferTest : public BufferFixture {};

TEST_F(ClientLogBufferTest, FirstLaunchMakesAnIdentityAndReservesNumbersInBlocks)
{
    auto source = makeSource();
    const QString deviceId = runSync(source->readDeviceId());
    EXPECT_EQ(deviceId.size(), 36);
    // Making the identity reserves nothing yet; the first block is taken by the first append.
    EXPECT_EQ(jsonText(identity()), QStringLiteral(R"({"device_id":"%1","seq":0})").arg(deviceId));
    EXPECT_EQ(stored(QStringLiteral("last_seq")), QVariant(qint64(0)));
    // The box holds a SHA-256 of the device id in hex, not the id itself, under identity_tag.
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(deviceId.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(stored(QStringLiteral("identity_tag")), QVariant(tag));

    runSync(source->append(record(), 1'000'000, true));
    // The first append reserves 1 to 256 in one write to the keychain. The next 255 live off that
    // block, and number 257 needs the second one, which raises the value to 512.
    EXPECT_EQ(identity().at("seq"), 256);
    EXPECT_TRUE(stored(QStringLiteral("entry:1")));
    for (int i = 2; i <= 256; ++i)
        runSync(source->append(record(), 1'000'000, true));
    EXPECT_EQ(identity().at("seq"), 256);
    runSync(source->append(record(), 1'000'000, true));
    EXPECT_EQ(identity().at("seq"), 512);
    EXPECT_EQ(runSync(source->count()), 257);
    // The box records the number really used, 257, while the keychain already stands at 512.
    EXPECT_EQ(stored(QStringLiteral("last_seq")), QVariant(qint64(257)));
}

TEST_F(ClientLogBufferTest, LostBoxContinuesAboveTheReservedNumbers)
{
    {
        auto source = makeSource();
        runSync(source->append(record(), 1'000'000, true));
        // With the append above this makes 257 entries, just enough to open the second block.
        for (int i = 0; i < 256; ++i)
            runSync(source->append(record(), 1'000'000, true));
        EXPECT_EQ(identity().at("seq"), 512);
    }
    // The source was closed with the scope above, so nothing holds the file. The side files may
    // already be gone, hence their results are not checked.
    ASSERT_TRUE(QFile::remove(boxFile()));
    QFile::remove(boxFile() + QStringLiteral("-wal"));
    QFile::remove(boxFile() + QStringLiteral("-shm"));
    auto source = makeSource();
    runSync(source->append(record(QStringLiteral("after")), 1'000'000, true));
    // Without the box it is unknown how much of the block up to 512 was used, so the numbering
    // skips the rest and goes on at 513.
    EXPECT_EQ(stored(QStringLiteral("last_seq")), QVariant(qint64(513)));
    EXPECT_EQ(contents(*source), (Contents{{513, QStringLiteral("after")}}));
}

TEST_F(ClientLogBufferTest, LostKeychainItemKeepsEntriesDropsUploadStateAndNumbersAboveThem)
{
    QString oldId;
    {
        auto source = makeSource();
        oldId = runSync(source->readDeviceId());
        for (int i = 0; i < 3; ++i)
            runSync(source->append(record(), 1'000'000, true));
        // The batch names entry 1, which is in the buffer, and carries the current device id;
        // savePendingBatch() refuses it otherwise. The failed attempt then leaves a retry count to
        // be dropped later.
        ClientLogBatchData batch;
        batch.id = QStringLiteral("b1");
        batch.deviceId = oldId;
        batch.logs.append(ClientLogEntryData::fromRecord(1, record()));
        batch.text = QByteArrayLiteral(R"({"id":"b1"})");
        ASSERT_TRUE(runSync(source->savePendingBatch(batch)));
        runSync(source->recordFailedAttempt(batch));
    }
    // Only the keychain is emptied; the box keeps its three entries and the upload state of the
    // old device.
    keychain->entries.clear();
    auto source = makeSource();
    const QString newId = runSync(source->readDeviceId());
    EXPECT_NE(newId, oldId);
    // The new identity starts from the highest number in the box, 3, so the next entry gets 4 and
    // overwrites nothing.
    EXPECT_EQ(identity().at("seq"), 3);
    EXPECT_FALSE(stored(QStringLiteral("pending_batch")));
    EXPECT_FALSE(stored(QStringLiteral("retry_count")));
    runSync(source->append(record(QStringLiteral("new")), 1'000'000, true));
    EXPECT_EQ(contents(*source).size(), 4);
    EXPECT_EQ(contents(*source).last(), (std::pair<qint64, QString>{4, QStringLiteral("new")}));
    const std::optional<Json> buffer = runSync(source->readBuffer());
    // The kept entries now go out under the new device id, while the batch made for the old one
    // has been dropped.
    EXPECT_EQ(jsonString(buffer->at("device_id")), newId);
}

TEST_F(ClientLogBufferTest, ReopenedBoxKeepsEntriesAndNumbering)
{
    {
        auto source = makeSource();
        runSync(source->append(record(QStringLiteral("a")), 1'000'000, true));
        runSync(source->append(record(QStringLiteral("b")), 1'000'000, true));
    }
    // The box still knows that 2 was the last number used, so the next is 3, although the keychain
    // has reserved up to 256.
    auto source = makeSource();
    runSync(source->append(record(QStringLiteral("c")), 1'000'000, true));
    EXPECT_EQ(contents(*source),
              (Contents{{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}}));
}

TEST_F(ClientLogBufferTest, ClearEmptiesTheBufferAndNumberingGoesOn)
{
    auto source = makeSource();
    runSync(source->append(record(), 1'000'000, true));
    runSync(source->append(record(), 1'000'000, true));
    runSync(source->clear());
    EXPECT_EQ(runSync(source->count()), 0);
    // An empty buffer reads as no value at all, not as an object with an empty list.
    EXPECT_FALSE(runSync(source->readBuffer()));
    runSync(source->append(record(QStringLiteral("next")), 1'000'000, true));
    // Clearing removes the entries but not the last number, so 1 and 2 are not given out again.
    EXPECT_EQ(contents(*source), (Contents{{3, QStringLiteral("next")}}));
}

TEST_F(ClientLogBufferTest, ReadLimitsAlwaysGiveTheFirstEntry)
{
    auto source = makeSource();
    for (int i = 0; i < 5; ++i)
        runSync(source->append(record(), 1'000'000, true));
    // 10 bytes are fewer than any entry has. Without this rule one large entry at the front would
    // block all reading behind it.
    EXPECT_EQ(runSync(source->readBuffer(std::nullopt, 10))->at("logs").size(), 1u);
    EXPECT_EQ(runSync(source->readBuffer(3, std::nullopt))->at("logs").size(), 3u);
    // The limit counts the entries' own bytes and is inclusive: the exact sum gives two entries,
    // one byte less gives one.
    const qint64 two = entryBytes(1, record()) + entryBytes(2, record());
    EXPECT_EQ(runSync(source->readBuffer(std::nullopt, two))->at("logs").size(), 2u);
    EXPECT_EQ(runSync(source->readBuffer(std::nullopt, two - 1))->at("logs").size(), 1u);
}

// Budget arithmetic with entries of known sizes.
struct EvictionCase {
    const char *name;
    int pendingBytes; // size of a pending batch text stored before the append
    int newPadding;   // padding of the appended entry
    bool markerAllowed;
    // Bytes for the entries, the overflow marker and the pending batch taken together.
    qint64 budget;
    const char *after;                                         // the names in the buffer afterwards
    std::optional<qint64> dropped;                             // the marker's count, when one is written
    qint64 entryMaxBytes = std::numeric_limits<qint64>::max(); // what one batch can carry
};

TEST_F(ClientLogBufferTest, EvictionTable)
{
    // Three entries "e1".."e3" with 100 bytes of padding, then "new".
    const qint64 e = entryBytes(1, record(QStringLiteral("e1"), 100));
    // In the second row four entries need 4 * e + 1 bytes against 3 * e + 10. Dropping e1 makes
    // them fit, but leaves 9 bytes, too few for the marker, so e2 goes as well and the marker says
    // 2. In the third row no marker is allowed, so losing e1 is enough.
    const EvictionCase cases[] = {
        {"fits without eviction", 0, 100, true, 4 * e + 10, "e1,e2,e3,new", std::nullopt},
        {"oldest go, then more for the marker", 0, 100, true, 3 * e + 10, "e3,new,buffer_overflow", 2},
        {"marker not allowed: evicted silently", 0, 100, false, 3 * e + 10, "e2,e3,new", std::nullopt},
        {"entry larger than the budget is refused alone", 0, 5000, true, 3 * e + 300, "e1,e2,e3,buffer_overflow", 1},
        {"pending batch counts against the budget", int(e), 100, false, 4 * e + 10, "e2,e3,new", std::nullopt},
        // The mended case: the entry cannot fit beside a pending batch larger
        // than the budget; only it is refused, nothing older is lost.
        {"pending batch above the budget keeps the buffer", int(5 * e), 100, true, 4 * e, "e1,e2,e3", std::nullopt},
        // An entry no batch could carry would never leave the buffer.
        {"entry larger than a batch carries is refused alone", 0, 5000, true, 1'000'000, "e1,e2,e3,buffer_overflow", 1,
         1000},
        {"... silently without a marker", 0, 5000, false, 1'000'000, "e1,e2,e3", std::nullopt, 1000},
        {"entry as large as a batch carries is kept", 0, 100, true, 1'000'000, "e1,e2,e3,new", std::nullopt,
         entryBytes(4, record(QStringLiteral("new"), 100))},
    };
    for (const EvictionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new identity and an empty file, so that the entries are again numbered
        // 1 to 4 and the marker 5.
        keychain->entries.clear();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(boxFile() + suffix);
        auto source = makeSource();
        const QString deviceId = runSync(source->readDeviceId());
        for (int i = 1; i <= 3; ++i)
            runSync(source->append(record(QStringLiteral("e%1").arg(i), 100), 1'000'000, true));
        if (c.pendingBytes > 0) {
            ClientLogBatchData batch;
            batch.id = QStringLiteral("p");
            batch.deviceId = deviceId;
            const QByteArray head = QByteArrayLiteral(R"({"id":"p","pad":")");
            // Filled up to the exact size wanted: the opening part has 17 bytes and the closing
            // quote and brace 2, so a batch of 500 bytes gets 481 filling characters.
            batch.text = head + QByteArray(c.pendingBytes - head.size() - 2, 'x') + QByteArrayLiteral("\"}");
            ASSERT_EQ(batch.text.size(), c.pendingBytes);
            ASSERT_TRUE(runSync(source->savePendingBatch(batch)));
        }
        runSync(
            source->append(record(QStringLiteral("new"), c.newPadding), c.budget, c.markerAllowed, c.entryMaxBytes));

        const Json logs = runSync(source->readBuffer())->at("logs");
        QStringList names;
        qint64 total = 0;
        for (const Json &entry : logs) {
            names << jsonString(entry.at("name"));
            total += jsonText(entry).toUtf8().size();
        }
        EXPECT_EQ(names.join(u','), QLatin1String(c.after));
        // Where the pending batch alone is above the budget, no eviction could bring the sum below
        // it, so the check is left out.
        if (c.pendingBytes <= c.budget) {
            EXPECT_LE(total + c.pendingBytes, c.budget);
        }
        const Json &last = logs.back();
        if (c.dropped) {
            // The marker's data must hold the count and nothing else, so the whole text is
            // compared.
            EXPECT_EQ(jsonText(last.at("data")), QStringLiteral(R"({"dropped":%1})").arg(*c.dropped));
            EXPECT_EQ(last.at("level"), "warn");
            EXPECT_EQ(last.at("type"), "state");
            EXPECT_EQ(last.at("session_id"), "session");
            EXPECT_EQ(last.at("seq"), 5); // above the new entry's number, used even when refused
        } else {
            EXPECT_NE(last.at("name"), "buffer_overflow");
        }
    }
}

TEST_F(ClientLogBufferTest, PendingBatchGuards)
{
    auto source = makeSource();
    const QString deviceId = runSync(source->readDeviceId());
    runSync(source->append(record(), 1'000'000, true));
    ClientLogBatchData batch;
    batch.id = QStringLiteral("b1");
    batch.deviceId = deviceId;
    batch.logs.append(ClientLogEntryData::fromRecord(1, record()));
    batch.text = QByteArrayLiteral(R"({"id":"b1"})");

    // Each refusal starts from a copy of the good batch with one thing changed, so the change
    // alone explains the result.
    ClientLogBatchData otherDevice = batch;
    otherDevice.deviceId = QStringLiteral("someone-else");
    EXPECT_FALSE(runSync(source->savePendingBatch(otherDevice)));
    ClientLogBatchData unknownEntry = batch;
    // No entry 99 is in the buffer, and one unknown number is enough to refuse the batch even
    // though entry 1 is known.
    unknownEntry.logs.append(ClientLogEntryData::fromRecord(99, record()));
    EXPECT_FALSE(runSync(source->savePendingBatch(unknownEntry)));

    ASSERT_TRUE(runSync(source->savePendingBatch(batch)));
    ClientLogBatchData second = batch;
    second.id = QStringLiteral("b2");
    second.text = QByteArrayLiteral(R"({"id":"b2"})");
    EXPECT_FALSE(runSync(source->savePendingBatch(second)));
    // The first batch stays pending as it was: a second one must not replace it before it is
    // finished.
    EXPECT_EQ(stored(QStringLiteral("pending_batch")), QVariant(QStringLiteral(R"({"id":"b1"})")));

    // For a batch that is not the pending one the result is 0 and nothing is stored. For the
    // pending one each call gives the count so far.
    EXPECT_EQ(runSync(source->recordFailedAttempt(second)), 0);
    EXPECT_FALSE(stored(QStringLiteral("retry_count")));
    EXPECT_EQ(runSync(source->recordFailedAttempt(batch)), 1);
    EXPECT_EQ(runSync(source->recordFailedAttempt(batch)), 2);
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(1'700'000'120'000, Qt::UTC);
    // A late answer for another batch must not put off the pending one, so this call leaves no
    // time behind.
    runSync(source->saveRetryAfter(second, later));
    EXPECT_FALSE(runSync(source->readRetryAfter()));
    runSync(source->saveRetryAfter(batch, later));
    EXPECT_EQ(runSync(source->readRetryAfter()), later);

    // Finishing goes by the pending batch as well: b2 removes nothing. Finishing b1 deletes the
    // entry it carried and its whole upload state, including the retry time and count.
    runSync(source->finishPendingBatch(second));
    EXPECT_EQ(runSync(source->count()), 1);
    runSync(source->finishPendingBatch(batch));
    EXPECT_EQ(runSync(source->count()), 0);
    EXPECT_FALSE(stored(QStringLiteral("pending_batch")));
    EXPECT_FALSE(stored(QStringLiteral("retry_after")));
    EXPECT_FALSE(stored(QStringLiteral("retry_count")));
}

TEST_F(ClientLogBufferTest, BrokenIdentityTurnsDiagnosticsOffWithOneLoggedError)
{
    int reports = 0;
    Log::resetForTesting();
    // The handler refers to a local counter, so Log is reset again before the test ends.
    Log::setOnError([&reports](const ErrorObject &, const std::optional<StackTrace> &, const std::optional<QString> &,
                               bool) { ++reports; });
    // The inner function keeps only the pointer, which stays valid because the texts passed in are
    // string literals.
    const auto keyed = [](const char *text) {
        return [text](BufferFixture &f) {
            f.keychain->entries.insert(QString::fromLatin1(ClientLogIdentityDataSource::kKeychainItem), text);
        };
    };
    // The item must be an object with a device id that is not empty and a whole seq of zero or
    // more. A seq of 1.5 is refused here and not cut, as a wrong value could give out used numbers
    // again.
    const std::vector<std::pair<const char *, std::function<void(BufferFixture &)>>> cases = {
        {"keychain unavailable", [](BufferFixture &f) { f.keychain->failing = true; }},
        {"identity not JSON", keyed("{")},
        {"identity a list", keyed("[]")},
        {"identity without device", keyed(R"({"seq":1})")},
        {"identity with empty device", keyed(R"({"device_id":"","seq":1})")},
        {"identity with negative seq", keyed(R"({"device_id":"d","seq":-1})")},
        {"identity with fractional seq", keyed(R"({"device_id":"d","seq":1.5})")},
        {"identity with text seq", keyed(R"({"device_id":"d","seq":"1"})")},
    };
    for (const auto &[name, breakIt] : cases) {
        SCOPED_TRACE(name);
        // Also undoes the failing flag set by the first case, which would otherwise spoil the
        // later ones.
        keychain = std::make_shared<FakeKeychain>();
        QFile::remove(boxFile());
        QFile::remove(boxFile() + QStringLiteral("-wal"));
        QFile::remove(boxFile() + QStringLiteral("-shm"));
        breakIt(*this);
        reports = 0;
        auto source = makeSource();
        EXPECT_THROW(runSync(source->append(record(), 1'000'000, true)), ClientLogsUnavailableError);
        EXPECT_THROW(runSync(source->count()), ClientLogsUnavailableError);
        EXPECT_THROW(runSync(source->readDeviceId()), ClientLogsUnavailableError);
        // Three calls failed, yet just one error was logged: the source reports the broken
        // identity once and after that only throws.
        EXPECT_EQ(reports, 1);
    }
    Log::resetForTesting();
}

TEST_F(ClientLogBufferTest, FailedReservationLosesOnlyThatRecord)
{
    auto source = makeSource();
    // Creates the identity while the keychain still works, so the write that fails next is the
    // reservation of the first block.
    runSync(source->readDeviceId());
    keychain->failWrites = true;
    EXPECT_ANY_THROW(runSync(source->append(record(QStringLiteral("lost")), 1'000'000, true)));
    EXPECT_EQ(runSync(source->count()), 0);
    keychain->failWrites = false;
    runSync(source->append(record(QStringLiteral("kept")), 1'000'000, true));
    // The failed append used up no number: the next record gets 1, and the same source goes on
    // working without a restart.
    EXPECT_EQ(contents(*source), (Contents{{1, QStringLiteral("kept")}}));
}

} // namespace
} // namespace orlix::test
