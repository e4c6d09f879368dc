/*
 * Checks the logging path from end to end: what Log writes to the shared LogBuffer, what it hands
 * to the error hook, how entries and stack traces become text, and how secrets stay masked while a
 * process exits. Log and LogBuffer hold process-wide state, so the LogTest fixture resets both
 * before and after its tests, and a test that wants entries has to turn logging on first. Reports
 * take a road of their own: an error goes to the hook if one is set and otherwise waits in a
 * bounded queue, even with logging off. The exit test needs a process that really ends, so it runs
 * a child and reads its standard error.
 */
#include "data/preference/key_value_store.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "shared/log/log_entry.h"
#include "shared/log/stack_trace.h"
#include "support/child_process_part.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <source_location>
#include <stdexcept>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup. QString lives in the global namespace, so
// this has to stay outside orlix, or failed comparisons would no longer show the text in quotes.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orlix {
namespace {

// One call of the error hook, copied so that a test can inspect it after the call has returned. Of
// the ErrorObject just the text is kept.
struct Report {
    QString error;
    std::optional<StackTrace> stack;
    std::optional<QString> reason;
    // Starts as true while the tests expect false, so a report whose flag was not filled in would
    // fail them.
    bool fatal = true;
};

// Resets on both sides of a test: before it, because another suite in the same binary may have
// logged, and after it, because a hook from recorder() points into this fixture.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // The tests count on this leaving logging off, no hook set, no reports pending and an empty
    // buffer. The buffer is cleared separately, since it is an object of its own beside Log.
    static void reset()
    {
        Log::resetForTesting();
        LogBuffer::instance().clear();
    }

    // The returned hook captures this, so it must not be called once the fixture is gone. Reports
    // are appended in the order of the calls, which lets tests check the order of delivery by
    // index.
    Log::ErrorHook recorder()
    {
        return [this](const ErrorObject &error, const std::optional<StackTrace> &stack,
                      const std::optional<QString> &reason, bool fatal) {
            reports_.push_back(Report{error.text, stack, reason, fatal});
        };
    }

    // Not emptied by reset(), so a test that loops over several cases has to clear it for each
    // one.
    std::vector<Report> reports_;
};

TEST_F(LogTest, LoggingOffWritesNothingButErrorsStillReport)
{
    Log::setOnError(recorder());
    // Clearing the buffer counts as a change too, so the revision is not zero here. Compare with
    // this starting value instead of a fixed number.
    const int revision = LogBuffer::instance().revision();

    Log::d(QStringLiteral("debug"), QStringLiteral("HTTP"));
    Log::i(QStringLiteral("info"));
    Log::w(QStringLiteral("warning"));
    Log::e(QStringLiteral("request failed"), QStringLiteral("HTTP"));

    EXPECT_EQ(LogBuffer::instance().size(), 0);
    EXPECT_EQ(LogBuffer::instance().revision(), revision);
    // Four lines were logged but just the one from e() is reported; the other levels do not reach
    // the hook.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].reason, QStringLiteral("[HTTP] request failed"));
    // No ErrorObject was passed, so the message itself stands in as the error. It comes without
    // the "[HTTP] " prefix, which belongs to the reason alone.
    EXPECT_EQ(reports_[0].error, QStringLiteral("request failed"));
    EXPECT_FALSE(reports_[0].fatal);
}

TEST_F(LogTest, LoggingOnWritesEachLevelToTheBuffer)
{
    Log::setEnabled(true);
    Log::setOnError(recorder());
    const auto stack = StackTrace::fromText(QStringLiteral("#0 src/shared/a.cpp:1:2"));

    Log::d(QStringLiteral("one"), QStringLiteral("SplashStore"));
    Log::i(QStringLiteral("two"));
    Log::w(QStringLiteral("three"), QStringLiteral("Connectivity"));
    Log::e(QStringLiteral("four"), QStringLiteral("HTTP"), ErrorObject::fromText(QStringLiteral("503")), stack);

    const QList<LogEntry> entries = LogBuffer::instance().snapshot();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].level, LogLevel::debug);
    EXPECT_EQ(entries[0].message, QStringLiteral("one")); // without the name prefix
    EXPECT_EQ(entries[0].name, QStringLiteral("SplashStore"));
    EXPECT_FALSE(entries[0].errorObject.has_value());
    EXPECT_EQ(entries[1].level, LogLevel::info);
    EXPECT_FALSE(entries[1].name.has_value());
    EXPECT_EQ(entries[2].level, LogLevel::warning);
    EXPECT_EQ(entries[3].level, LogLevel::error);
    EXPECT_EQ(entries[3].errorObject, ErrorObject::fromText(QStringLiteral("503")));
    EXPECT_EQ(entries[3].stackTrace, stack);
    // Log stamps the time itself, so the test can only ask for a moment close to now; five seconds
    // leaves room for a slow machine.
    for (const auto &entry : entries)
        EXPECT_LE(qAbs(entry.time.secsTo(QDateTime::currentDateTime())), 5);

    ASSERT_EQ(reports_.size(), 1u);
    // An ErrorObject that was passed takes the place of the message: the error reads "503", not
    // "four".
    EXPECT_EQ(reports_[0].error, QStringLiteral("503"));
    EXPECT_EQ(reports_[0].stack, stack);
}

