/*
 * Checks the bridge that carries Qt's own messages into Log and then on to the handler installed
 * before it. A message sent through Qt is masked, written to LogBuffer under its category, and
 * passed on to recordPassedOn(), which collects it in passedOn. The handler, Log and the buffer
 * belong to the whole process, so the fixture sets them up and restores them around each test.
 */
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "shared/log/qt_message_bridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QThread>

namespace orlix {
namespace {

Q_LOGGING_CATEGORY(lcBridgeTest, "orlix.bridge.test")

// Stands for the handler installed before the bridge (Qt's own, or a test
// harness's): what the bridge passes on lands here instead of the console.
QStringList passedOn;

void recordPassedOn(QtMsgType, const QMessageLogContext &, const QString &message)
{
    passedOn << message;
}

class QtMessageBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::resetForTesting();
        Log::setEnabled(true);
        LogBuffer::instance().clear();
        passedOn.clear();
        // The recorder has to be installed before the bridge, which takes the handler it finds as
        // the one to pass messages on to. TearDown() undoes the two in reverse order.
        previous_ = qInstallMessageHandler(recordPassedOn);
        installQtMessageBridge();
    }
    void TearDown() override
    {
        // One test removes the bridge itself, so this can be a second removal and must then do no
        // harm.
        removeQtMessageBridge();
        qInstallMessageHandler(previous_);
        Log::resetForTesting();
        LogBuffer::instance().clear();
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On an empty
    // buffer it returns a default entry, so the caller's checks fail instead of reading past the
    // end.
    static LogEntry onlyEntry()
    {
        const auto entries = LogBuffer::instance().snapshot();
        EXPECT_EQ(entries.size(), 1);
        return entries.isEmpty() ? LogEntry{} : entries.first();
    }

private:
    QtMessageHandler previous_ = nullptr;
};

TEST_F(QtMessageBridgeTest, EachLevelReachesTheLogUnderItsCategory)
{
    // QtFatalMsg is left out because Qt ends the process after handling it.
    const struct {
        QtMsgType type;
        LogLevel level;
    } cases[] = {
        {QtDebugMsg, LogLevel::debug},
        {QtInfoMsg, LogLevel::info},
        {QtWarningMsg, LogLevel::warning},
        {QtCriticalMsg, LogLevel::error},
    };
    for (const auto &c : cases) {
        LogBuffer::instance().clear();
        passedOn.clear();
        // Calls Qt's message output directly, so category filter rules cannot hold back the debug
        // and info rows.
        qt_message_output(c.type, QMessageLogContext(__FILE__, __LINE__, Q_FUNC_INFO, "orlix.bridge.test"),
                          QStringLiteral("the engine exited on its own"));
        const LogEntry entry = onlyEntry();
        EXPECT_EQ(entry.level, c.level) << int(c.type);
        EXPECT_EQ(entry.name, QStringLiteral("orlix.bridge.test"));
        EXPECT_EQ(entry.message, QStringLiteral("the engine exited on its own"));
        EXPECT_EQ(passedOn, QStringList{QStringLiteral("the engine exited on its own")});
    }
    // Qt's complaints are logged, not sent to the error tracker.
    EXPECT_EQ(Log::pendingReportCount(), 0);
}

TEST_F(QtMessageBridgeTest, CategoryMacrosAndPlainMessagesArrive)
{
    qCWarning(lcBridgeTest) << "groups could not be read";
    qInfo("plain");
    const auto entries = LogBuffer::instance().snapshot();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("orlix.bridge.test"));
    EXPECT_EQ(entries[0].message, QStringLiteral("groups could not be read"));
    EXPECT_EQ(entries[1].name, std::nullopt); // the default category has no name of its own
    EXPECT_EQ(entries[1].message, QStringLiteral("plain"));
}

TEST_F(QtMessageBridgeTest, CredentialsAreMaskedInTheLogAndOnTheWayOn)
{
    qCWarning(lcBridgeTest).noquote() << "GET /proxies failed; Authorization: Bearer s3cr3t-c0ntrol-key, "
                                         "url http://127.0.0.1:9090/?token=abcdefgh1234";
    const QString logged = onlyEntry().message;
    // Looks for the front part of the secret and not the whole, so a mask that hid just the last
    // few characters would fail too.
    EXPECT_FALSE(logged.contains(QStringLiteral("s3cr3t-c0ntrol"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("abcdefgh"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Bearer "))) << logged.toStdString();
    ASSERT_EQ(passedOn.size(), 1);
    // The earlier handler must get the masked text as well, or the secret would still reach the
    // console.
    EXPECT_EQ(passedOn.first(), logged);
}

TEST_F(QtMessageBridgeTest, MessagesOfOtherThreadsArriveOnTheApplicationThread)
{
    QThread *worker = QThread::create([] { qCWarning(lcBridgeTest) << "from a worker"; });
    worker->start();
    // Blocks this thread without running its event loop, so the worker's message is still waiting
    // when the buffer is checked. processEvents() then delivers it.
    worker->wait();
    delete worker;
    EXPECT_TRUE(LogBuffer::instance().snapshot().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(onlyEntry().message, QStringLiteral("from a worker"));
}

TEST_F(QtMessageBridgeTest, NothingReachesTheLogWhileLocalLoggingIsOffOrAfterRemoval)
{
    Log::setEnabled(false);
    qCWarning(lcBridgeTest) << "quiet";
    EXPECT_TRUE(LogBuffer::instance().snapshot().isEmpty());
    // Turning logging off stops the entry but not the passing on: Qt's messages still reach the
    // earlier handler.
    EXPECT_EQ(passedOn.size(), 1);

    Log::setEnabled(true);
    removeQtMessageBridge();
    qCWarning(lcBridgeTest) << "after";
    EXPECT_TRUE(LogBuffer::instance().snapshot().isEmpty());
    EXPECT_EQ(passedOn.size(), 2); // the previous handler is back in place
}

} // namespace
} // namespace orlix
