// The developer log screens over the in-memory log, and the client-log
// export into a file of the owner's alone: its exact text, the outcome
// snack bars, the lines of each screen, copy, clear after confirmation, and
// the lists following new lines.
#include "ui/kit_view.h"
#include "ui/layout_check.h"
#include "unit/app/network_errors/recording_navigation.h"

#include "app/dev/client_log_export_store.h"
#include "app/dev/dev_log_lines.h"
#include "app/dev/dev_logs_store.h"
#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/services/client_logs/client_log_export_service.h"
#include "shared/log/log_buffer.h"
#include "support/run_sync.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

// Shows the confirmation as a user would answer it.
class AnsweringNavigation final : public NavigationService {
public:
    void showSnackBar(const QString &text, SnackBarType) override { snackBars << text; }
    // Builds the dialog's model and answers it before returning, so a caller sees the outcome as
    // soon as its call comes back. The builder gets the local context as parent, and a model it
    // parents there ends with this call.
    QCoro::Task<> showAlertDialog(DialogBuilder builder, bool) override
    {
        QObject context;
        auto *dialog = qobject_cast<ConfirmationAlertDialogModel *>(builder(&context));
        if (dialog) {
            // Joined with a bar so that one comparison covers both texts. A dialog of another type
            // fails the cast and is neither recorded nor answered.
            titles << dialog->title() + u'|' + dialog->message();
            if (confirm)
                dialog->confirm();
            else
                dialog->cancel();
        }
        co_return;
    }
    void pop() override {}
    QCoro::Task<> showErrorDialog(ErrorDialogRequest) override { co_return; }
    bool isErrorDialogShown() const override { return false; }

    // Confirms unless a test says otherwise; the clear button's test on the application screen
    // relies on that.
    bool confirm = true;
    QStringList snackBars;
    QStringList titles;
};

// The time is fixed, so formatted lines can be compared as text. With no name given, the entry
// keeps the name it was made with.
LogEntry entry(LogLevel level, const QString &message, const QString &name = {})
{
    LogEntry line;
    line.time = QDateTime(QDate(2025, 4, 3), QTime(9, 5, 3, 7));
    line.level = level;
    line.message = message;
    if (!name.isEmpty())
        line.name = name;
    return line;
}

// The first entry is a warning and the others are info, so an export of two shows both levels. An
// absent screen or data is passed on as absent, which lets a test see the key left out.
ClientLogBufferEntry bufferEntry(qint64 seq, std::optional<QString> screen, std::optional<Json> data)
{
    ClientLogBufferEntry e;
    e.seq = seq;
    e.timestamp = QStringLiteral("2025-04-03T06:05:00.000Z");
    e.sessionId = QStringLiteral("session-1");
    e.level = seq == 1 ? ClientLogLevel::warn : ClientLogLevel::info;
    e.type = QStringLiteral("screen");
    e.name = QStringLiteral("open");
    e.screen = std::move(screen);
    e.data = std::move(data);
    return e;
}

// The log buffer is one for the whole process, so it is cleared before and after each test; lines
// left behind would change the counts of the next one.
class DevLogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        LogBuffer::instance().clear();
    }
    void TearDown() override
    {
        LogBuffer::instance().clear();
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }

    // The store reads the given buffer and "chooses" the given path without a dialog; an empty
    // path means the user cancelled.
    std::unique_ptr<ClientLogExportStore> exportStore(std::optional<ClientLogBuffer> buffer, QString chosen)
    {
        // The captures of a coroutine lambda live in the lambda and not in the coroutine, so the
        // function must outlast the task it started. Keeping the service in a member holds it
        // through the test.
        service = std::make_shared<ClientLogExportService>(
            [buffer]() -> QCoro::Task<std::optional<ClientLogBuffer>> { co_return buffer; });
        ClientLogExportStore::Dependencies dependencies;
        dependencies.service = service;
        dependencies.navigation = navigation;
        // Captures the path by value, since the parameter ends with this function while the store
        // calls the lambda later.
        dependencies.chooseFile = [chosen](QString) -> QCoro::Task<QString> { co_return chosen; };
        return std::make_unique<ClientLogExportStore>(std::move(dependencies));
    }

    WarningRecorder recorder;
    QTemporaryDir dir;
    std::shared_ptr<AnsweringNavigation> navigation = std::make_shared<AnsweringNavigation>();
    std::shared_ptr<ClientLogExportService> service;
    // Takes what the screens copy, so the system clipboard is left alone.
    QString clipboard;
};