TEST_F(LogTest, ErrorReportReasonAndObject)
{
    // The last row passes report = false and expects no reason. The row with an empty name expects
    // a reason without brackets, and the "401" row shows the message going into the reason while
    // the object's text becomes the error.
    const struct {
        const char *name;
        const char *message;
        std::optional<ErrorObject> error;
        bool report;
        std::optional<QString> reason; // absent: nothing reported
        QString reportedError;
    } cases[] = {
        {"HTTP", "timeout", std::nullopt, true, QStringLiteral("[HTTP] timeout"), QStringLiteral("timeout")},
        {"", "bare message", std::nullopt, true, QStringLiteral("bare message"), QStringLiteral("bare message")},
        {"RefreshToken", "refresh failed", ErrorObject::fromText(QStringLiteral("401")), true,
         QStringLiteral("[RefreshToken] refresh failed"), QStringLiteral("401")},
        {"HTTP", "not for the tracker", std::nullopt, false, std::nullopt, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // The rows share one fixture, so each needs its own clean start; without it the checks for
        // exactly one report and one entry would fail from the second row on.
        reset();
        reports_.clear();
        Log::setEnabled(true);
        Log::setOnError(recorder());

        Log::e(QString::fromUtf8(c.message), QString::fromUtf8(c.name), c.error, std::nullopt, c.report);

        if (!c.reason) {
            EXPECT_TRUE(reports_.empty());
            // Guards against an unwanted report being queued for later instead of dropped.
            EXPECT_EQ(Log::pendingReportCount(), 0);
        } else {
            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_EQ(reports_[0].reason, c.reason);
            EXPECT_EQ(reports_[0].error, c.reportedError);
            EXPECT_FALSE(reports_[0].fatal);
        }
        // The entry is written whether or not the error is reported.
        const auto entries = LogBuffer::instance().snapshot();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].message, QString::fromUtf8(c.message));
        // An empty name arrives as an empty QString, not as an absent one, and must still be
        // treated as no name.
        EXPECT_FALSE(entries[0].formatted().contains(QStringLiteral("[]")));
    }
}

TEST_F(LogTest, ReportsBeforeTheHookKeepTheNewest200)
{
    // Logs "error 0" to "error 204" with no hook set. The queue holds 200, so the five oldest fall
    // out and "error 5" to "error 204" remain.
    for (int i = 0; i < 205; ++i)
        Log::e(QStringLiteral("error %1").arg(i));
    EXPECT_EQ(Log::pendingReportCount(), Log::kMaxPendingReports);

    // Setting the hook delivers the queue before the call returns, which is why the reports can be
    // checked straight away.
    Log::setOnError(recorder());

    ASSERT_EQ(reports_.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        // The oldest survivor comes first: index 0 holds "error 5" and index 199 holds "error
        // 204".
        EXPECT_EQ(reports_[i].reason, QStringLiteral("error %1").arg(i + 5));
        EXPECT_FALSE(reports_[i].fatal);
    }
    EXPECT_EQ(Log::pendingReportCount(), 0);

    // With the hook in place an error goes straight to it and leaves the queue empty.
    Log::e(QStringLiteral("after"));
    ASSERT_EQ(reports_.size(), 201u);
    EXPECT_EQ(reports_.back().reason, QStringLiteral("after"));
    EXPECT_EQ(Log::pendingReportCount(), 0);
}

