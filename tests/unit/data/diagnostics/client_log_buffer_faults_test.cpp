/*
 * Spoils or crowds the SQLite file behind the log buffer and checks what a data source makes of
 * it. Most tests start from a fresh fake keychain and no files, change the file through
 * ClientLogBox, a raw connection or plain bytes, append through a source and read the buffer back.
 * Making another source on the same path and keychain plays the part of a restart. One test drives
 * the scheduler by hand to look into the file between two steps. The fixture counts errors
 * reported to Log, and the tests on damage expect that count to stay at zero.
 */
#include "unit/data/diagnostics/buffer_fixture.h"

#include "data/model/client_log_batch_data.h"
#include "data/model/client_log_entry_data.h"
#include "domain/repositories/client_log_repository.h"
#include "shared/async/scheduler.h"
#include "shared/log/log.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <set>

// The client-log buffer against what a real disk and a second process do to
// its file: damaged rows, damaged files, two writers, big files.

namespace orlix::test {
namespace {

using Contents = QList<std::pair<qint64, QString>>;

// Runs SQL on a file through a connection of its own, outside the box.
class RawFile {
public:
    // Qt keeps connections in one registry by name, and adding a name again replaces the older
    // connection. A fresh UUID lets several of these objects exist side by side.
    explicit RawFile(const QString &path)
        : name_(QStringLiteral("raw_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~RawFile()
    {
        // The handle is a temporary that is gone by the end of the statement; a handle still alive
        // would make removeDatabase() warn of a connection in use. The false keeps Qt from opening
        // the connection again.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    void exec(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }
    // Gives the first column of the first row, or -1 when there is no row. The query ends with the
    // function, so no unfinished read stays open on the file that the buffer is working on.
    qint64 number(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
        return query.next() ? query.value(0).toLongLong() : -1;
    }

private:
    QString name_;
};

// Turns of the event loop one at a time, so that a test sees the file
// between two steps of the buffer's work.
class StepScheduler final : public Scheduler {
public:
    // The delay is ignored: a callback waits until the test fires it. The returned handle has a
    // state of its own, so it has no hold on the queued callback.
    TimerHandle singleShot(Duration, Callback callback) override
    {
        waiting.push_back(std::move(callback));
        return TimerHandle(std::make_shared<orlix::detail::TimerState>());
    }
    TimerHandle periodic(Duration, Callback) override
    {
        ADD_FAILURE() << "the buffer has no periodic timers";
        return {};
    }
    void fireOne()
    {
        // The callback is taken off the queue before it runs, as it may queue the next step
        // itself. The queue must not be empty here; the caller checks that first.
        Callback next = std::move(waiting.front());
        waiting.pop_front();
        next();
    }
    // Oldest first, so steps run in the order in which they were asked for.
    std::deque<Callback> waiting;
};

class ClientLogBufferFaultsTest : public BufferFixture {
protected:
    void SetUp() override
    {
        Log::resetForTesting();
        // The handler captures the fixture and counts on it, so it must not outlive the test.
        Log::setOnError([this](const ErrorObject &, const std::optional<StackTrace> &, const std::optional<QString> &,
                               bool) { ++errorsLogged; });
    }
    // Takes the handler out while the fixture still exists; an error logged later would otherwise
    // count on a destroyed object.
    void TearDown() override { Log::resetForTesting(); }

    // The journal and shared-memory files go together with the database. SQLite could otherwise
    // apply an old journal to the file of the next case. Copies set aside go too, since the tests
    // count them.
    void removeBoxFiles()
    {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(boxFile() + suffix);
        for (const QString &aside : setAsideFiles())
            QFile::remove(QFileInfo(boxFile()).dir().filePath(aside));
    }
    QStringList setAsideFiles() const
    {
        // Gives bare file names in name order, so callers join them with the directory before
        // opening one.
        return QFileInfo(boxFile()).dir().entryList({QStringLiteral("client_log_buffer_v2.sqlite.damaged-*")},
                                                    QDir::Files, QDir::Name);
    }
    static QByteArray readAll(const QString &path)
    {
        // A file that cannot be opened reads as empty, the same as a file of no bytes.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeAll(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Rows in the form the box stores them: the key carries the number and the value is the
    // entry's JSON text. The range is half open, so from 1 and count 3 give entry:1 to entry:3.
    static std::vector<std::pair<QString, QVariant>> entryRows(qint64 from, qint64 count, int padding)
    {
        std::vector<std::pair<QString, QVariant>> rows;
        for (qint64 seq = from; seq < from + count; ++seq) {
            const QString text = ClientLogEntryData::fromRecord(seq, record(QStringLiteral("old"), padding)).toText();
            rows.emplace_back(QStringLiteral("entry:%1").arg(seq), QVariant(text));
        }
        return rows;
    }
    // What an upload would carry: every entry must read back as one.
    static void expectUploadable(ClientLogLocalDataSource &source)
    {
        // Looks at the first 50 entries at most. An empty buffer fails here as well, since
        // readBuffer() then gives no value.
        const std::optional<Json> buffer = runSync(source.readBuffer(50, std::nullopt));
        ASSERT_TRUE(buffer);
        for (const Json &entry : buffer->at("logs"))
            EXPECT_NO_THROW(ClientLogEntryData::fromJson(entry)) << jsonText(entry).toStdString();
    }
    // Gives 0 when the file cannot be examined, which differs from the expected 0600, so a missing
    // file fails the check too.
    static mode_t modeOf(const QString &path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    // Set back to zero by the tests for each of their cases, as one fixture serves the whole
    // table.
    int errorsLogged = 0;
};

// A row that breaks the rules is deleted; it neither switches diagnostics
// off nor holds back what comes after it.
TEST_F(ClientLogBufferFaultsTest, DamagedRowsAreDeletedAndLaterRecordsKept)
{
    struct Case {
        const char *name;
        const char *key;
        QVariant value;
    };
    // A perfectly good entry, wrong only because it is stored under entry:3 while its own number
    // is 9.
    const QString entryNine = ClientLogEntryData::fromRecord(9, record(QStringLiteral("nine"))).toText();
    // Keys such as 03 and +3 would pass a lenient conversion to a number, so they show that the
    // key's exact spelling matters. Many rows use entry:3 because a1 and a2 take 1 and 2, which
    // makes 3 the number of the next append.
    const Case cases[] = {
        {"key is no number", "entry:abc", QVariant(QStringLiteral("{}"))},
        {"number zero", "entry:0", QVariant(QStringLiteral("{}"))},
        {"number with a leading zero", "entry:03", QVariant(QStringLiteral("{}"))},
        {"number with a sign", "entry:+3", QVariant(QStringLiteral("{}"))},
        {"integer value", "entry:3", QVariant(qint64(7))},
        {"binary value", "entry:3", QVariant(QByteArray("\x00\xff\x10", 3))},
        {"null value", "entry:3", QVariant()},
        {"not JSON", "entry:3", QVariant(QStringLiteral("{\"seq\":3,"))},
        {"JSON but no entry", "entry:3", QVariant(QStringLiteral("{}"))},
        {"JSON list", "entry:3", QVariant(QStringLiteral("[1,2]"))},
        {"entry under another number", "entry:3", QVariant(entryNine)},
        {"first entry replaced by garbage", "entry:1", QVariant(QStringLiteral("\x01garbage"))},
    };
    for (const bool whileOpen : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (whileOpen ? " (while open)" : " (at start)"));
            // With the old keychain and no file, numbering would go on above the reserved block,
            // at 257, and entry:3 would no longer be the key of the next append.
            keychain = std::make_shared<FakeKeychain>();
            removeBoxFiles();
            errorsLogged = 0;
            auto source = makeSource();
            runSync(source->append(record(QStringLiteral("a1")), 1'000'000, true));
            runSync(source->append(record(QStringLiteral("a2")), 1'000'000, true));
            // Written through a separate box on the same file, so the source that is already open
            // is not told of the row.
            ClientLogBox::open(boxFile())->put({{QString::fromLatin1(c.key), c.value}});
            // The new source meets the row when it first reads the file; in the other round the
            // source that wrote a1 and a2 carries on.
            if (!whileOpen)
                source = makeSource();
            runSync(source->append(record(QStringLiteral("later")), 1'000'000, true));

            QStringList names;
            for (const auto &[seq, name] : contents(*source))
                names << name;
            // Damage under entry:1 overwrites a1, so that entry is truly lost. The other keys hit
            // no existing entry, and both older ones must survive.
            const QString kept = QString::fromLatin1(c.key) == QLatin1String("entry:1") ? QStringLiteral("a2,later")
                                                                                        : QStringLiteral("a1,a2,later");
            EXPECT_EQ(names.join(u','), kept);
            expectUploadable(*source);
            EXPECT_EQ(errorsLogged, 0);
            // The file keeps no bad row for the next start (one that came in
            // while running may have been written over by a good entry).
            auto restarted = makeSource();
            // The count must agree with the names read before, 3 in most cases and 2 where a1 was
            // overwritten; a bad row still counted would make it larger.
            EXPECT_EQ(runSync(restarted->count()), names.size());
            expectUploadable(*restarted);
            // Either the key is gone, or it holds a proper entry, as when "later" was given number
            // 3 and took the place of the damaged row.
            const std::optional<QVariant> left = stored(QString::fromLatin1(c.key));
            if (left) {
                EXPECT_NO_THROW(ClientLogEntryData::fromJson(Json::parse(left->toString().toStdString())));
            }
        }
    }
}

// A file that cannot be the box is moved aside, whole, and a new box made.
TEST_F(ClientLogBufferFaultsTest, DamagedFilesAreSetAsideAndANewBoxMade)
{
    // Fills the file through ClientLogBox itself, so its layout is the real one and only the later
    // damage is wrong.
    const auto validBox = [this](qint64 entries) {
        const std::vector<std::pair<QString, QVariant>> rows = entryRows(1, entries, 400);
        ClientLogBox::open(boxFile())->put(QList<std::pair<QString, QVariant>>(rows.begin(), rows.end()));
    };
    struct Case {
        const char *name;
        std::function<void()> breakIt;
        bool setAside;
    };
    // The sixteenth byte of the SQLite header text is its closing zero, so the length is given
    // explicitly; a plain string conversion would stop before it.
    const Case cases[] = {
        {"garbage bytes", [&] { writeAll(boxFile(), QByteArray(4096, 'z')); }, true},
        {"a few bytes", [&] { writeAll(boxFile(), QByteArrayLiteral("SQLite")); }, true},
        {"header then garbage",
         [&] { writeAll(boxFile(), QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\x7f')); }, true},
        {"truncated to half",
         [&] {
             validBox(400);
             const QByteArray whole = readAll(boxFile());
             // Makes sure that the rows are in the main file and not just in its journal;
             // otherwise the cut would leave nothing damaged worth testing.
             ASSERT_GT(whole.size(), 64 * 1024);
             writeAll(boxFile(), whole.left(whole.size() / 2));
         },
         true},
        {"pages overwritten",
         [&] {
             validBox(400);
             QByteArray whole = readAll(boxFile());
             // The first 12288 bytes stay as they were, so the file still begins like a valid
             // database and the damage lies further in.
             for (qsizetype i = 3 * 4096; i < 12 * 4096 && i < whole.size(); ++i)
                 whole[i] = char(i * 31);
             writeAll(boxFile(), whole);
         },
         true},
        {"another table layout",
         [&] { RawFile(boxFile()).exec(QStringLiteral("CREATE TABLE box(id INTEGER PRIMARY KEY, key TEXT, value)")); },
         true},
        {"key not the primary key",
         [&] { RawFile(boxFile()).exec(QStringLiteral("CREATE TABLE box(key TEXT, value)")); }, true},
        {"key of another type",
         [&] { RawFile(boxFile()).exec(QStringLiteral("CREATE TABLE box(key INTEGER PRIMARY KEY, value)")); }, true},
        {"empty file is simply a new box", [&] { writeAll(boxFile(), QByteArray()); }, false},
        {"other tables beside the box are fine",
         [&] {
             validBox(3);
             RawFile(boxFile()).exec(QStringLiteral("CREATE TABLE other(x)"));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keychain = std::make_shared<FakeKeychain>();
        removeBoxFiles();
        errorsLogged = 0;
        c.breakIt();
        // Taken before a source opens the file, to compare with the copy set aside.
        const QByteArray broken = readAll(boxFile());

        auto source = makeSource();
        runSync(source->append(record(QStringLiteral("later")), 1'000'000, true));
        runSync(source->append(record(QStringLiteral("later2")), 1'000'000, true));
        const Contents found = contents(*source);
        ASSERT_GE(found.size(), 2);
        // Only the last two are named here, as a box that was good all along may hold its older
        // entries before them.
        EXPECT_EQ(found.at(found.size() - 2).second, QStringLiteral("later"));
        EXPECT_EQ(found.last().second, QStringLiteral("later2"));
        EXPECT_EQ(errorsLogged, 0);

        const QStringList aside = setAsideFiles();
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1);
            // Kept as it was; only a database's header may show the journal
            // setting tried on it before the damage came to light.
            const QByteArray kept = readAll(QFileInfo(boxFile()).dir().filePath(aside.first()));
            EXPECT_EQ(kept.size(), broken.size());
            // An SQLite database header is 100 bytes long; everything behind it must be unchanged.
            EXPECT_TRUE(kept.mid(100) == broken.mid(100));
            // A file without the full header text, such as the one holding just "SQLite", has no
            // journal setting to change and must match byte for byte.
            if (!broken.startsWith("SQLite format 3")) {
                EXPECT_TRUE(kept == broken);
            }
            // Nothing is carried over from a damaged file: the new box holds the two fresh entries
            // and no others.
            EXPECT_EQ(found.size(), 2);
        } else {
            EXPECT_TRUE(aside.isEmpty());
        }
        // The new file serves the next run as well.
        auto restarted = makeSource();
        EXPECT_EQ(contents(*restarted), found);
        // The restart must not set a second file aside, which would mean that the new box was
        // itself taken for damaged.
        EXPECT_EQ(setAsideFiles().size(), aside.size());
    }
}

// Two processes of one user write one file: every entry gets its own number,
// and none overwrites another.
TEST_F(ClientLogBufferFaultsTest, TwoWritersNeverShareASequenceNumber)
{
    auto first = makeSource();
    auto second = makeSource();
    // Both writers together make 600 appends, so the numbering passes 256 and 512 and new blocks
    // are reserved while the other writer is active.
    constexpr int kEach = 300; // across a reserved block of 256
    for (int i = 0; i < kEach; ++i) {
        runSync(first->append(record(QStringLiteral("first")), 10'000'000, true));
        runSync(second->append(record(QStringLiteral("second")), 10'000'000, true));
    }
    // Also when their appends are under way at the same time.
    std::vector<QCoro::Task<>> together;
    // A QCoro task starts running when it is called, so all 40 appends are begun before the first
    // one is awaited.
    for (int i = 0; i < 20; ++i) {
        together.push_back(first->append(record(QStringLiteral("first")), 10'000'000, true));
        together.push_back(second->append(record(QStringLiteral("second")), 10'000'000, true));
    }
    for (QCoro::Task<> &task : together)
        runSync(std::move(task));

    auto reader = makeSource();
    const Contents found = contents(*reader);
    // 300 appends in turn and 20 at once from each writer make 640. An overwritten entry would
    // lower this count.
    ASSERT_EQ(found.size(), 2 * (kEach + 20));
    std::set<qint64> numbers;
    int fromFirst = 0;
    for (const auto &[seq, name] : found) {
        // The set drops repeated numbers, so its size equals that of the list only if each number
        // is used once.
        numbers.insert(seq);
        fromFirst += name == QLatin1String("first") ? 1 : 0;
    }
    EXPECT_EQ(numbers.size(), found.size());
    EXPECT_EQ(fromFirst, kEach + 20);
    // The keychain covers every number used, for a box lost later.
    EXPECT_GE(identity().at("seq").get<qint64>(), *numbers.rbegin());
    EXPECT_EQ(stored(QStringLiteral("last_seq")), QVariant(*numbers.rbegin()));
}

TEST_F(ClientLogBufferFaultsTest, FilesAreForTheOwnerOnly)
{
    // With this mask a file made without further care would be 0644, so the test does not depend
    // on the mask of whoever runs it. The mask belongs to the whole process and is put back at the
    // end.
    const mode_t before = ::umask(022);
    {
        // The source has to stay open during the checks: SQLite removes the journal and
        // shared-memory files when the last connection closes.
        auto source = makeSource();
        runSync(source->append(record(), 1'000'000, true));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            SCOPED_TRACE(suffix.toStdString());
            ASSERT_TRUE(QFileInfo::exists(boxFile() + suffix));
            EXPECT_EQ(modeOf(boxFile() + suffix), 0600u);
        }
        // Files an older version left readable by others are closed up.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            ASSERT_EQ(::chmod(QFile::encodeName(boxFile() + suffix).constData(), 0644), 0);
    }
    {
        // The main file now starts out as 0644, so opening an existing file must tighten its mode,
        // not just creating one.
        auto source = makeSource();
        runSync(source->append(record(), 1'000'000, true));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            SCOPED_TRACE(suffix.toStdString());
            EXPECT_EQ(modeOf(boxFile() + suffix), 0600u);
        }
    }
    // A new box made after a damaged one is set aside, too.
    removeBoxFiles();
    writeAll(boxFile(), QByteArray(4096, 'z'));
    ::chmod(QFile::encodeName(boxFile()).constData(), 0644);
    auto source = makeSource();
    runSync(source->append(record(), 1'000'000, true));
    EXPECT_EQ(modeOf(boxFile()), 0600u);
    ::umask(before);
}

// A file of many entries from an older run, and a budget that keeps few of
// them: the event loop gets a turn after every kRowsPerStep rows read or
// deleted, and the file and its journal end near the size of what stays.
TEST_F(ClientLogBufferFaultsTest, ABigBufferIsWorkedThroughInBoundedSteps)
{
    // Each entry is longer than 300 bytes, so a budget of 65536 bytes holds at most 218 of the
    // 20'000 and nearly all must go.
    constexpr qint64 kEntries = 20'000;
    constexpr qint64 kBudget = 64 * 1024;
    constexpr qint64 kStep = ClientLogLocalDataSource::kRowsPerStep;
    for (const bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile ? "file without incremental vacuum" : "file made by this version");
        keychain = std::make_shared<FakeKeychain>();
        removeBoxFiles();
        if (olderFile) {
            RawFile raw(boxFile());
            // Has to come before the first table: SQLite takes a change between no vacuum and
            // incremental vacuum at once only while the database is empty.
            raw.exec(QStringLiteral("PRAGMA auto_vacuum=NONE"));
            raw.exec(QStringLiteral("CREATE TABLE box(key TEXT PRIMARY KEY, value) WITHOUT ROWID"));
        }
        {
            std::vector<std::pair<QString, QVariant>> rows = entryRows(1, kEntries, 300);
            ClientLogBox::open(boxFile())->put(QList<std::pair<QString, QVariant>>(rows.begin(), rows.end()));
        }
        // The rows may lie in the main file or still in the journal, so the two sizes are added.
        const qint64 bigFile = QFileInfo(boxFile()).size() + QFileInfo(boxFile() + QStringLiteral("-wal")).size();
        ASSERT_GT(bigFile, kEntries * 300);

        // Declared before the source, which holds a pointer to it, and so destroyed after it.
        StepScheduler steps;
        ClientLogLocalDataSource source(std::make_shared<ClientLogIdentityDataSource>(keychain), boxFile(), &steps);
        auto outcome = std::make_shared<detail::Outcome<void>>();
        // The append is started but not waited for; its result lands in the outcome while the loop
        // below fires the steps one by one.
        detail::capture(source.append(record(QStringLiteral("new")), kBudget, true), outcome);
        const auto entriesInFile = [this] {
            // The semicolon follows the colon in ASCII, so this range covers every key that begins
            // with "entry:" and leaves out others such as last_seq.
            return RawFile(boxFile()).number(
                QStringLiteral("SELECT count(*) FROM box WHERE key >= 'entry:' AND key < 'entry;'"));
        };
        std::vector<qint64> seen{entriesInFile()};
        int turns = 0;
        while (!outcome->done) {
            // Work may also hang on Qt's own events, so these are run even when no step is waiting
            // yet.
            QCoreApplication::processEvents();
            if (steps.waiting.empty())
                continue;
            steps.fireOne();
            ++turns;
            seen.push_back(entriesInFile());
            // Ends the test with a failure if the append keeps asking for turns without finishing.
            ASSERT_LT(turns, 10'000);
        }
        ASSERT_FALSE(outcome->error);
        seen.push_back(entriesInFile());

        // Reading the index alone takes kEntries / kStep turns, evicting as many.
        EXPECT_GE(turns, 2 * (kEntries / kStep) - 2);
        // The differences are signed, so a turn that adds an entry gives a negative value and
        // passes. Only a large drop within one turn fails.
        for (std::size_t i = 1; i < seen.size(); ++i)
            EXPECT_LE(seen[i - 1] - seen[i], kStep + 8) << "between turn " << i - 1 << " and " << i;

        const std::optional<Json> buffer = runSync(source.readBuffer());
        const Json &logs = buffer->at("logs");
        qint64 total = 0;
        for (const Json &entry : logs)
            total += jsonText(entry).toUtf8().size();
        EXPECT_LE(total, kBudget);
        EXPECT_EQ(logs.at(logs.size() - 2).at("name"), "new");
        EXPECT_EQ(logs.back().at("name"), "buffer_overflow");
        // Two of the remaining entries, "new" and the marker, are not from the old file. If 150
        // remain, 148 are old ones and the marker must say 19'852.
        EXPECT_EQ(logs.back().at("data").at("dropped").get<qint64>() + qint64(logs.size()) - 2, kEntries);

        // The room of what went is given back, and the journal cut.
        const qint64 fileNow = QFileInfo(boxFile()).size();
        const qint64 journalNow = QFileInfo(boxFile() + QStringLiteral("-wal")).size();
        EXPECT_LT(fileNow, 512 * 1024) << "from " << bigFile;
        EXPECT_LT(journalNow, 512 * 1024);
        EXPECT_EQ(errorsLogged, 0);
    }
}

// A pending batch that can never be sent would hold back every upload and
// keep its share of the budget: it is dropped, its entries stay for a new one.
TEST_F(ClientLogBufferFaultsTest, AnUnsendablePendingBatchIsDropped)
{
    // Well formed in every respect but its device id. The check below proves that it reads as a
    // batch, so the device alone can be the reason for dropping it.
    ClientLogBatchData foreign;
    foreign.id = QStringLiteral("f1");
    foreign.deviceId = QStringLiteral("another-device");
    foreign.sentAt = QStringLiteral("2023-11-14T22:13:20.000Z");
    foreign.reason = QStringLiteral("periodic");
    foreign.app.platform = QStringLiteral("linux");
    foreign.app.build = 1;
    foreign.logs.append(ClientLogEntryData::fromRecord(1, record()));
    const QString foreignText = jsonText(foreign.toJson());
    ASSERT_NO_THROW(ClientLogBatchData::fromText(foreignText.toUtf8()));

    const std::pair<const char *, QVariant> cases[] = {
        {"not a batch", QVariant(QStringLiteral(R"({"id":"b1"})"))},
        {"not JSON", QVariant(QStringLiteral("{"))},
        {"an integer", QVariant(qint64(5))},
        {"another device's batch", QVariant(foreignText)},
    };
    for (const auto &[name, value] : cases) {
        SCOPED_TRACE(name);
        keychain = std::make_shared<FakeKeychain>();
        removeBoxFiles();
        auto source = makeSource();
        runSync(source->append(record(), 1'000'000, true));
        // Put straight into the box, as savePendingBatch() would refuse a batch of another device.
        // The retry count goes in too, to see that it leaves with the batch.
        ClientLogBox::open(boxFile())->put(
            {{QStringLiteral("pending_batch"), value}, {QStringLiteral("retry_count"), QVariant(qint64(2))}});
        // Reading is what drops the batch: afterwards neither the batch nor its retry count is
        // stored, while the entry is still counted.
        EXPECT_FALSE(runSync(source->readPendingBatch()));
        EXPECT_FALSE(stored(QStringLiteral("pending_batch")));
        EXPECT_FALSE(stored(QStringLiteral("retry_count")));
        EXPECT_EQ(runSync(source->count()), 1);
        EXPECT_EQ(errorsLogged, 0);
    }
}

} // namespace
} // namespace orlix::test