TEST_F(DevLogs, TheExportTextKeepsItsKeyOrderAndLeavesOutWhatIsMissing)
{
    ClientLogBuffer buffer;
    buffer.deviceId = QStringLiteral("device-7");
    // One entry with everything and one without screen and data, to show the two keys missing from
    // the second and not written as null.
    buffer.entries = {bufferEntry(1, QStringLiteral("/home"), Json{{"ms", 12}}), bufferEntry(2, {}, {})};
    // Compared as text and not parsed, since parsing would hide a changed key order or indent.
    EXPECT_EQ(QString::fromUtf8(ClientLogExportService::exportText(buffer)), QStringLiteral(R"({
  "device_id": "device-7",
  "logs": [
    {
      "seq": 1,
      "ts": "2025-04-03T06:05:00.000Z",
      "session_id": "session-1",
      "level": "warn",
      "type": "screen",
      "name": "open",
      "screen": "/home",
      "data": {
        "ms": 12
      }
    },
    {
      "seq": 2,
      "ts": "2025-04-03T06:05:00.000Z",
      "session_id": "session-1",
      "level": "info",
      "type": "screen",
      "name": "open"
    }
  ]
})"));
}

TEST_F(DevLogs, TheExportWritesAFileOnlyItsOwnerMayRead)
{
    ClientLogBuffer buffer;
    buffer.deviceId = QStringLiteral("device-7");
    buffer.entries = {bufferEntry(1, QStringLiteral("/home"), {}), bufferEntry(2, {}, {})};
    const QString path = dir.filePath(QStringLiteral("logs.json"));
    auto store = exportStore(buffer, path);
    runSync(store->exportChosen());
    // The number in the message is that of the entries written, two here.
    EXPECT_EQ(navigation->snackBars, QStringList{QStringLiteral("Сохранено записей: 2")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ClientLogExportService::exportText(buffer));
    // The user bits tell what the current user may do and come along with the owner's, so they are
    // masked out before the comparison. What is left must be exactly read and write for the owner.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(file.permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));

    // A file that was there is replaced whole, and private too.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Writes over the file that others may now read. Keeping the old file's permissions would
    // leave it open to them, so the mode has to be set anew on a replacement.
    runSync(store->exportTo(path));
    EXPECT_FALSE(QFile::permissions(path) & QFileDevice::ReadOther);
}

TEST_F(DevLogs, NothingToExportOrAFailureOrACancelSaySoAndTouchNoFile)
{
    const QString path = dir.filePath(QStringLiteral("logs.json"));
    struct Case {
        const char *name;
        std::optional<ClientLogBuffer> buffer;
        QString chosen;
        QStringList snackBars;
    };
    // A device id without entries still counts as nothing to export and gives the same message as
    // no buffer at all.
    ClientLogBuffer empty;
    empty.deviceId = QStringLiteral("device-7");
    ClientLogBuffer one = empty;
    one.entries = {bufferEntry(1, {}, {})};
    // A cancel says nothing, for the user knows of it. The two failures come from the path: a
    // folder that does not exist is not created, and a folder cannot be written as a file.
    const Case cases[] = {
        {"diagnostics off", std::nullopt, path, {QStringLiteral("Нет клиентских логов")}},
        {"empty buffer", empty, path, {QStringLiteral("Нет клиентских логов")}},
        {"cancelled", one, QString(), {}},
        {"no such folder",
         one,
         dir.filePath(QStringLiteral("missing/logs.json")),
         {QStringLiteral("Не удалось сохранить клиентские логи")}},
        {"a folder", one, dir.path(), {QStringLiteral("Не удалось сохранить клиентские логи")}},
    };
    for (const Case &c : cases) {
        navigation->snackBars.clear();
        auto store = exportStore(c.buffer, c.chosen);
        runSync(store->exportChosen());
        EXPECT_EQ(navigation->snackBars, c.snackBars) << c.name;
        // No case may leave a file at this path, not even an empty one.
        EXPECT_FALSE(QFile::exists(path)) << c.name;
    }
    // A reader that fails is a failure too.
    service = std::make_shared<ClientLogExportService>([]() -> QCoro::Task<std::optional<ClientLogBuffer>> {
        throw std::runtime_error("keychain locked");
        // Not reached, but it makes the lambda a coroutine. Without it the exception would come
        // straight out of the call instead of when the task is awaited.
        co_return std::nullopt;
    });
    navigation->snackBars.clear();
    ClientLogExportStore failing({service, navigation, [path](QString) -> QCoro::Task<QString> { co_return path; }});
    runSync(failing.exportChosen());
    EXPECT_EQ(navigation->snackBars, QStringList{QStringLiteral("Не удалось сохранить клиентские логи")});
}

TEST_F(DevLogs, EachScreenHasItsOwnLinesAndCopiesThem)
{
    // One line of the engine, known by its name "singbox", among three of the application; the
    // last has no name and belongs to the application.
    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("started"), QStringLiteral("SplashStore")));
    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("engine up"), QStringLiteral("singbox")));
    LogBuffer::instance().add(entry(LogLevel::warning, QStringLiteral("slow"), QStringLiteral("HTTP")));
    LogBuffer::instance().add(entry(LogLevel::error, QStringLiteral("failed")));
    // The lines are taken once, so the expected texts below come from the same list the store
    // copies.
    const QList<LogEntry> all = LogBuffer::instance().snapshot();
    EXPECT_EQ(devlogs::linesOf(all, false).size(), 3);
    // An ASSERT, because the next line takes the first element.
    ASSERT_EQ(devlogs::linesOf(all, true).size(), 1);
    EXPECT_EQ(devlogs::linesOf(all, true).first().message, QStringLiteral("engine up"));

    DevLogsStore store({navigation, [this](const QString &text) { clipboard = text; }});
    // False picks the application's lines and true the engine's, as in linesOf. The two screens
    // also word their snack bars differently.
    store.copyLines(false);
    const QList<LogEntry> app = devlogs::linesOf(all, false);
    // The lines are joined by line breaks, oldest first, with none after the last.
    EXPECT_EQ(clipboard, app.at(0).formatted() + u'\n' + app.at(1).formatted() + u'\n' + app.at(2).formatted());
    EXPECT_EQ(navigation->snackBars.last(), QStringLiteral("3 записей скопировано"));
    store.copyLines(true);
    EXPECT_EQ(clipboard, devlogs::linesOf(all, true).first().formatted());
    EXPECT_EQ(navigation->snackBars.last(), QStringLiteral("1 строк скопировано"));

    // The values are alpha, red, green, blue; the leading FF makes the colours opaque.
    EXPECT_EQ(devlogs::lineLook(LogLevel::error).color.rgba(), 0xFFE57373);
    EXPECT_EQ(devlogs::lineLook(LogLevel::warning).color.rgba(), 0xFFFFB74D);
    EXPECT_EQ(devlogs::lineLook(LogLevel::debug).color.rgba(), 0xFF40C4FF);
    EXPECT_EQ(devlogs::lineLook(LogLevel::info).icon, devlogs::lineLook(LogLevel::debug).icon);
}