// Covers both ways a hook is reached: two queued reports are flushed by setOnError(), then two are
// sent directly. In neither case may an exception get out to the code that logs.
TEST_F(LogTest, AHookThatThrowsIsIgnored)
{
    int calls = 0;
    Log::e(QStringLiteral("queued 1"));
    Log::e(QStringLiteral("queued 2"));

    EXPECT_NO_THROW(Log::setOnError(
        [&](const ErrorObject &, const std::optional<StackTrace> &, const std::optional<QString> &, bool) {
            ++calls;
            // Calls 1 and 3 throw a standard exception, calls 2 and 4 an int. The flush and the
            // direct path therefore each meet both kinds.
            if (calls % 2)
                throw std::runtime_error("tracker down");
            // An int does not derive from std::exception, so a handler for that type alone would
            // let it through.
            throw 42;
        }));
    EXPECT_EQ(calls, 2); // the first throw did not stop the flush
    EXPECT_NO_THROW(Log::e(QStringLiteral("direct 1")));
    EXPECT_NO_THROW(Log::e(QStringLiteral("direct 2")));
    EXPECT_EQ(calls, 4);
    // A report whose hook threw counts as delivered; it is not put back in the queue.
    EXPECT_EQ(Log::pendingReportCount(), 0);
}

// An error logged from inside the hook must not call the hook again, or the two would call each
// other without end. The block has to end with the hook call: "second" is still reported, which
// gives 2 calls, one for each outer error.
TEST_F(LogTest, AHookThatLogsAnErrorDoesNotReportInALoop)
{
    int calls = 0;
    Log::setOnError([&](const ErrorObject &, const std::optional<StackTrace> &, const std::optional<QString> &, bool) {
        ++calls;
        Log::e(QStringLiteral("the tracker failed"));
    });
    Log::e(QStringLiteral("first"));
    Log::e(QStringLiteral("second"));
    EXPECT_EQ(calls, 2);
}

TEST_F(LogTest, BufferKeepsTheNewest1000AndCountsEveryChange)
{
    auto &buffer = LogBuffer::instance();
    // Has to be connected before the first add(), or the signal count would fall short of the
    // revision.
    QSignalSpy changed(&buffer, &LogBuffer::revisionChanged);
    const int revision = buffer.revision();

    // The bound is inclusive, so 1001 entries go in, one more than the buffer holds. Entry "0" is
    // pushed out, leaving "1" to "1000".
    for (int i = 0; i <= 1000; ++i) {
        LogEntry entry;
        entry.message = QString::number(i);
        buffer.add(entry);
    }

    EXPECT_EQ(buffer.size(), LogBuffer::kCapacity);
    // The revision counts changes and not entries, so it moves on even when a full buffer stays at
    // the same size.
    EXPECT_EQ(buffer.revision() - revision, 1001);
    EXPECT_EQ(changed.count(), 1001);
    const auto entries = buffer.snapshot();
    ASSERT_EQ(entries.size(), 1000);
    EXPECT_EQ(entries.first().message, QStringLiteral("1"));
    EXPECT_EQ(entries.last().message, QStringLiteral("1000"));

    buffer.clear();
    EXPECT_EQ(buffer.size(), 0);
    // Clearing is a single change however many entries it removes: 1001 + 1 = 1002.
    EXPECT_EQ(buffer.revision() - revision, 1002);
    EXPECT_EQ(changed.count(), 1002);
}

TEST_F(LogTest, SnapshotFiltersByName)
{
    // Each entry's message is its position here, so a result of "0,3" names the entries that
    // passed the filter. Position 4 differs from "HTTP" in case alone and must not match it.
    const std::optional<QString> names[] = {QStringLiteral("HTTP"), QStringLiteral("Connectivity"), std::nullopt,
                                            QStringLiteral("HTTP"), QStringLiteral("http")};
    int n = 0;
    for (const auto &name : names) {
        LogEntry entry;
        entry.message = QString::number(n++);
        entry.name = name;
        LogBuffer::instance().add(entry);
    }
    const auto messages = [](const QList<LogEntry> &entries) {
        QStringList out;
        for (const auto &entry : entries)
            out << entry.message;
        return out.join(QLatin1Char(','));
    };

    EXPECT_EQ(messages(LogBuffer::instance().snapshot(QStringLiteral("HTTP"))), QStringLiteral("0,3"));
    // An empty filter means no filter, so the unnamed entry 2 is included as well. It does not
    // mean entries without a name.
    EXPECT_EQ(messages(LogBuffer::instance().snapshot(QString())), QStringLiteral("0,1,2,3,4"));
    EXPECT_EQ(messages(LogBuffer::instance().snapshot()), QStringLiteral("0,1,2,3,4"));
    EXPECT_EQ(messages(LogBuffer::instance().snapshot(QStringLiteral("Nobody"))), QString());

    // A snapshot is detached from the buffer, so clearing the buffer afterwards leaves its five
    // entries alone.
    const auto fixed = LogBuffer::instance().snapshot();
    LogBuffer::instance().clear();
    EXPECT_EQ(fixed.size(), 5);
}

