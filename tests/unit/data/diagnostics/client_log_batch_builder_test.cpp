/*
 * Builds upload batches from hand-made log entries and reads stored batches and entries back,
 * checking both the exact bytes and the errors. The builder tests pass entries and app data
 * through build() with a byte limit, an entry limit and a reason, then compare the batch's text
 * with its fields. The other tests give fromText() and fromJson() malformed input that must raise
 * FormatError, followed by loose forms that are accepted. The fixture holds one hand-driven clock
 * and one builder, so the send time in the text is known beforehand.
 */
#include "data/mapper/client_log_batch_builder.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/state_error.h"
#include "support/manual_time.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// The padding is plain ASCII, so each step of it adds exactly one byte to the entry's text. With
// padding 0 the data field stays unset and its key is missing from the text, which FormAndKeyOrder
// relies on.
ClientLogEntryData entry(qint64 seq, int padding = 0)
{
    ClientLogEntryData made;
    made.seq = seq;
    made.timestamp = QStringLiteral("2026-12-17T02:06:27.123456Z");
    made.sessionId = QStringLiteral("s");
    made.type = QStringLiteral("state");
    made.name = QStringLiteral("n");
    if (padding > 0) {
        Json data = Json::object();
        data["pad"] = std::string(std::size_t(padding), 'x');
        made.data = data;
    }
    return made;
}

ClientLogAppData app()
{
    ClientLogAppData made;
    made.platform = QStringLiteral("linux");
    made.build = 7;
    made.version = QStringLiteral("1.0.0");
    return made;
}

class ClientLogBatchBuilderTest : public ::testing::Test {
protected:
    // Must stay declared before the builder: members are initialised in the order of declaration,
    // and the builder is handed this clock.
    test::ManualTime time;
    ClientLogBatchBuilder builder{time};
};

TEST_F(ClientLogBatchBuilderTest, CountedSizeIsTheExactTextLength)
{
    // The padding runs from 7 to 350 bytes, so entries differ in size and a wrong count would not
    // cancel out from one entry to the next.
    QList<ClientLogEntryData> entries;
    for (int i = 1; i <= 50; ++i)
        entries.append(entry(i, i * 7));
    // The first three limits cut the list at different places. The last holds all 50 entries, so
    // the check for one more entry is skipped there.
    for (const qint64 limit : {qint64(600), qint64(2000), qint64(5000), qint64(100000)}) {
        const auto batch = builder.build(app(), QStringLiteral("d"), entries, limit, 500, QStringLiteral("launch"));
        ASSERT_TRUE(batch);
        EXPECT_LE(batch->text.size(), limit);
        // Serialising the batch again must give the same bytes; otherwise the limit would have
        // been applied to something other than what is kept in text.
        EXPECT_EQ(batch->text, jsonText(batch->toJson()).toUtf8());
        // One more entry would not have fitted.
        if (batch->logs.size() < entries.size()) {
            // The extra byte is the comma that joins another entry to the list. The size is taken
            // from the UTF-8 form, as the limit counts bytes and not characters.
            const qint64 next = entries.at(batch->logs.size()).toText().toUtf8().size() + 1;
            EXPECT_GT(batch->text.size() + next, limit);
        }
    }
}

TEST_F(ClientLogBatchBuilderTest, ByteBoundaryIsInclusive)
{
    const QList<ClientLogEntryData> entries{entry(1, 100), entry(2, 100)};
    const auto both = builder.build(app(), QStringLiteral("d"), entries, 1'000'000, 500, QStringLiteral("periodic"));
    ASSERT_TRUE(both);
    // A generous first build measures the two entries. That size can be used as the limit for
    // later builds because a new id has the same 36 characters and the clock stands still.
    const qint64 exact = both->text.size();
    EXPECT_EQ(builder.build(app(), QStringLiteral("d"), entries, exact, 500, QStringLiteral("periodic"))->logs.size(),
              2);
    // One byte less than the full size must cost the whole second entry, not cut it.
    EXPECT_EQ(
        builder.build(app(), QStringLiteral("d"), entries, exact - 1, 500, QStringLiteral("periodic"))->logs.size(), 1);
}