TEST_F(DevLogs, ClearAsksFirstAndEmptiesBothScreens)
{
    // One line for each screen, so the size of the buffer shows that clearing takes both.
    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("a")));
    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("b"), QStringLiteral("singbox")));
    DevLogsStore store({navigation, [this](const QString &text) { clipboard = text; }});
    navigation->confirm = false;
    // The navigation answers within the call, so the buffer can be checked on the next line
    // without waiting.
    store.requestClear();
    EXPECT_EQ(navigation->titles, QStringList{QStringLiteral("Очистить логи|Удалить все записи?")});
    EXPECT_EQ(LogBuffer::instance().size(), 2) << "cancelled";
    navigation->confirm = true;
    store.requestClear();
    EXPECT_EQ(LogBuffer::instance().size(), 0);

    // A known text put there first: with no lines to copy, the clipboard must keep it instead of
    // being emptied.
    clipboard = QStringLiteral("kept");
    store.copyLines(false);
    EXPECT_EQ(clipboard, QStringLiteral("kept"));
    EXPECT_EQ(navigation->snackBars.last(), QStringLiteral("Нет логов"));
}

// Shows a log screen over a store that shares the base class's navigation and clipboard. The view
// is a local of the test, so it goes before the store it was given.
class DevLogScreens : public DevLogs {
protected:
    std::unique_ptr<KitView> show(const char *screen)
    {
        auto view = std::make_unique<KitView>(380, 575);
        // A failed load is reported here with the QML errors, and the view is returned without a
        // root; the tests assert the root before they look for items.
        EXPECT_NE(view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n%1 { width: 380; height: 575 }")
                                 .arg(QString::fromLatin1(screen))),
                  nullptr)
            << view->errors().toStdString();
        if (view->root()) {
            view->root()->setProperty("store", QVariant::fromValue<QObject *>(&store));
            view->settle();
        }
        return view;
    }

    // Lets the move to the newest line run out. Laying out the new rows may
    // take longer than the move itself on a slow machine (or under the
    // sanitizers), so the move ends at no fixed time after the lines came.
    static void settleFollowing(KitView &view, QQuickItem *list)
    {
        // Gives the move time to start; asked too early, "running" could be false because nothing
        // has begun.
        view.settle(300);
        const QObject *follow = list->findChild<QObject *>(QStringLiteral("logFollow"));
        ASSERT_NE(follow, nullptr);
        // Waits in steps of 50 ms, 100 of them at most, so a move that does not end cannot hang
        // the test.
        for (int waited = 0; follow->property("running").toBool() && waited < 5000; waited += 50)
            view.settle(50);
        view.grab();
    }

    static bool atEnd(QQuickItem *list)
    {
        // A ListView's origin may leave zero as rows come and go, so the end is counted from it:
        // origin -40, content 2000 and height 500 give 1460.
        const qreal end =
            list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
        return std::abs(list->property("contentY").toReal() - end) < 1.0;
    }

    DevLogsStore store{{navigation, [this](const QString &text) { clipboard = text; }}};
};