TEST_F(LogTest, FormattedEntry)
{
    // Seven frames, of which the formatted entry shows the first five; frames 5 and 6 are left
    // out.
    const QString sevenLines = QStringLiteral("#0 a\n#1 b\n#2 c\n#3 d\n#4 e\n#5 f\n#6 g");
    // An absent name and an empty one must give the same line without brackets. The error and
    // stack parts are added only when present, with the error first.
    const struct {
        LogLevel level;
        std::optional<QString> name;
        std::optional<QString> error;
        std::optional<QString> stack;
        const char *expected;
    } cases[] = {
        {LogLevel::warning, QStringLiteral("Connectivity"), std::nullopt, std::nullopt,
         "09:05:03.007 WARNING [Connectivity] link lost"},
        {LogLevel::debug, std::nullopt, std::nullopt, std::nullopt, "09:05:03.007 DEBUG link lost"},
        {LogLevel::info, QString(), std::nullopt, std::nullopt, "09:05:03.007 INFO link lost"},
        {LogLevel::error, QStringLiteral("HTTP"), QStringLiteral("SocketException"), std::nullopt,
         "09:05:03.007 ERROR [HTTP] link lost\n  error: SocketException"},
        {LogLevel::error, std::nullopt, std::nullopt, sevenLines,
         "09:05:03.007 ERROR link lost\n  stack: #0 a\n  #1 b\n  #2 c\n  #3 d\n  #4 e"},
        {LogLevel::error, QStringLiteral("HTTP"), QStringLiteral("boom"), QStringLiteral("#0 only"),
         "09:05:03.007 ERROR [HTTP] link lost\n  error: boom\n  stack: #0 only"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        LogEntry entry;
        // The single-digit parts show the padding: 9, 5, 3 and 7 become 09:05:03.007. The date
        // does not appear in the text.
        entry.time = QDateTime(QDate(2024, 6, 1), QTime(9, 5, 3, 7));
        entry.level = c.level;
        entry.message = QStringLiteral("link lost");
        entry.name = c.name;
        if (c.error)
            entry.errorObject = ErrorObject::fromText(*c.error);
        if (c.stack)
            entry.stackTrace = StackTrace::fromText(*c.stack);
        EXPECT_EQ(entry.formatted(), QString::fromUtf8(c.expected));
    }
}

// Builds a trace of frames under src/, which the formatter counts as own code. Frame 0 reads "#0
// 0x1234 in fn() at src/data/remote/file_0.cpp:10:5", and the line number grows by one for each
// frame. A positive pathLength replaces "remote" with that many letters, to make long locations.
QString ownFrames(int count, int pathLength = 0)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const QString dir = pathLength > 0 ? QString(pathLength, QLatin1Char('d')) : QStringLiteral("remote");
        lines
            << QStringLiteral("#%1 0x1234 in fn() at src/data/%2/file_%1.cpp:%3:%4").arg(i).arg(dir).arg(10 + i).arg(5);
    }
    return lines.join(QLatin1Char('\n'));
}

