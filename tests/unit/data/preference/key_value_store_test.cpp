/*
 * Checks a preference store kept in one JSON file, using real files in a temporary folder and
 * counting what reaches the error log. The fixture gives each test its own folder and a list of
 * reports, and most tests follow one path: arrange the file or folder, load a store, change it,
 * then load again to see what reached the disk. Two scope guards take away file privileges or room
 * to write, so failures of the system can be staged and undone within a test. Tests with two
 * stores, or with child processes started from this same binary, check that writers sharing a file
 * keep each other's values. The last tests skip the store and call the file reader directly, so
 * the exact verdict on a bad file can be compared.
 */
#include "data/preference/key_value_store.h"
#include "data/preference/preference_file_read.h"
#include "shared/log/log.h"
#include "support/child_process_part.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <filesystem>

#include <csignal>
#include <functional>
#include <random>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orlix {
namespace {

// Root reads any file whatever its permission bits say; for the length of a
// scope this thread does not, so a test sees what a user would.
class WithoutFileOverride {
public:
    // Reads the thread's capability sets, then writes them back with two bits cleared. If either
    // call fails, active_ stays false and the thread keeps the rights it had.
    WithoutFileOverride()
    {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the capability interface spreads 64 bits over two structs of 32. Both
        // capabilities cleared here have numbers below 32, so only the first struct changes, but
        // both must be passed.
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Only the effective set is lowered. The permitted set keeps both bits, which is what lets
        // the destructor raise them again without any further privilege.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    // Puts back the sets as they were read, and only if they were lowered, since saved_ holds
    // nothing useful after a failed read.
    ~WithoutFileOverride()
    {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    // A copy would restore the saved state a second time, possibly while another guard still needs
    // it lowered.
    WithoutFileOverride(const WithoutFileOverride &) = delete;
    WithoutFileOverride &operator=(const WithoutFileOverride &) = delete;

private:
    // Process id 0 means the calling thread, so other threads keep their rights, and the guard has
    // to be destroyed on the thread that made it.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// A full disk for the length of a scope: files of this process cannot grow
// past `bytes` (writes beyond fail with EFBIG instead of raising SIGXFSZ).
// Root is held to the limit as much as any user.
class FileSizeLimit {
public:
    // Lowers the soft limit and keeps the hard one, because an unprivileged process may raise its
    // soft limit again up to the hard limit but cannot raise the hard limit itself.
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return;
        // The signal is ignored before the limit drops. In the other order, a write in between
        // could end the whole test process.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{bytes, saved_.rlim_max};
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Undoes the steps in reverse: the limit goes up first, so no write can meet the low limit
    // with the old signal handling back in place.
    ~FileSizeLimit()
    {
        if (active_)
            setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    // Lets a test assert that the limit took hold. Without that check, a save that succeeds could
    // not be told from a limit that was never set.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool active_ = false;
};

// Each of the two writer processes sets this many keys, so the final check covers 2 * 40 = 80
// keys.
constexpr int kWritesPerProcess = 40;
// These two variables carry the file path and the key prefix from the parent test to the child,
// which has no other way to learn them.
const char *const kWriterFileVariable = "ORLIX_TEST_PREFERENCE_FILE";
const char *const kWriterNameVariable = "ORLIX_TEST_WRITER_NAME";

// Gives each test an empty temporary folder and gathers the reason of each error report in
// reports_, so a test can demand exactly one report or none.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Log state is global to the process, so whatever an earlier test left behind is cleared
        // before the new callback goes in.
        Log::resetForTesting();
        // A report that carries no reason is recorded as an empty string, so the number of reports
        // stays right.
        Log::setOnError([this](const ErrorObject &, const std::optional<StackTrace> &,
                               const std::optional<QString> &reason, bool) { reports_ << reason.value_or(QString()); });
    }
    // The error callback holds a pointer to this fixture, so it has to be gone before the fixture
    // is destroyed.
    void TearDown() override { Log::resetForTesting(); }

    // The config folder below the temporary one is not created here. Tests that need it call
    // writeFile or make it themselves, and the others see how the store copes without it.
    QString path() const { return dir_.filePath(QStringLiteral("config/preferences.json")); }

    // Creates the folder if needed and replaces the whole file. The bytes are flushed when the
    // local QFile is destroyed, so the file is complete once this returns.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Puts a plain file where the store's folder is, so every later save fails.
    void breakTheFolder()
    {
        // The folder has to go first, since a file cannot be created under a name that a folder
        // holds. Everything in it is lost, including the preference file.
        const QString folder = QFileInfo(path()).absolutePath();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
    QStringList reports_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAReloadWithAnyKeys)
{
    // Keys that a path-like or encoded storage could merge or mangle: "a/b" and "a//b" must stay
    // two keys, and a leading slash, "==" and Cyrillic letters must come back unchanged.
    const QStringList keys = {QStringLiteral("a/b"),   QStringLiteral("a//b"), QStringLiteral("/lead"),
                              QStringLiteral("x+y=="), QStringLiteral("ключ"), QStringLiteral("plain")};
    {
        auto store = KeyValueStore::load(path()); // the folder does not exist yet
        for (const QString &key : keys)
            ASSERT_TRUE(store->setString(key, QStringLiteral("value of ") + key));
        ASSERT_TRUE(store->setBool(QStringLiteral("flag"), true));
        // 2^53 + 1 is 9007199254740993, the first positive integer a double cannot hold. Passing
        // through a double would give 9007199254740992, so the reload check below proves that
        // integers keep full precision.
        ASSERT_TRUE(store->setInt(QStringLiteral("big"), (qint64(1) << 53) + 1));
        ASSERT_TRUE(store->setInt(QStringLiteral("negative"), -1'700'000'000'000));
        // The second item is a null string. Qt compares null and empty strings as equal, so the
        // check after the reload holds whichever of the two comes back, as long as the item is not
        // dropped.
        ASSERT_TRUE(store->setStringList(QStringLiteral("list"), {QStringLiteral("one"), QString()}));
        ASSERT_TRUE(store->setString(QStringLiteral("gone"), QStringLiteral("x")));
        ASSERT_TRUE(store->remove(QStringLiteral("gone")));
    }
    auto reloaded = KeyValueStore::load(path());
    for (const QString &key : keys)
        EXPECT_EQ(reloaded->getString(key), QStringLiteral("value of ") + key) << key.toStdString();
    // "a/" is a prefix of two stored keys but no key itself, so keys must match whole and not as
    // folders.
    EXPECT_FALSE(reloaded->contains(QStringLiteral("a/")));
    EXPECT_FALSE(reloaded->contains(QStringLiteral("gone")));
    EXPECT_EQ(reloaded->getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(reloaded->getInt(QStringLiteral("big")), (qint64(1) << 53) + 1);
    EXPECT_EQ(reloaded->getInt(QStringLiteral("negative")), -1'700'000'000'000);
    EXPECT_EQ(reloaded->getStringList(QStringLiteral("list")), QStringList({QStringLiteral("one"), QString()}));
    // Six keys from the list plus flag, big, negative and list make ten. The removed key must not
    // be counted.
    EXPECT_EQ(reloaded->keys().size(), keys.size() + 4);
    // Masks the group and other read bits and expects neither, so a saved file is not readable by
    // other users.
    EXPECT_EQ(QFile::permissions(path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_TRUE(reports_.isEmpty());
}

TEST_F(KeyValueStoreTest, AValueOfAnotherTypeAnswersNothing)
{
    // One value for each JSON kind, with numbers at the edges: 3.0 has no fraction and counts as
    // an integer, 1.5 has one, and 1e300 is whole but far outside 64 bits.
    writeFile(R"({"text": "5", "flag": true, "int": 7, "whole": 3.0, "fraction": 1.5, "huge": 1e300,
                 "list": ["a", "b"], "mixed": ["a", 1], "object": {"a": 1}, "null": null})");
    auto store = KeyValueStore::load(path());
    // The flags say which of the four typed getters must answer. No row sets more than one, so a
    // value is never converted: the text "5" gives no integer and 7 gives no string.
    struct Case {
        const char *key;
        bool isString, isBool, isInt, isList;
    };
    const Case cases[] = {
        {"text", true, false, false, false},      {"flag", false, true, false, false},
        {"int", false, false, true, false},       {"whole", false, false, true, false},
        {"fraction", false, false, false, false}, {"huge", false, false, false, false},
        {"list", false, false, false, true},      {"mixed", false, false, false, false},
        {"object", false, false, false, false},   {"null", false, false, false, false},
        {"absent", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(store->getString(key).has_value(), c.isString);
        EXPECT_EQ(store->getBool(key).has_value(), c.isBool);
        EXPECT_EQ(store->getInt(key).has_value(), c.isInt);
        EXPECT_EQ(store->getStringList(key).has_value(), c.isList);
    }
    EXPECT_EQ(store->getInt(QStringLiteral("whole")), 3);
    // A JSON null is a stored key although no getter answers for it, so contains() and a getter's
    // empty result are different questions.
    EXPECT_TRUE(store->contains(QStringLiteral("null")));
}

TEST_F(KeyValueStoreTest, AnUnusableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    // In turn: JSON cut off in the middle, an array at the top, no bytes at all, a bare string,
    // and bytes that are not UTF-8.
    const QByteArray contents[] = {"{\"a\": ", "[1, 2]", "", "\"text\"", "\xff\xfe{}"};
    for (const QByteArray &content : contents) {
        SCOPED_TRACE(content.toStdString());
        reports_.clear();
        // Starts each round without a folder. Otherwise copies set aside in earlier rounds would
        // be counted below.
        ASSERT_TRUE(QDir(QFileInfo(path()).absolutePath()).removeRecursively());
        writeFile(content);

        auto store = KeyValueStore::load(path());
        EXPECT_TRUE(store->keys().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path()));
        const QStringList aside = QDir(QFileInfo(path()).absolutePath())
                                      .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        // This must stop the test when it fails, because the lines below take the first entry of
        // the list.
        ASSERT_EQ(aside.size(), 1);
        // The name ends in eight date digits, a T and six time digits. The end anchor rules out
        // any further suffix when the name is not yet taken.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^preferences\\.json\\.corrupt-\\d{8}T\\d{6}\\z"))
                        .match(aside.first())
                        .hasMatch())
            << aside.first().toStdString();
        QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The bytes must match the bad input exactly, so whatever the user had can still be
        // recovered from the copy.
        EXPECT_EQ(kept.readAll(), content);
        ASSERT_EQ(reports_.size(), 1);
        EXPECT_TRUE(reports_.first().startsWith(QStringLiteral("[KeyValueStore] "))) << reports_.first().toStdString();

        // The store works on: the next write makes a fresh, valid file.
        ASSERT_TRUE(store->setString(QStringLiteral("k"), QStringLiteral("v")));
        EXPECT_EQ(KeyValueStore::load(path())->getString(QStringLiteral("k")), QStringLiteral("v"));
    }
}

// The time in the name has a resolution of one second, so two loads this close together usually
// want the same name. Two files at the end show that the second did not replace the first.
TEST_F(KeyValueStoreTest, ASecondCorruptionInTheSameSecondKeepsBothCopies)
{
    writeFile("first");
    KeyValueStore::load(path());
    writeFile("second");
    KeyValueStore::load(path());
    const QStringList aside =
        QDir(QFileInfo(path()).absolutePath()).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 2);
}

TEST_F(KeyValueStoreTest, AFailedSaveLeavesMemoryAsItWasAndTheRunGoesOnInMemory)
{
    auto store = KeyValueStore::load(path());
    ASSERT_TRUE(store->setString(QStringLiteral("kept"), QStringLiteral("old")));
    ASSERT_TRUE(store->setStringList(QStringLiteral("list"), {QStringLiteral("a")}));
    // Taken before the folder breaks, so the comparison at the end shows that neither the refused
    // save nor the later changes in memory were counted as saves.
    const int saves = store->saveCount();
    breakTheFolder();

    // The change that cannot be saved is refused whole...
    EXPECT_FALSE(store->setString(QStringLiteral("kept"), QStringLiteral("new")));
    EXPECT_EQ(store->getString(QStringLiteral("kept")), QStringLiteral("old"));
    // A key that the refused change did not touch must survive as well, so the failure does not
    // empty the store.
    EXPECT_EQ(store->getStringList(QStringLiteral("list")), QStringList{QStringLiteral("a")});
    // ...and the later ones hold for this run, in memory only.
    EXPECT_TRUE(store->isMemoryOnly());
    // From here on true means that the store holds the value, not that it reached the disk.
    EXPECT_TRUE(store->setString(QStringLiteral("added"), QStringLiteral("x")));
    EXPECT_TRUE(store->setInt(QStringLiteral("number"), 1));
    EXPECT_TRUE(store->remove(QStringLiteral("kept")));
    EXPECT_EQ(store->getString(QStringLiteral("added")), QStringLiteral("x"));
    EXPECT_EQ(store->getInt(QStringLiteral("number")), 1);
    EXPECT_FALSE(store->contains(QStringLiteral("kept")));
    EXPECT_EQ(store->saveCount(), saves);
    EXPECT_TRUE(reports_.isEmpty()) << "a warning: the callers report what failed for them";
}

TEST_F(KeyValueStoreTest, AMissingFileIsAnEmptyStoreAndNoProblem)
{
    auto store = KeyValueStore::load(path());
    EXPECT_TRUE(store->keys().isEmpty());
    EXPECT_EQ(store->filePath(), path());
    EXPECT_TRUE(reports_.isEmpty());
}

TEST_F(KeyValueStoreTest, DefaultPathIsInTheConfigFolder)
{
    EXPECT_EQ(KeyValueStore::defaultFilePath(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                                                    QStringLiteral("/preferences.json"));
}

TEST_F(KeyValueStoreTest, AnEditIsOneWriteOfAllItsChangesOrNone)
{
    auto store = KeyValueStore::load(path());
    ASSERT_TRUE(store->setString(QStringLiteral("gone"), QStringLiteral("x")));
    // Taken after the first write, so the difference measured below belongs to the edit alone.
    const int before = store->saveCount();
    // The callback works on a set of values and the store saves once after it returns: three
    // additions and one removal raise the save count by one.
    ASSERT_TRUE(store->edit([](PreferenceValues &values) {
        values.setString(QStringLiteral("a"), QStringLiteral("1"));
        values.setBool(QStringLiteral("b"), true);
        values.setStringList(QStringLiteral("c"), {QStringLiteral("x")});
        values.remove(QStringLiteral("gone"));
    }));
    EXPECT_EQ(store->saveCount(), before + 1);
    auto reloaded = KeyValueStore::load(path());
    EXPECT_EQ(reloaded->getString(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(reloaded->getBool(QStringLiteral("b")), true);
    EXPECT_FALSE(reloaded->contains(QStringLiteral("gone")));

    // Nothing changed, nothing written.
    ASSERT_TRUE(store->setString(QStringLiteral("a"), QStringLiteral("1")));
    // Removing an absent key counts as success and writes nothing, like setting a value that is
    // already there.
    ASSERT_TRUE(store->remove(QStringLiteral("never there")));
    EXPECT_EQ(store->saveCount(), before + 1);

    // With saving now impossible, the edit both changes an existing key and adds a new one.
    // Neither may show afterwards, so a caller never sees half an edit.
    breakTheFolder();
    EXPECT_FALSE(store->edit([](PreferenceValues &values) {
        values.setString(QStringLiteral("a"), QStringLiteral("2"));
        values.setString(QStringLiteral("d"), QStringLiteral("4"));
    }));
    EXPECT_EQ(store->getString(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_FALSE(store->contains(QStringLiteral("d")));
}

TEST_F(KeyValueStoreTest, TwoStoresOnOneFileSeeAndKeepEachOthersWrites)
{
    auto first = KeyValueStore::load(path());
    // Both stores load before anything is written, so each begins with an empty picture of the
    // file.
    auto second = KeyValueStore::load(path());
    ASSERT_TRUE(first->setString(QStringLiteral("from first"), QStringLiteral("1")));
    // Writing out only what this store loaded would erase the first store's key. The save has to
    // start from what the file holds now.
    ASSERT_TRUE(second->setString(QStringLiteral("from second"), QStringLiteral("2")));
    ASSERT_TRUE(first->setStringList(QStringLiteral("list"), {QStringLiteral("a")}));
    ASSERT_TRUE(second->edit([](PreferenceValues &values) {
        // The callback must be handed current values: the list was written by the other store, and
        // appending to a stale empty list would lose "a".
        QStringList list = values.getStringList(QStringLiteral("list")).value_or(QStringList());
        values.setStringList(QStringLiteral("list"), list << QStringLiteral("b"));
    }));

    EXPECT_EQ(first->getString(QStringLiteral("from second")), QStringLiteral("2"));
    EXPECT_EQ(second->getString(QStringLiteral("from first")), QStringLiteral("1"));
    EXPECT_EQ(first->getStringList(QStringLiteral("list")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    auto reloaded = KeyValueStore::load(path());
    EXPECT_EQ(reloaded->keys().size(), 3);
    EXPECT_TRUE(reports_.isEmpty());
}

TEST_F(KeyValueStoreTest, TheVersionMovesWithEveryChangeAndOnlyThen)
{
    auto store = KeyValueStore::load(path());
    auto other = KeyValueStore::load(path());
    // Versions are compared only for equal or different. Nothing here relies on them growing, or
    // on their meaning anything in another store.
    const quint64 empty = store->snapshot().version;
    EXPECT_EQ(store->snapshot().version, empty);

    ASSERT_TRUE(store->setString(QStringLiteral("a"), QStringLiteral("1")));
    const quint64 written = store->snapshot().version;
    EXPECT_NE(written, empty);
    ASSERT_TRUE(store->setString(QStringLiteral("a"), QStringLiteral("1"))); // changes nothing
    EXPECT_EQ(store->snapshot().version, written);
    EXPECT_EQ(store->snapshot().version, written);

    // Another process's write.
    ASSERT_TRUE(other->setString(QStringLiteral("a"), QStringLiteral("22")));
    // Kept across the removal below to show that a snapshot does not follow later changes.
    const KeyValueStore::Snapshot seen = store->snapshot();
    EXPECT_NE(seen.version, written);
    EXPECT_EQ(seen.values.getString(QStringLiteral("a")), QStringLiteral("22"));

    // A snapshot keeps the values it was taken with.
    ASSERT_TRUE(store->remove(QStringLiteral("a")));
    EXPECT_EQ(seen.values.getString(QStringLiteral("a")), QStringLiteral("22"));
    EXPECT_FALSE(store->snapshot().values.contains(QStringLiteral("a")));
    EXPECT_NE(store->snapshot().version, seen.version);
    EXPECT_TRUE(reports_.isEmpty());
}

// Reads tell the file's versions apart by its time alone, so every save
// leaves a later time than the file it replaced had: two saves of one size
// within one tick of the file-system clock, or after the clock was set back.
TEST_F(KeyValueStoreTest, EverySaveOfAnotherStoreIsSeenAtTheNextRead)
{
    auto reader = KeyValueStore::load(path());
    auto writer = KeyValueStore::load(path());
    // The value alternates, so a reader left one save behind gives the wrong word at once. The
    // last round has i = 29, which leaves "odd" in the file for the checks below.
    for (int i = 0; i < 30; ++i) {
        const QString value = i % 2 ? QStringLiteral("odd") : QStringLiteral("even");
        ASSERT_TRUE(writer->setString(QStringLiteral("a"), value));
        ASSERT_EQ(reader->getString(QStringLiteral("a")), value) << "save " << i;
    }

    // A file dated ahead of the clock (the clock was set back since).
    const std::filesystem::path file(QFile::encodeName(path()).toStdString());
    const auto ahead = std::filesystem::last_write_time(file) + std::chrono::hours(1);
    // Changes the date and not the content, so the reader must still give the same value
    // afterwards.
    std::filesystem::last_write_time(file, ahead);
    ASSERT_EQ(reader->getString(QStringLiteral("a")), QStringLiteral("odd"));
    // "one" is as long as "odd", so the file keeps its size and only the time can give the change
    // away.
    ASSERT_TRUE(writer->setString(QStringLiteral("a"), QStringLiteral("one")));
    // A save stamped by the clock would be about an hour older than the file it replaced. The
    // store has to move its time past that one.
    EXPECT_GT(std::filesystem::last_write_time(file), ahead);
    EXPECT_EQ(reader->getString(QStringLiteral("a")), QStringLiteral("one"));
    EXPECT_TRUE(reports_.isEmpty());
}

// Another process writes as a program would: a new file renamed over the old
// one, or the old one rewritten in place. Either is dated ahead, as a file
// written within the tick of the last save has to be to be told apart.
struct ForeignWrite {
    const char *name;
    bool inPlace;
};

void writeAsAnotherProcess(const QString &path, const QByteArray &content, bool inPlace, std::chrono::minutes ahead)
{
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    // Computed before the write, because afterwards the path leads to a file with a fresh time and
    // the old one can no longer be read.
    const auto dated = std::filesystem::last_write_time(file) + ahead;
    if (inPlace) {
        // Truncating keeps the same file on disk, while the other branch puts a new one under the
        // name. A watch on the file experiences these as different events.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(content), content.size());
    } else {
        // Writes to a temporary file, which commit() renames over the target, so a reader sees the
        // old content or the new and no mixture.
        QSaveFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(content), content.size());
        ASSERT_TRUE(out.commit());
    }
    // Set after both branches have closed their file. Bytes flushed at closing would otherwise
    // replace this date with the current time.
    std::filesystem::last_write_time(file, dated);
}

TEST_F(KeyValueStoreTest, AnotherProcessesWriteIsSeenOnceTheEventLoopHasTurned)
{
    writeFile(R"({"a": "start"})");
    auto reader = KeyValueStore::load(path());
    ASSERT_EQ(reader->getString(QStringLiteral("a")), QStringLiteral("start"));
    int minutes = 0;
    // The order matters: a write after the first rename shows that replacing the file did not end
    // the notices, and the last round repeats the rename after a rewrite in place.
    for (const ForeignWrite &write : {ForeignWrite{"renamed over", false}, ForeignWrite{"in place", true},
                                      ForeignWrite{"renamed over again", false}}) {
        SCOPED_TRACE(write.name);
        const QString value = QString::fromLatin1(write.name);
        // The minutes count from the file's present time, so the rounds add up: 1, then 1 + 2 = 3,
        // then 6 minutes past the first file. Each version is later than the one before.
        writeAsAnotherProcess(path(), R"({"a": ")" + value.toUtf8() + R"("})", write.inPlace,
                              std::chrono::minutes(++minutes));
        QDeadlineTimer deadline(std::chrono::seconds(5));
        // Notices arrive through the event loop, so it has to be turned between reads. The
        // deadline turns a missing notice into a failed check instead of an endless wait.
        while (reader->getString(QStringLiteral("a")) != value && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        EXPECT_EQ(reader->getString(QStringLiteral("a")), value);
    }
    EXPECT_TRUE(reports_.isEmpty());
}

// A read while no notice came answers from memory without looking at the file
// (a request reads several preferences): another process's write waits for
// the loop to deliver the watch's notice; this process's own is seen at once.
TEST_F(KeyValueStoreTest, ReadsTrustMemoryUntilAChangeIsNoticed)
{
    writeFile(R"({"a": "start"})");
    auto reader = KeyValueStore::load(path());
    ASSERT_EQ(reader->getString(QStringLiteral("a")), QStringLiteral("start"));
    // No events are processed between this write and the next read, so the notice cannot have been
    // delivered yet.
    writeAsAnotherProcess(path(), R"({"a": "foreign"})", false, std::chrono::minutes(1));
    EXPECT_EQ(reader->getString(QStringLiteral("a")), QStringLiteral("start")) << "a read looked at the file";

    auto writer = KeyValueStore::load(path());
    // This save takes in the foreign value from the file. When the reader then notices the save it
    // reads the whole file, which is why "a" changes below along with "b".
    ASSERT_TRUE(writer->setString(QStringLiteral("b"), QStringLiteral("own")));
    EXPECT_EQ(reader->getString(QStringLiteral("b")), QStringLiteral("own"));
    EXPECT_EQ(reader->getString(QStringLiteral("a")), QStringLiteral("foreign"));
}

// Run by TwoProcessesLoseNoAcknowledgedWrite in a process of its own: loads
// the store, says so, waits for the start signal, then writes its keys.
ORLIX_CHILD_PROCESS_PART(KeyValueStoreWriterWritesItsKeys)
{
    const QString file = qEnvironmentVariable(kWriterFileVariable);
    const QString name = qEnvironmentVariable(kWriterNameVariable);
    // Without the variables set by the parent there is no file to work on, so the part fails here.
    ASSERT_FALSE(file.isEmpty());
    auto store = KeyValueStore::load(file);
    // Created only after the load, so its existence tells the parent that this process holds its
    // own picture of the file.
    QFile ready(file + QLatin1Char('.') + name + QStringLiteral(".ready"));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!QFileInfo::exists(file + QStringLiteral(".go")) && !deadline.hasExpired())
        QThread::msleep(1);
    // The prefix differs between the processes, giving first-0 to first-39 and second-0 to
    // second-39, so no key is written by both and a missing one means a lost write.
    for (int i = 0; i < kWritesPerProcess; ++i)
        ASSERT_TRUE(store->setString(name + QString::number(i), QStringLiteral("acknowledged")));
}

TEST_F(KeyValueStoreTest, TwoProcessesLoseNoAcknowledgedWrite)
{
    // The children put their ready files beside the preference file before any store has saved, so
    // the folder must exist by then.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QStringList names = {QStringLiteral("first-"), QStringLiteral("second-")};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString &name : names) {
        // A QProcess can be neither copied nor moved, so the vector holds pointers.
        auto writer = std::make_unique<QProcess>();
        // Starts from the parent's environment. A fresh one would leave the child with just the
        // two variables.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWriterFileVariable), path());
        environment.insert(QString::fromLatin1(kWriterNameVariable), name);
        writer->setProcessEnvironment(environment);
        // The child's error output appears with the parent's, so its failures can be read, while
        // its normal test output is dropped.
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->setStandardOutputFile(QProcess::nullDevice());
        writer->start(QCoreApplication::applicationFilePath(),
                      test::childProcessPartArguments("KeyValueStoreWriterWritesItsKeys"));
        ASSERT_TRUE(writer->waitForStarted(10'000));
        writers.push_back(std::move(writer));
    }
    // Both hold the file in memory before either writes.
    QDeadlineTimer deadline(std::chrono::seconds(20));
    const auto allReady = [&] {
        return std::all_of(names.begin(), names.end(), [&](const QString &name) {
            return QFileInfo::exists(path() + QLatin1Char('.') + name + QStringLiteral(".ready"));
        });
    };
    while (!allReady() && !deadline.hasExpired())
        QThread::msleep(1);
    // Stops the test if a child never got ready. Otherwise the writes might not overlap, and a
    // pass would prove little.
    ASSERT_TRUE(allReady());
    QFile go(path() + QStringLiteral(".go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    for (const auto &writer : writers) {
        // An exit code other than 0 means that the child itself saw a write refused or another
        // check fail. The keys are examined only after both have ended well.
        ASSERT_TRUE(writer->waitForFinished(30'000));
        ASSERT_EQ(writer->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(writer->exitCode(), 0);
    }

    auto store = KeyValueStore::load(path());
    for (const QString &name : names) {
        for (int i = 0; i < kWritesPerProcess; ++i)
            EXPECT_EQ(store->getString(name + QString::number(i)), QStringLiteral("acknowledged"))
                << (name + QString::number(i)).toStdString();
    }
}

TEST_F(KeyValueStoreTest, AFileThatCannotBeReadIsLeftAloneAndTheRunKeepsItsValuesInMemory)
{
    const QByteArray content = R"({"kept": "on disk"})";
    // The first round makes the file unreadable before the load, the second after it, when the
    // store already knows the old value.
    for (bool atLoad : {true, false}) {
        SCOPED_TRACE(atLoad ? "unreadable at start" : "unreadable later");
        reports_.clear();
        ASSERT_TRUE(QDir(QFileInfo(path()).absolutePath()).removeRecursively());
        writeFile(content);
        // Kept so that the file can be opened again at the end, when the guard below still holds
        // this thread to the permission bits.
        const QFileDevice::Permissions permissions = QFile::permissions(path());

        WithoutFileOverride asAUser;
        std::shared_ptr<KeyValueStore> store;
        if (!atLoad)
            store = KeyValueStore::load(path());
        // An empty set clears all the permission bits, so even the owner cannot open the file.
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::Permissions()));
        if (atLoad)
            store = KeyValueStore::load(path());
        // A running store reads the file again before it writes.
        EXPECT_TRUE(store->setString(QStringLiteral("new"), QStringLiteral("in memory")));

        EXPECT_TRUE(store->isMemoryOnly());
        // Failing to read and then being asked to write must give one report between them, not one
        // each.
        ASSERT_EQ(reports_.size(), 1);
        EXPECT_TRUE(reports_.first().contains(QStringLiteral("in memory only"))) << reports_.first().toStdString();
        EXPECT_EQ(store->getString(QStringLiteral("new")), QStringLiteral("in memory"));
        // A store that never read the file cannot know its value, while one that read it earlier
        // keeps what it had.
        EXPECT_EQ(store->getString(QStringLiteral("kept")),
                  atLoad ? std::nullopt : std::optional<QString>(QStringLiteral("on disk")));
        EXPECT_EQ(store->saveCount(), 0);

        // Untouched: same place, same bytes, nothing set aside.
        ASSERT_TRUE(QFile::setPermissions(path(), permissions));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        EXPECT_TRUE(QDir(QFileInfo(path()).absolutePath())
                        .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files)
                        .isEmpty());
        EXPECT_EQ(reports_.size(), 1);
    }
}

// The settings folder as a failing disk leaves it. Each case: the store loads
// and takes one change (the consent) in bounded time, reads it back (the
// first run does not ask again), tells whether its values live in memory only
// (what the notice follows), and loses nothing that was there.
TEST_F(KeyValueStoreTest, EveryStateOfTheSettingsFolderEndsInBoundedTimeWithNothingLost)
{
    // The two memory-only endings differ in when the store finds out: at load, so the first change
    // is accepted into memory, or at the first save, so that change is refused.
    enum class After { savedToDisk, memoryOnlyFromLoad, memoryOnlyFromSave };
    struct DiskCase {
        const char *name;
        std::function<void()> arrange;
        After after;
        bool keptReadable;                               // the value on disk before is read
        bool setAside;                                   // what was there is moved aside, kept for inspection
        const char *problem;                             // what the one report says, or "" for no report
        bool full = false;                               // the disk is full while the store writes
        // Applied just before the store loads and put back to 0700 before the folder is inspected.
        // An empty value leaves the mode alone, which is not the same as mode 0.
        std::optional<mode_t> folderMode = std::nullopt; // while the store works
    };
    const QByteArray valid = R"({"kept": "on disk"})";
    const auto validFile = [this, valid] { writeFile(valid); };
    const auto inFolder = [this] { QDir().mkpath(QFileInfo(path()).absolutePath()); };
    const QByteArray randomBytes = [] {
        // A fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::mt19937 generator(57);
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(generator());
        return bytes;
    }();
    // The values after the ending are keptReadable, setAside, the report text, full and
    // folderMode. Mode 0 forbids even looking up the file, so the load fails, while 0500 allows
    // reading the file but not creating a new one beside it, so the failure waits for the save.
    const DiskCase cases[] = {
        {"missing folder", [] {}, After::savedToDisk, false, false, ""},
        {"folder that cannot be searched (another user's)", validFile, After::memoryOnlyFromLoad, false, false,
         "cannot be looked up: Permission denied", false, 0},
        {"read-only folder", validFile, After::memoryOnlyFromSave, true, false, "", false, 0500},
        {"full disk", validFile, After::memoryOnlyFromSave, true, false, "", true},
        {"a file in place of the folder", [this] { breakTheFolder(); }, After::memoryOnlyFromLoad, false, false,
         "cannot be looked up: Not a directory"},
        {"a folder in place of the file", [this] { QDir().mkpath(path()); }, After::memoryOnlyFromLoad, false, false,
         "is a folder"},
        {"a named pipe",
         [this, inFolder] {
             // Opening a pipe that nobody writes to blocks a plain read, so the store must check
             // the kind of file first or the time limit below is missed.
             inFolder();
             ASSERT_EQ(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
         },
         After::savedToDisk, false, true, "is a named pipe, not a regular file"},
        {"a link to /dev/zero",
         [this, inFolder] {
             // This device never reaches an end, so reading until the end of the file would go on
             // forever.
             inFolder();
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path()));
         },
         After::savedToDisk, false, true, "is a character device, not a regular file"},
        {"100 MB",
         [this] {
             writeFile({});
             // Extends the empty file to 100 * 1024 * 1024 = 104857600 bytes, the number the
             // report must contain, without this test writing that much data.
             ASSERT_TRUE(QFile::resize(path(), 100 * 1024 * 1024));
         },
         After::savedToDisk, false, true, "is too large (104857600 bytes"},
        {"1 MB of random bytes", [this, randomBytes] { writeFile(randomBytes); }, After::savedToDisk, false, true,
         "is not UTF-8 text"},
    };
    for (const DiskCase &c : cases) {
        SCOPED_TRACE(c.name);
        reports_.clear();
        const QString folder = QFileInfo(path()).absolutePath();
        // Clears whatever the previous case left. The name may belong to a folder or, after
        // breakTheFolder, to a plain file, so both kinds of removal are tried and neither result
        // is checked.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        c.arrange();
        const QFileInfo before(path());
        const bool wasLink = before.isSymLink();
        // -1 marks something without a comparable size: nothing there, a folder, a pipe or a link
        // to a device. QFileInfo follows links here, which is why wasLink is kept separately.
        const qint64 sizeBefore = before.isFile() ? before.size() : -1;
        QByteArray bytesBefore;
        // Content is kept just for small plain files. The big ones are set aside and compared by
        // size instead.
        if (before.isFile() && !wasLink && sizeBefore < 1024 * 1024) {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            bytesBefore = file.readAll();
        }
        // Done after the test has looked at the file, since mode 0 would shut out the test as
        // well.
        if (c.folderMode) {
            ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), *c.folderMode), 0);
        }

        QElapsedTimer took;
        took.start();
        std::shared_ptr<KeyValueStore> store;
        bool saved = false;
        {
            // As a user: root would read and write through the folder's mode.
            WithoutFileOverride asAUser;
            store = KeyValueStore::load(path());
            EXPECT_EQ(store->isMemoryOnly(), c.after == After::memoryOnlyFromLoad);
            // Created after the load and only for the full disk, so that reading is unaffected. It
            // is destroyed at the end of this block, before the guard that was made earlier.
            std::optional<FileSizeLimit> full;
            if (c.full) {
                // Eight bytes are fewer than the existing entry alone needs as JSON, so any save
                // that keeps it runs into the limit.
                full.emplace(8);
                ASSERT_TRUE(full->active());
            }
            saved = store->setString(QStringLiteral("privacy"), QStringLiteral("false"));
        }
        EXPECT_LT(took.elapsed(), 5000) << "no read or write may hang";

        // A store that went to memory at load still accepts the change, so false is expected only
        // when the save itself was the first thing to fail.
        EXPECT_EQ(saved, c.after != After::memoryOnlyFromSave);
        EXPECT_EQ(store->isMemoryOnly(), c.after != After::savedToDisk);
        // A change refused by the disk is not taken; the next one holds.
        if (!saved) {
            EXPECT_TRUE(store->setString(QStringLiteral("privacy"), QStringLiteral("false")));
        }
        EXPECT_EQ(store->getString(QStringLiteral("privacy")), QStringLiteral("false"));
        EXPECT_EQ(store->getString(QStringLiteral("kept")),
                  c.keptReadable ? std::optional<QString>(QStringLiteral("on disk")) : std::nullopt);
        EXPECT_EQ(store->folderPath(), folder);
        if (*c.problem == 0) {
            EXPECT_TRUE(reports_.isEmpty()) << reports_.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(reports_.size(), 1);
            EXPECT_TRUE(reports_.first().contains(QLatin1String(c.problem))) << reports_.first().toStdString();
            // The report says that the file was moved exactly when it was, so a user is not sent
            // looking for a copy that does not exist.
            EXPECT_EQ(reports_.first().contains(QStringLiteral("moved it")), c.setAside);
        }

        if (c.folderMode) {
            ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0700), 0);
        }
        // The System flag is needed to list pipes and other special files, which a plain listing
        // leaves out.
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::AllEntries | QDir::System);
        EXPECT_EQ(aside.size(), c.setAside ? 1 : 0);
        if (c.setAside && aside.size() == 1) {
            // Set aside whole, of whatever kind it was.
            const QFileInfo kept(folder + QLatin1Char('/') + aside.first());
            // The link itself must have been moved, not a copy of what it points to.
            EXPECT_EQ(kept.isSymLink(), wasLink);
            if (sizeBefore >= 0 && !wasLink) {
                EXPECT_EQ(kept.size(), sizeBefore);
            }
            // The store's own file takes its place.
            EXPECT_EQ(KeyValueStore::load(path())->getString(QStringLiteral("privacy")), QStringLiteral("false"));
        } else if (!bytesBefore.isEmpty()) {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytesBefore) << "left as it was";
        }
    }
}

// Around the size limit: a valid file of exactly the limit is read, one byte
// more is set aside as too large, and so is a file that is not ours by type
// before it is opened.
TEST_F(KeyValueStoreTest, TheSizeLimitIsExact)
{
    // Builds valid JSON of an exact size by padding the string. The opening takes 9 bytes and the
    // end 2, so a file of 100 bytes would hold 89 letters. Sizes below 11 do not work.
    const auto fileOf = [](qint64 size) {
        QByteArray content = R"({"pad": ")";
        const QByteArray end = R"("})";
        content.append(QByteArray(size - content.size() - end.size(), 'x'));
        content.append(end);
        return content;
    };
    struct SizeCase {
        qint64 size;
        PreferenceFileRead::Status status;
    };
    for (const SizeCase c : {SizeCase{kMaxPreferenceFileBytes - 1, PreferenceFileRead::Status::ok},
                             SizeCase{kMaxPreferenceFileBytes, PreferenceFileRead::Status::ok},
                             SizeCase{kMaxPreferenceFileBytes + 1, PreferenceFileRead::Status::damaged}}) {
        SCOPED_TRACE(c.size);
        writeFile(fileOf(c.size));
        // Confirms that the file on disk has the intended size, since a builder off by one would
        // move the limit being tested.
        ASSERT_EQ(QFileInfo(path()).size(), c.size);
        // Calls the reader without a store, so the verdict is seen directly.
        const PreferenceFileRead read = readPreferenceFile(path());
        EXPECT_EQ(read.status, c.status) << read.problem.toStdString();
        if (c.status == PreferenceFileRead::Status::damaged) {
            EXPECT_TRUE(read.problem.startsWith(QStringLiteral("is too large"))) << read.problem.toStdString();
        } else {
            // The 11 bytes are the JSON around the padding. A matching length shows that the file
            // was read to its end and not cut at the limit.
            EXPECT_EQ(read.values.getString(QStringLiteral("pad"))->size(), c.size - 11);
        }
    }
}

// What the log says names what is wrong with a file that is not ours.
TEST_F(KeyValueStoreTest, ADamagedFileIsNamedForWhatIsWrongWithIt)
{
    struct TextCase {
        QByteArray content;
        const char *problem;
    };
    // The inputs also fix which fault wins: 200 open braces are both unfinished and too deep, and
    // depth is named, while 100 stay under 128 levels and are simply not JSON. Brackets that all
    // close are still refused at 201 levels. In the second UTF-8 case, c3 announces a second byte
    // that 28 cannot be.
    const TextCase cases[] = {
        {"", "is empty"},
        {" \n\t", "is empty"},
        {"\xff\xfe{}", "is not UTF-8 text"},
        {"{\"a\": \"\xc3\x28\"}", "is not UTF-8 text"},
        {"[1, 2]", "is not a JSON object"},
        {"\"text\"", "is not a JSON object"},
        {QByteArray(200, '{'), "is nested deeper than 128 levels"},
        {QByteArray(100, '{'), "is not JSON"},
        {"{\"a\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}", "is nested deeper than 128 levels"},
        {"{\"a\": ", "is not JSON"},
        {"{\"a\": 1} trailing", "is not JSON"},
    };
    for (const TextCase &c : cases) {
        // The label is cut to 40 bytes, so the long nested inputs do not flood a failure message.
        SCOPED_TRACE(c.content.left(40).toStdString());
        writeFile(c.content);
        const PreferenceFileRead read = readPreferenceFile(path());
        EXPECT_EQ(read.status, PreferenceFileRead::Status::damaged);
        // Compares just the beginning, which leaves the reader free to add details after the named
        // fault.
        EXPECT_TRUE(read.problem.startsWith(QLatin1String(c.problem))) << read.problem.toStdString();
    }
}

} // namespace
} // namespace orlix
