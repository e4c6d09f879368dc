/*
 * Checks how buffered log entries become batches, how these reach a scripted backend, and whether
 * the answer drops them, keeps them or pauses sending. A test appends entries to the local source,
 * runs a send to its end, then compares the entry count, the stored values and the bodies
 * received. A batch without a final answer stays stored as text and is sent again byte for byte.
 * Retry pauses pass by moving a manual clock.
 */
#include "integration/diagnostics/diagnostics_backend.h"
#include "unit/data/diagnostics/buffer_fixture.h"

#include "data/mapper/client_log_batch_builder.h"
#include "data/repositories/client_log_repository_impl.h"
#include "data/source/remote/client_logs/client_log_api_service.h"
#include "support/manual_time.h"

namespace orlix::test {
namespace {

// The headers are left out when no value is given, so a 429 without Retry-After can be scripted
// too.
Json reply(int status, std::optional<const char *> retryAfter = std::nullopt)
{
    Json made = Json::object();
    made["status"] = status;
    if (retryAfter) {
        Json headers = Json::object();
        headers["Retry-After"] = *retryAfter;
        made["headers"] = headers;
    }
    return made;
}

// Sets no standing reply. The tests count on the backend accepting what comes after the list, so
// replies({reply(503)}) fails one send and lets the next through.
Json replies(std::initializer_list<Json> list)
{
    Json script = Json::object();
    script["replies"] = Json::array();
    for (const Json &item : list)
        script["replies"].push_back(item);
    return script;
}

class ClientLogUploadTest : public BufferFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        // Has to exist before makeRepository, which passes it on to the new repository.
        local = std::shared_ptr<ClientLogLocalDataSource>(makeSource());
        repository = makeRepository(backend.client());
    }

    // The client is a parameter so that a test can put an unreachable one over the same buffer.
    std::shared_ptr<ClientLogRepositoryImpl> makeRepository(std::shared_ptr<AppConfigServerApiClient> client)
    {
        return std::make_shared<ClientLogRepositoryImpl>(
            local, std::make_shared<ClientLogBatchBuilder>(time),
            std::make_shared<ClientLogRemoteDataSource>(std::make_shared<ClientLogApiService>(std::move(client))),
            time);
    }

    // Names run r0, r1, r2 in the order of appending, so a test can tell entries and their order
    // apart in a batch.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            runSync(local->append(record(QStringLiteral("r%1").arg(i)), 1'000'000, true));
    }

    // 262144 is the largest size of a batch body in bytes. maxEntries limits one batch and not the
    // whole send, which may go on with further batches.
    ClientLogSendResult send(qint64 maxEntries = 500)
    {
        return runSync(repository->send(info, 262144, maxEntries, ClientLogSendReason::periodic));
    }

    // A missing value reads as 0, the same as no counted failure.
    qint64 retryCount()
    {
        const auto value = stored(QStringLiteral("retry_count"));
        return value ? value->toLongLong() : 0;
    }

    DiagnosticsBackend backend;
    ManualTime time;
    // The first test compares these values as exact JSON text, so a change here has to be made
    // there as well.
    ClientLogAppInfo info{ClientLogPlatform::linuxOS, 7,
                          QStringLiteral("1.0.0"),    QStringLiteral("Debian 12"),
                          QStringLiteral("x86_64"),   QStringLiteral("en-US"),
                          ClientLogNetwork::other};
    std::shared_ptr<ClientLogLocalDataSource> local;
    std::shared_ptr<ClientLogRepositoryImpl> repository;
};

TEST_F(ClientLogUploadTest, AcceptedBatchLeavesTheBufferAndCarriesTheStoredText)
{
    fill(3);
    EXPECT_EQ(send(), ClientLogSendResult::sent);
    EXPECT_EQ(runSync(local->count()), 0);
    const QList<QByteArray> sent = backend.batches();
    ASSERT_EQ(sent.size(), 1);
    const Json batch = Json::parse(sent.first().toStdString());
    EXPECT_EQ(batch.at("reason"), "periodic");
    EXPECT_EQ(jsonText(batch.at("app")),
              R"({"platform":"linux","build":7,"version":"1.0.0","os":"Debian 12","model":"x86_64",)"
              R"("locale":"en-US","network":"other"})");
    EXPECT_EQ(batch.at("logs").size(), 3u);
    EXPECT_EQ(batch.at("logs").at(0).at("seq"), 1);
    // An empty buffer is reported without a request, which the unchanged number of batches
    // confirms.
    EXPECT_EQ(send(), ClientLogSendResult::empty);
    EXPECT_EQ(backend.batches().size(), 1);
}

// The expectations apply right after one send. Dropping a batch removes its entries too, so
// pendingKept false goes together with entriesLeft 0.
struct StatusCase {
    const char *name;
    Json script;
    ClientLogSendResult result;
    qint64 entriesLeft;
    qint64 counted;
    bool pendingKept;
};