// A location is kept from "src/" on and needs both a line and a column, so a prefix such as
// /work/main/ is dropped. When nothing qualifies the result is absent, not an empty string.
TEST(DiagnosticStackTraceTest, KeepsTheFirstEightOwnFrames)
{
    const struct {
        const char *what;
        QString trace;
        std::optional<QString> expected;
    } cases[] = {
        {"no own frames",
         QStringLiteral("#0 /usr/include/c++/12/bits/stl_vector.h:100:5\n#1 platform/api/keychain.cpp:3:4\n"
                        "#2 libQt6Core.so.6(+0x1234) [0x7f00]"),
         std::nullopt},
        {"empty", QString(), std::nullopt},
        {"a location without a column", QStringLiteral("#0 src/shared/log/log.cpp:12"), std::nullopt},
        {"mixed",
         QStringLiteral("#0 /usr/lib/x.so\n#1 /work/main/src/app/start_up.cpp:7:9 in start\n"
                        "#2 src/domain/vpn/connect-use_case.v2.cpp:30:1\n#3 src/shared/log/log.cpp:5:3"),
         QStringLiteral("src/app/start_up.cpp:7:9\nsrc/domain/vpn/connect-use_case.v2.cpp:30:1\n"
                        "src/shared/log/log.cpp:5:3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiagnosticStackTrace::format(c.trace), c.expected);
    }
    EXPECT_EQ(DiagnosticStackTrace::format(std::optional<StackTrace>()), std::nullopt);

    const auto eight = DiagnosticStackTrace::format(StackTrace::fromText(ownFrames(20)));
    ASSERT_TRUE(eight.has_value());
    const QStringList kept = eight->split(QLatin1Char('\n'));
    ASSERT_EQ(kept.size(), 8);
    EXPECT_EQ(kept.first(), QStringLiteral("src/data/remote/file_0.cpp:10:5"));
    EXPECT_EQ(kept.last(), QStringLiteral("src/data/remote/file_7.cpp:17:5"));
}

TEST(DiagnosticStackTraceTest, CutsAt1024Characters)
{
    // Each location is 9 + 150 + 16 = 175 characters, so eight of them with seven line breaks make
    // 1407. The limit, not the frame count, therefore decides where the text ends.
    const QString trace = ownFrames(8, 150);
    QStringList all;
    // Collects the locations with a pattern of the test's own, so the result can be compared with
    // a plain prefix of the uncut text.
    auto it = QRegularExpression(QStringLiteral(R"(src/\S+:\d+:\d+)")).globalMatch(trace);
    while (it.hasNext())
        all << it.next().captured(0);
    const QString full = all.join(QLatin1Char('\n'));
    ASSERT_GT(full.size(), 1024);

    const auto cut = DiagnosticStackTrace::format(trace);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), 1024);
    EXPECT_EQ(*cut, full.left(1024));

    // A single location of exactly 1,024 characters is kept whole; one more is cut.
    const QString exact = QStringLiteral("src/data/") + QString(1007, QLatin1Char('a')) + QStringLiteral(".cpp:1:2");
    // 9 characters of "src/data/", 1007 letters and 8 of ".cpp:1:2" make 1024.
    ASSERT_EQ(exact.size(), 1024);
    EXPECT_EQ(DiagnosticStackTrace::format(exact), exact);
    // One letter more gives 1025, so the cut takes the final "2". The limit applies to characters,
    // and the last location can lose its column.
    const QString longer = QStringLiteral("src/data/") + QString(1008, QLatin1Char('a')) + QStringLiteral(".cpp:1:2");
    EXPECT_EQ(DiagnosticStackTrace::format(longer), longer.left(1024));
}

// The formatter keeps paths under src/, but this code lies under tests/. The test therefore
// rewrites the path in a copy of the trace and checks that the location's form is one the
// formatter accepts.
TEST(StackTraceTest, CaptureStartsWithTheCallersLocationInTheFormDiagnosticsKeep)
{
    // The capture is on the line after this one.
    const auto here = std::source_location::current();
    const StackTrace trace = StackTrace::capture();

    const QStringList lines = trace.text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2); // the location, then raw frames
    // Captures path, line and column. The \A and \z anchors make the whole line match, so nothing
    // may stand before "#0".
    static const QRegularExpression first(QStringLiteral(R"(\A#0 (\S+):(\d+):(\d+) in .+\z)"));
    const auto match = first.match(lines.first());
    ASSERT_TRUE(match.hasMatch()) << lines.first().toStdString();
    // Relative to the repository, however the compiler was handed the path.
    EXPECT_EQ(match.captured(1), QStringLiteral("tests/unit/shared/log_test.cpp"));
    EXPECT_EQ(match.captured(2).toUInt(), here.line() + 1);

    // The same location written for code of the program is what diagnostics keep.
    const QString asOwnCode =
        QString(trace.text()).replace(QStringLiteral("tests/unit/shared/"), QStringLiteral("src/shared/log/"));
    EXPECT_EQ(DiagnosticStackTrace::format(asOwnCode),
              QStringLiteral("src/shared/log/log_test.cpp:%1:%2").arg(match.captured(2), match.captured(3)));
}