TEST_F(ClientLogBatchBuilderTest, FormAndKeyOrder)
{
    const auto batch = builder.build(app(), QStringLiteral("dev"), {entry(3)}, 10'000, 10, QStringLiteral("threshold"));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->id.size(), 36);
    // The id differs on each build and is filled in from the batch itself; all else is fixed text.
    // The level "info" comes from the entry's default, as entry() sets none, and the unset screen
    // and data leave no keys.
    EXPECT_EQ(
        QString::fromUtf8(batch->text),
        QStringLiteral(R"({"id":"%1","device_id":"dev","sent_at":"2023-11-14T22:13:20.000Z","reason":"threshold",)"
                       R"("app":{"platform":"linux","build":7,"version":"1.0.0"},"logs":[{"seq":3,)"
                       R"("ts":"2026-12-17T02:06:27.123456Z","session_id":"s","level":"info","type":"state",)"
                       R"("name":"n"}]})")
            .arg(batch->id));
    // Read back as a pending batch, it is the same text and the same batch.
    const ClientLogBatchData again = ClientLogBatchData::fromText(batch->text);
    EXPECT_EQ(again.text, batch->text);
    EXPECT_EQ(again.logs, batch->logs);
    EXPECT_EQ(again.app, batch->app);
    EXPECT_EQ(again.sentAt, batch->sentAt);
}

TEST_F(ClientLogBatchBuilderTest, EntryLimitsAndRefusals)
{
    QList<ClientLogEntryData> many;
    for (int i = 1; i <= 6000; ++i)
        many.append(entry(i));
    // 9000 entries are allowed by the argument, yet 5000 come back: the builder has a ceiling of
    // its own. The byte limit is far above what 6000 small entries need, so it plays no part here.
    EXPECT_EQ(builder.build(app(), QStringLiteral("d"), many, 10'000'000, 9000, QStringLiteral("launch"))->logs.size(),
              5000);
    EXPECT_EQ(builder.build(app(), QStringLiteral("d"), many, 10'000'000, 12, QStringLiteral("launch"))->logs.size(),
              12);
    // Having nothing to send is an ordinary result, an empty optional, while a limit of zero is an
    // error of the caller.
    EXPECT_FALSE(builder.build(app(), QStringLiteral("d"), {}, 1000, 10, QStringLiteral("launch")));
    EXPECT_THROW(builder.build(app(), QStringLiteral("d"), many, 0, 10, QStringLiteral("launch")), ArgumentError);
    EXPECT_THROW(builder.build(app(), QStringLiteral("d"), many, 1000, 0, QStringLiteral("launch")), ArgumentError);
    try {
        builder.build(app(), QStringLiteral("d"), {entry(1, 5000)}, 1000, 10, QStringLiteral("launch"));
        // Without this line the test would pass if build() returned normally, since the check in
        // the handler would not run.
        ADD_FAILURE() << "an oversized entry was taken";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Client log entry exceeds batch size limit"));
    }
}

TEST(ClientLogBatchDataTest, StoredBatchesAreReadStrictly)
{
    // After the two texts that are no object, each row spoils one thing in a batch: the type of
    // the id, the date, the reason, the platform, a missing build, the network, the type of logs,
    // an incomplete entry, and a build too large for an integer.
    const char *refused[] = {
        "not json",
        "[]",
        R"({"id":1,"device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"launch","app":{"platform":"linux","build":1},"logs":[]})",
        R"({"id":"b","device_id":"d","sent_at":"yesterday","reason":"launch","app":{"platform":"linux","build":1},"logs":[]})",
        R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"later","app":{"platform":"linux","build":1},"logs":[]})",
        R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"launch","app":{"platform":"beos","build":1},"logs":[]})",
        R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"launch","app":{"platform":"linux"},"logs":[]})",
        R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"launch","app":{"platform":"linux","build":1,"network":"5g"},"logs":[]})",
        R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"launch","app":{"platform":"linux","build":1},"logs":{}})",
        R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"launch","app":{"platform":"linux","build":1},"logs":[{"seq":1}]})",
        R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27Z","reason":"launch","app":{"platform":"linux","build":1e99},"logs":[]})",
    };
    for (const char *text : refused)
        EXPECT_THROW(ClientLogBatchData::fromText(QByteArray(text)), FormatError) << text;
    // The accepted side: a fractional build is cut to 12, a null os counts as absent, logs may be
    // empty, and sent_at keeps its microseconds.
    const ClientLogBatchData ticket = ClientLogBatchData::fromText(
        QByteArrayLiteral(R"({"id":"b","device_id":"d","sent_at":"2026-12-17T02:06:27.678901Z","reason":"ticket",)"
                          R"("app":{"platform":"macos","build":12.7,"os":null},"logs":[]})"));
    EXPECT_EQ(ticket.reason, QStringLiteral("ticket"));
    EXPECT_EQ(ticket.app.build, 12);
    EXPECT_EQ(ticket.sentAt, QStringLiteral("2026-12-17T02:06:27.678901Z"));
}

TEST(ClientLogEntryDataTest, EntriesAreReadStrictly)
{
    // Each text parses as JSON, so the FormatError has to come from fromJson() and not from the
    // parser. The last row holds a number beyond the range of qint64.
    const char *refused[] = {
        R"([])",
        R"({"ts":"t","session_id":"s","level":"info","type":"state","name":"n"})",
        R"({"seq":"1","ts":"t","session_id":"s","level":"info","type":"state","name":"n"})",
        R"({"seq":0,"ts":"t","session_id":"s","level":"info","type":"state","name":"n"})",
        R"({"seq":1,"ts":1,"session_id":"s","level":"info","type":"state","name":"n"})",
        R"({"seq":1,"ts":"t","session_id":"s","level":"verbose","type":"state","name":"n"})",
        R"({"seq":1,"ts":"t","session_id":"s","level":"info","type":"state","name":"n","screen":3})",
        R"({"seq":1,"ts":"t","session_id":"s","level":"info","type":"state","name":"n","data":[]})",
        R"({"seq":1e300,"ts":"t","session_id":"s","level":"info","type":"state","name":"n"})",
    };
    for (const char *text : refused)
        EXPECT_THROW(ClientLogEntryData::fromJson(Json::parse(text)), FormatError) << text;
    // A fraction is cut, 4.7 to 4, and null stands for an absent field. The ts value "t" passes as
    // well: an entry's time is only required to be text, while a batch's sent_at must be a date.
    const ClientLogEntryData read = ClientLogEntryData::fromJson(Json::parse(
        R"({"seq":4.7,"ts":"t","session_id":"s","level":"warn","type":"vpn","name":"n","screen":null,"data":null})"));
    EXPECT_EQ(read.seq, 4);
    EXPECT_EQ(read.level, ClientLogLevel::warn);
    EXPECT_FALSE(read.screen);
    EXPECT_FALSE(read.data);
}

} // namespace
} // namespace orlix