TEST_F(ClientLogUploadTest, StatusTable)
{
    // 400 and 404 are final and cost the entries. The other statuses keep the batch and add one to
    // the retry count, and 429 also reports deferred.
    const StatusCase cases[] = {
        {"400 drops the batch", replies({reply(400)}), ClientLogSendResult::unavailable, 0, 0, false},
        {"404 drops the batch", replies({reply(404)}), ClientLogSendResult::unavailable, 0, 0, false},
        {"401 is counted", replies({reply(401)}), ClientLogSendResult::unavailable, 2, 1, true},
        {"408 is counted", replies({reply(408)}), ClientLogSendResult::unavailable, 2, 1, true},
        {"500 is counted", replies({reply(500)}), ClientLogSendResult::unavailable, 2, 1, true},
        {"302 is counted", replies({reply(302)}), ClientLogSendResult::unavailable, 2, 1, true},
        {"429 pauses", replies({reply(429, "120")}), ClientLogSendResult::deferred, 2, 1, true},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        runSync(local->clear());
        fill(2);
        backend.scriptLogs(c.script);
        EXPECT_EQ(send(), c.result);
        EXPECT_EQ(runSync(local->count()), c.entriesLeft);
        EXPECT_EQ(retryCount(), c.counted);
        EXPECT_EQ(stored(QStringLiteral("pending_batch")).has_value(), c.pendingKept);
        // Whatever stayed pending is finished by an accepted resend.
        time.advance(std::chrono::hours(1));
        if (c.pendingKept) {
            // The hour that has passed outlasts the 120 s asked for by the 429, so the resend is
            // not held back.
            EXPECT_EQ(send(), ClientLogSendResult::sent);
        }
        EXPECT_EQ(runSync(local->count()), 0);
    }
}

TEST_F(ClientLogUploadTest, NoAnswerKeepsTheBatchUncounted)
{
    fill(2);
    // Shares the buffer with the fixture's repository, so the batch left pending here is the one
    // sent below.
    auto offline = makeRepository(backend.unreachableClient());
    EXPECT_EQ(runSync(offline->send(info, 262144, 500, ClientLogSendReason::periodic)),
              ClientLogSendResult::unavailable);
    // Only an answer from the backend counts as a failure. Being offline does not bring the batch
    // closer to being dropped.
    EXPECT_EQ(retryCount(), 0);
    EXPECT_TRUE(stored(QStringLiteral("pending_batch")));
    const QByteArray pending = stored(QStringLiteral("pending_batch"))->toString().toUtf8();
    EXPECT_EQ(send(), ClientLogSendResult::sent);
    ASSERT_EQ(backend.batches().size(), 1);
    // The stored text is sent as it is and not built again, so the bytes have to match.
    EXPECT_EQ(backend.batches().first(), pending);
}

TEST_F(ClientLogUploadTest, TenthCountedFailureDropsTheBatch)
{
    fill(2);
    Json script = Json::object();
    script["standing"] = reply(500);
    backend.scriptLogs(script);
    // The clock stands still throughout: a 500 counts but sets no pause, unlike a 429. Nine
    // failures leave both entries in place, and the tenth removes them.
    for (int attempt = 1; attempt <= 9; ++attempt) {
        EXPECT_EQ(send(), ClientLogSendResult::unavailable);
        EXPECT_EQ(retryCount(), attempt);
        EXPECT_EQ(runSync(local->count()), 2);
    }
    EXPECT_EQ(send(), ClientLogSendResult::unavailable);
    EXPECT_EQ(runSync(local->count()), 0);
    EXPECT_FALSE(stored(QStringLiteral("pending_batch")));
    // Every attempt sent the very same batch.
    const QList<QByteArray> sent = backend.batches();
    ASSERT_EQ(sent.size(), 10);
    for (const QByteArray &body : sent)
        EXPECT_EQ(body, sent.first());
}

TEST_F(ClientLogUploadTest, RetryAfterPausesEveryTrigger)
{
    // A positive whole number is taken as it is, even 1. Zero, a negative number, other text and a
    // missing header all give 60 s.
    const std::pair<std::optional<const char *>, int> cases[] = {{"120", 120}, {"0", 60},  {std::nullopt, 60},
                                                                 {"abc", 60},  {"-5", 60}, {"1", 1}};
    for (const auto &[header, pause] : cases) {
        SCOPED_TRACE(header.value_or("(none)"));
        runSync(local->clear());
        fill(1);
        backend.scriptLogs(replies({reply(429, header)}));
        const int before = int(backend.batches().size());
        EXPECT_EQ(send(), ClientLogSendResult::deferred);
        // Stops one millisecond short of the end, so this send and the one after the next step lie
        // on either side of the limit.
        time.advance(std::chrono::seconds(pause) - std::chrono::milliseconds(1));
        EXPECT_EQ(send(), ClientLogSendResult::deferred);
        EXPECT_EQ(int(backend.batches().size()), before + 1); // no request while paused
        time.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(send(), ClientLogSendResult::sent);
        EXPECT_EQ(int(backend.batches().size()), before + 2);
    }
}