// Diagnostics name the own-code frames below the place an error was made,
// each with its file and line, not just that one place.
TEST_F(LogTest, TracesCarryTheCallersFramesWithFileAndLine)
{
    // Set before the load, so that the report arrives during it instead of waiting in the queue.
    Log::setOnError(recorder());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    // Closing flushes the text to disk; the store opens the file by name and would otherwise find
    // it empty.
    file.close();
    // The store reports from a helper that the load calls: two own frames.
    KeyValueStore::load(file.fileName());

    ASSERT_EQ(reports_.size(), 1u);
    ASSERT_TRUE(reports_[0].stack);
    const auto frames = DiagnosticStackTrace::format(reports_[0].stack);
    ASSERT_TRUE(frames) << reports_[0].stack->text().toStdString();
    const QStringList lines = frames->split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << reports_[0].stack->text().toStdString();
    static const QRegularExpression location(QStringLiteral(R"(\Asrc/data/preference/key_value_store\.cpp:\d+:\d+\z)"));
    EXPECT_TRUE(location.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(location.match(lines[1]).hasMatch()) << lines[1].toStdString();
    // Section 1 between the colons is the line number. Two different numbers show that these are
    // two frames and not one location listed twice.
    EXPECT_NE(lines[0].section(QLatin1Char(':'), 1, 1), lines[1].section(QLatin1Char(':'), 1, 1));
}

// A line logged while the process exits, after the static objects made since
// were destroyed: the masks must still mask it.
constexpr char kExitToken[] = "eyJhbGciOiJIUzI1NiJ9.exit-token-7Q2xKp";
constexpr char kExitPassword[] = "hunter2-exit-Pw9";

// A plain function, because std::atexit takes no captures. The secrets are constant arrays without
// destructors, so they can still be read this late. The token appears twice, as a bearer header
// and as a refresh_token value.
void logWithSecretsAtExit()
{
    Log::w(QStringLiteral("at exit: Authorization: Bearer %1, {\"password\": \"%2\"}, refresh_token=%1")
               .arg(QLatin1String(kExitToken), QLatin1String(kExitPassword)),
           QStringLiteral("ExitTest"));
}

// Exit functions and static destructors run in one common reverse order. If the log line came
// before the registration, logWithSecretsAtExit() would run while the log's static objects still
// existed, and the test would prove nothing.
ORLIX_CHILD_PROCESS_PART(LogsWithSecretsAtExit)
{
    // Registered before anything of the log path exists in this process, so
    // it runs after the destructors of what the lines below make.
    ASSERT_EQ(std::atexit(logWithSecretsAtExit), 0);
    Log::w(QStringLiteral("running: Bearer %1").arg(QLatin1String(kExitToken)), QStringLiteral("ExitTest"));
}

TEST(LogAtExitTest, MasksStillMaskDuringStaticDestruction)
{
    QProcess child;
    // Starts this same test program again; the name must match the one given to
    // ORLIX_CHILD_PROCESS_PART.
    child.start(QCoreApplication::applicationFilePath(), test::childProcessPartArguments("LogsWithSecretsAtExit"));
    ASSERT_TRUE(child.waitForFinished(30'000));
    const QByteArray errors = child.readAllStandardError();
    // A crash during static destruction would show up here, even though the child's own checks had
    // passed.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
    // These two checks prove that both lines were written. Without them, the checks that the
    // secrets are absent would pass on empty output.
    EXPECT_TRUE(errors.contains("[ExitTest] running: Bearer ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("[ExitTest] at exit: Authorization: Bearer ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("\"password\": \"********\"")) << errors.toStdString();
    EXPECT_FALSE(errors.contains(kExitToken)) << errors.toStdString();
    EXPECT_FALSE(errors.contains(kExitPassword)) << errors.toStdString();
    // Qt prints this warning when an invalid expression is used for matching, in which case a mask
    // would replace nothing.
    EXPECT_FALSE(errors.contains("invalid QRegularExpression")) << errors.toStdString();
}

} // namespace
} // namespace orlix