TEST_F(DevLogScreens, TheApplicationScreenShowsItsLinesAndFollowsNewOnes)
{
    auto view = show("AppLogsView");
    ASSERT_TRUE(view->root());
    EXPECT_TRUE(view->find(QStringLiteral("logsEmpty"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("app_logs_empty"));

    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("Splash started"), QStringLiteral("SplashStore")));
    LogBuffer::instance().add(entry(LogLevel::warning, QStringLiteral("Slow answer"), QStringLiteral("HTTP")));
    LogBuffer::instance().add(entry(LogLevel::error, QStringLiteral("Request failed"), QStringLiteral("HTTP")));
    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("engine line"), QStringLiteral("singbox")));
    view->settle(300);
    QQuickItem *list = view->find(QStringLiteral("logLines"));
    ASSERT_NE(list, nullptr);
    // Four lines were added and one of them is the engine's.
    EXPECT_EQ(list->property("count").toInt(), 3) << "the engine's line is not here";
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("app_logs"));

    // Sixty more make the lines taller than the page; with a list that fits there would be no end
    // to follow to.
    for (int i = 0; i < 60; ++i)
        LogBuffer::instance().add(entry(LogLevel::debug, QStringLiteral("line %1").arg(i)));
    settleFollowing(*view, list);
    EXPECT_GT(list->property("contentHeight").toReal(), list->height());
    EXPECT_TRUE(atEnd(list)) << "the list follows to the newest line";
    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("one more")));
    settleFollowing(*view, list);
    EXPECT_TRUE(atEnd(list));

    view->click(view->find(QStringLiteral("appLogsCopy")));
    // The three first lines, the sixty and the last one make 64; the engine's line is left out of
    // the copy too.
    EXPECT_EQ(navigation->snackBars.last(), QStringLiteral("64 записей скопировано"));
    EXPECT_TRUE(clipboard.endsWith(QStringLiteral("one more")));
    // The navigation confirms at once, so this click empties the buffer and the list follows.
    view->click(view->find(QStringLiteral("appLogsClear")));
    view->settle();
    EXPECT_EQ(list->property("count").toInt(), 0);
    EXPECT_TRUE(view->find(QStringLiteral("logsEmpty"))->isVisible());
}

TEST_F(DevLogScreens, TheEngineScreenShowsOnlyTheEnginesLines)
{
    auto view = show("EngineLogsView");
    ASSERT_TRUE(view->root());
    EXPECT_TRUE(view->find(QStringLiteral("logsEmpty"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("engine_logs_empty"));
    // An application line goes in first, so a count of one shows that it was filtered out.
    LogBuffer::instance().add(entry(LogLevel::info, QStringLiteral("app line")));
    LogBuffer::instance().add(
        entry(LogLevel::info, QStringLiteral("inbound/tun[tun-in]: started"), QStringLiteral("singbox")));
    view->settle(300);
    QQuickItem *list = view->find(QStringLiteral("logLines"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 1);
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("engine_logs"));
    view->click(view->find(QStringLiteral("engineLogsCopy")));
    EXPECT_EQ(navigation->snackBars.last(), QStringLiteral("1 строк скопировано"));
}

} // namespace
} // namespace orlix::test