TEST_F(ClientLogUploadTest, RestartResendsThePendingBatchUnchanged)
{
    fill(3);
    backend.scriptLogs(replies({reply(503)}));
    EXPECT_EQ(send(), ClientLogSendResult::unavailable);
    repository.reset();
    // The repository is released first, so this drops the last reference the test holds before a
    // new source is made over the same buffer.
    local.reset();
    time.advance(std::chrono::minutes(5));
    local = std::shared_ptr<ClientLogLocalDataSource>(makeSource());
    repository = makeRepository(backend.client());
    // Added after the pending batch was fixed, so it must not slip into the resend. The same send
    // carries it in a second batch.
    runSync(local->append(record(QStringLiteral("later")), 1'000'000, true));
    EXPECT_EQ(send(), ClientLogSendResult::sent);
    const QList<QByteArray> sent = backend.batches();
    ASSERT_EQ(sent.size(), 3); // the failed one, its resend, then the later entry
    EXPECT_EQ(sent.at(0), sent.at(1));
    EXPECT_EQ(Json::parse(sent.at(2).toStdString()).at("logs").at(0).at("name"), "later");
}

TEST_F(ClientLogUploadTest, OneRunAtATimeAndAtMostThirtyBatches)
{
    fill(40);
    auto first = repository->send(info, 262144, 1, ClientLogSendReason::periodic);
    // Joins the run already going, so its own reason, threshold, does not appear in any batch.
    auto second = repository->send(info, 262144, 1, ClientLogSendReason::threshold);
    EXPECT_EQ(runSync(std::move(first)), ClientLogSendResult::deferred);
    EXPECT_EQ(runSync(std::move(second)), ClientLogSendResult::deferred);
    // At one entry per batch, 40 entries would need 40 batches. The run stops at 30, reports
    // deferred and leaves 10, which the next send takes.
    EXPECT_EQ(backend.batches().size(), 30);
    for (const QByteArray &body : backend.batches())
        EXPECT_EQ(Json::parse(body.toStdString()).at("reason"), "periodic");
    EXPECT_EQ(runSync(local->count()), 10);
    EXPECT_EQ(send(1), ClientLogSendResult::sent);
    EXPECT_EQ(runSync(local->count()), 0);
}

// An entry that no batch can carry (a valid 2 MB one, as an older build or
// a larger batch limit left it) ahead of good ones: it goes with a marker in
// its place, and the good ones upload on the next flush.
TEST_F(ClientLogUploadTest, AnEntryNoBatchCanCarryGoesAndTheGoodOnesUpload)
{
    // No batch limit is passed at append, so both oversized records get into the buffer, and the
    // send has to deal with them.
    runSync(local->append(record(QStringLiteral("huge"), 2'000'000), 10'000'000, true));
    runSync(local->append(record(QStringLiteral("huge too"), 300'000), 10'000'000, true));
    for (int i = 0; i < 5; ++i)
        runSync(local->append(record(QStringLiteral("r%1").arg(i)), 10'000'000, true));
    EXPECT_EQ(send(), ClientLogSendResult::sent);
    const QList<QByteArray> sent = backend.batches();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_LE(sent.first().size(), 262144);
    const Json logs = Json::parse(sent.first().toStdString()).at("logs");
    QStringList names;
    for (const Json &entry : logs)
        names << jsonString(entry.at("name"));
    // One marker stands for both dropped records and comes after the good entries, with the number
    // of records in its data.
    EXPECT_EQ(names.join(u','), QStringLiteral("r0,r1,r2,r3,r4,buffer_overflow"));
    const Json &marker = logs.back();
    EXPECT_EQ(jsonText(marker.at("data")), QStringLiteral(R"({"dropped":2})"));
    EXPECT_EQ(marker.at("level"), "warn");
    EXPECT_EQ(marker.at("type"), "state");
    EXPECT_EQ(marker.at("session_id"), "session");
    EXPECT_EQ(marker.at("ts"), "2023-11-14T22:13:20.000Z"); // the dropped entry's time
    EXPECT_EQ(runSync(local->count()), 0);

    // Without room for any batch there is nothing to drop: no limit, no upload.
    runSync(local->append(record(QStringLiteral("later")), 1'000'000, true));
    // A limit of 0 says nothing about the entry itself, so the entry stays in the buffer.
    EXPECT_EQ(runSync(repository->send(info, 0, 10, ClientLogSendReason::launch)), ClientLogSendResult::unavailable);
    EXPECT_EQ(runSync(local->count()), 1);
}

// What the recording side writes is refused at once when no batch could
// carry it, with the marker in its place.
TEST_F(ClientLogUploadTest, ARecordLargerThanABatchIsRefusedAtAppend)
{
    fill(2);
    // The last argument is the batch limit, and 300'000 bytes of data exceed 262144. The marker is
    // stored instead, so the count is 3: two records and the marker.
    runSync(local->append(record(QStringLiteral("huge"), 300'000), 10'000'000, true, 262144));
    EXPECT_EQ(runSync(local->count()), 3);
    EXPECT_EQ(send(), ClientLogSendResult::sent);
    const Json logs = Json::parse(backend.batches().last().toStdString()).at("logs");
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs.at(2).at("name"), "buffer_overflow");
    EXPECT_EQ(jsonText(logs.at(2).at("data")), QStringLiteral(R"({"dropped":1})"));
}

} // namespace
} // namespace orlix::test
