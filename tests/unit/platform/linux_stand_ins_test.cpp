/*
 * Exercises the local replacements for error reporting, engine, push and method channel, and the
 * rules by which the window closes and hides. The reporter tests write into temporary directories
 * and read the records back through readLines(). Channel and window effects arrive through events,
 * so those tests run the event loop between an action and its check. The window tests share a
 * fixture whose trayAvailable flag the control reads through a callback, so a test changes the
 * desktop by plain assignment.
 */
#include "platform/linux/channel/in_process_method_channel.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "platform/linux/error_reporting/local_error_reporter.h"
#include "platform/linux/push/null_push.h"
#include "platform/linux/window/qt_window_control.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace orlix::platform {
namespace {

QList<QJsonObject> readLines(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // A closing newline leaves an empty last piece to skip. A line that is not a JSON object still
    // counts, as an empty object, so the size checks see it.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}

TEST(LocalErrorReporter, AnEmptyDsnKeepsNothing)
{
    QTemporaryDir dir;
    LocalErrorReporter reporter(dir.filePath("reports.jsonl"));
    reporter.init({}, "production");
    reporter.capture({"boom", {}, true, std::nullopt});
    EXPECT_FALSE(reporter.isEnabled());
    // Capturing while disabled must not even create the file.
    EXPECT_FALSE(QFileInfo::exists(reporter.filePath()));
}

TEST(LocalErrorReporter, KeepsOneJsonLinePerReportWithLevelAndReason)
{
    QTemporaryDir dir;
    // The sub directory does not exist yet, so the reporter has to create it.
    LocalErrorReporter reporter(dir.filePath("sub/reports.jsonl"));
    reporter.init("https://key@errors.invalid/1", "develop");
    // The third value picks the level, false for error and true for fatal; the last one is the
    // optional reason, without which contexts is left out.
    reporter.capture({"first", "frame 1", false, QStringLiteral("[Name] first")});
    reporter.capture({"second", {}, true, std::nullopt});
    const auto lines = readLines(reporter.filePath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["level"].toString(), "error");
    EXPECT_EQ(lines[0]["environment"].toString(), "develop");
    EXPECT_EQ(lines[0]["stack"].toString(), "frame 1");
    EXPECT_EQ(lines[0]["contexts"]["app_log"]["reason"].toString(), "[Name] first");
    EXPECT_EQ(lines[1]["level"].toString(), "fatal");
    EXPECT_FALSE(lines[1].contains("contexts"));
    // The DSN carries the project's key: it is never written down.
    QFile file(reporter.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("key@"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// The same text goes in as error, stack and reason at once, so each of the three has to be escaped
// and cut.
struct HostileReport {
    const char *name;
    QString text;
};

class LocalErrorReporterHostile : public ::testing::TestWithParam<HostileReport> {};

TEST_P(LocalErrorReporterHostile, StaysOneBoundedLine)
{
    QTemporaryDir dir;
    LocalErrorReporter reporter(dir.filePath("reports.jsonl"), 64 * 1024);
    reporter.init("dsn", "production");
    reporter.capture({GetParam().text, GetParam().text, false, GetParam().text});
    const auto lines = readLines(reporter.filePath());
    // A raw newline from the text would split the record and raise this count.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["error"].toString(), GetParam().text.left(LocalErrorReporter::kMaxTextChars));
    // The huge text comes to 3 x 200000 characters, far over the 65536 bytes allowed, so it fits
    // only when cut.
    EXPECT_LE(QFileInfo(reporter.filePath()).size(), 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalErrorReporterHostile,
                         ::testing::Values(HostileReport{"Empty", QString()},
                                           HostileReport{"NewlinesAndQuotes", "a\n\"b\"\r\n}{"},
                                           HostileReport{"NulAndControl", QString::fromUtf16(u"x\u0000y\u001b[31m")},
                                           HostileReport{"Huge", QString(200000, u'x')},
                                           HostileReport{"NotLatin", QString::fromUtf8("Ошибка ✓ 💥")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LocalErrorReporter, TheFileIsBoundedByMovingTheOldOneAside)
{
    QTemporaryDir dir;
    const qint64 max = 4096;
    LocalErrorReporter reporter(dir.filePath("reports.jsonl"), max);
    reporter.init("dsn", "production");
    // Each report holds at least 100 characters, so 200 of them need over 20000 bytes against a
    // limit of 4096, and the file has to be moved aside several times.
    for (int i = 0; i < 200; ++i)
        reporter.capture({QStringLiteral("report %1 ").arg(i) + QString(100, u'y'), {}, false, std::nullopt});
    EXPECT_LE(QFileInfo(reporter.filePath()).size(), max);
    EXPECT_LE(QFileInfo(reporter.filePath() + ".1").size(), max);
    const auto lines = readLines(reporter.filePath());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last()["error"].toString().startsWith("report 199 "));
    // One old file is kept, so the two together stay within 8192 bytes and older reports are lost.
    EXPECT_FALSE(QFileInfo::exists(reporter.filePath() + ".2"));
}

TEST(LocalErrorReporter, AnUnwritablePlaceLosesTheReportQuietly)
{
    // /proc takes no new directories, even from root, so writing fails whoever runs the test.
    LocalErrorReporter reporter("/proc/orlix-no-such/reports.jsonl");
    reporter.init("dsn", "production");
    EXPECT_NO_THROW(reporter.capture({"boom", {}, true, std::nullopt}));
}

// Each call keeps its arguments (a connect carries the whole engine
// configuration): an endless demo must not keep them all.
TEST(SimulatedEngineHost, KeepsOnlyItsLatestCalls)
{
    SimulatedEngineHost host;
    // Arguments run from 0 to kKeptCalls + 4, and initialize brings the total to kKeptCalls + 6
    // calls. The six oldest, 0 to 5, drop out, which leaves 6 at the front.
    for (qsizetype i = 0; i < SimulatedEngineHost::kKeptCalls + 5; ++i)
        host.invoke(QStringLiteral("getServiceState"), i);
    host.invoke(QStringLiteral("initialize"));
    const QList<SimulatedEngineCall> calls = host.calls();
    ASSERT_EQ(calls.size(), SimulatedEngineHost::kKeptCalls);
    EXPECT_EQ(calls.first().arguments.toLongLong(), 6);
    EXPECT_EQ(calls.last().method, QStringLiteral("initialize"));
}

TEST(NullPush, HasNoTokenAndNeverThrows)
{
    NullPushMessaging messaging;
    messaging.setAutoInitEnabled(false);
    EXPECT_FALSE(messaging.isAutoInitEnabled());
    EXPECT_EQ(messaging.token(), QString());
    NullCrashReporter crashes;
    EXPECT_NO_THROW(crashes.setUserIdentifier("42"));
    EXPECT_NO_THROW(crashes.setCustomKey("user_id", "42"));
}

TEST(InProcessMethodChannel, DeliversLaterAndDropsCallsWithoutAHandler)
{
    InProcessMethodChannel channel;
    EXPECT_EQ(channel.name(), "com.orlixvpn.app/vpn");
    channel.invokeMethod("onPushToken", QStringLiteral("dropped"));
    // Lets the first call come due while there is no handler; otherwise it could still be waiting
    // when one is set, and reach it.
    QCoreApplication::processEvents();
    QStringList calls;
    channel.setMethodCallHandler(
        [&](const QString &method, const QVariant &argument) { calls << method + "=" + argument.toString(); });
    channel.invokeMethod("onPushToken", QStringLiteral("token"));
    EXPECT_TRUE(calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList{"onPushToken=token"});
}

class WindowControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        window.show();
        QCoreApplication::processEvents();
    }
    void close()
    {
        window.close();
        QCoreApplication::processEvents();
    }

    // Declared before control, which works on this window, so that it is destroyed after it.
    QQuickWindow window;
    bool trayAvailable = true;
    QtWindowControl control{window, [this] { return trayAvailable; }};
    int closeRequests = 0;
};

TEST_F(WindowControlTest, ClosePreventedAsksTheHandlerAndTheWindowStays)
{
    control.setPreventClose(true);
    control.setCloseHandler([this] { ++closeRequests; });
    close();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(window.isVisible());
}

// A closed window hides only where a tray can bring it back; elsewhere the
// close is the program's quit, so that it can be ended at all.
TEST_F(WindowControlTest, ClosingWithNowhereToHideTakesTheQuitRoad)
{
    const struct {
        const char *name;
        bool trayShown;
        bool trayAvailable;
        bool quits;
    } cases[] = {
        {"the icon up in a tray", true, true, false},
        {"no tray on the desktop", true, false, true},
        {"no icon of ours", false, true, true},
        {"neither", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int quits = 0;
        closeRequests = 0;
        // One control serves all rows, so counters, handlers and flags are set anew each time.
        control.setPreventClose(true);
        control.setCloseHandler([this] { ++closeRequests; });
        control.setQuitHandler([&quits] { ++quits; });
        control.setTrayShown(c.trayShown);
        trayAvailable = c.trayAvailable;
        close();
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(closeRequests, c.quits ? 0 : 1);
        // The window stays even on the quit path: the close is turned into a call to the handler,
        // which here only counts.
        EXPECT_TRUE(window.isVisible());
        // An explicit quit skips the tray question and reaches the handler in each row, on top of
        // a count of 0 or 1.
        control.requestQuit();
        EXPECT_EQ(quits, c.quits ? 2 : 1);
    }
    // The handler refers to a counter that ended with the loop, so it is taken off before the
    // control and window are torn down.
    control.setQuitHandler({});
}

TEST_F(WindowControlTest, AWindowHiddenInATrayThatGoesAwayComesBackMinimised)
{
    control.setTrayShown(true);
    control.hide();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.isVisible());
    // The test sends no signal of the change; control has to notice by itself, hence the wait that
    // runs the event loop for up to 10 seconds.
    trayAvailable = false;
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isVisible(); }, 10000));
    EXPECT_EQ(control.visibility(), WindowVisibility::minimised);
}

TEST_F(WindowControlTest, HidingHidesWithATrayAndMinimisesWithout)
{
    QList<WindowVisibility> seen;
    control.setVisibilityHandler([&](WindowVisibility visibility) { seen << visibility; });
    control.setTrayShown(true);
    control.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(control.visibility(), WindowVisibility::hidden);
    control.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());

    // A tray icon on a desktop that shows no trays is no way back.
    trayAvailable = false;
    control.hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowStates() & Qt::WindowMinimized);
    EXPECT_EQ(control.visibility(), WindowVisibility::minimised);
    control.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
    // One entry per change and no repeats, with minimised told apart from hidden though both came
    // from hide().
    EXPECT_EQ(seen, (QList<WindowVisibility>{WindowVisibility::hidden, WindowVisibility::shown,
                                             WindowVisibility::minimised, WindowVisibility::shown}));
}

} // namespace
} // namespace orlix::platform
