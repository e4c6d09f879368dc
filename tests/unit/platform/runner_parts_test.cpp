#include "runner/platform_plugins.h"
#include "runner/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QQuickWindow>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>

namespace orlix::runner {
namespace {

TEST(RunnerPlugins, AreRegisteredInTheApplicationsOrder)
{
    QQuickWindow window;
    platform::PluginRegistry registry;
    registerPlatformPlugins(registry, EngineHostKind::simulated, window);
    EXPECT_EQ(registry.registrationOrder(),
              (QStringList{"orlix.connectivity", "orlix.device_info", "orlix.push_core", "orlix.crash_reporting",
                           "orlix.push_messaging", "orlix.local_notifications", "orlix.keychain", "orlix.engine",
                           "orlix.error_reporting", "orlix.tray_icon", "orlix.window_control", "orlix.method_channel",
                           "orlix.save_file_chooser"}));
    EXPECT_EQ(registry.registrationOrder(), platformPluginOrder());
}

using namespace std::chrono_literals;

// Sends one raw request line to the instance, as some other local program might.
void sendRaw(const QString &name, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
}

void spinUntil(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The lock decides: one instance per folder while it lives, and the next
// process takes over once it is gone, also from a process that died.
TEST(SingleInstance, TheLockMakesOneInstanceAndOutlivesNoProcess)
{
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.acquire()) << first.errorString().toStdString();
        EXPECT_TRUE(first.isInstance());
        SingleInstance second(dir.path());
        EXPECT_FALSE(second.acquire());
        EXPECT_FALSE(second.isInstance());
        EXPECT_EQ(second.runningInstance(), QCoreApplication::applicationPid());
        // Asking again does not take it either.
        EXPECT_EQ(second.runningInstance(), QCoreApplication::applicationPid());
        EXPECT_FALSE(second.listen());
    }
    SingleInstance later(dir.path());
    EXPECT_EQ(later.runningInstance(), std::nullopt);
    EXPECT_FALSE(later.isInstance()) << "looking must not keep the lock";

    // A lock file of a process that has ended, and its socket file.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QFile lock(later.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(QByteArray::number(deadPid) + "\nOrlixVPN\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socketFile(later.socketName());
    ASSERT_TRUE(socketFile.open(QIODevice::WriteOnly));
    socketFile.close();
    EXPECT_TRUE(later.acquire()) << later.errorString().toStdString();
    EXPECT_TRUE(later.listen()) << later.errorString().toStdString();
}

TEST(SingleInstance, ALaterLaunchAsksForTheWindowWithItsActivationToken)
{
    QTemporaryDir dir;
    SingleInstance nobody(dir.filePath("nobody"));
    // Nobody listens: the launch gives up once its wait is over.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(nobody.notifyRunning({}, 300ms));
    EXPECT_GE(clock.elapsed(), 300);

    SingleInstance first(dir.path());
    ASSERT_TRUE(first.acquire());
    ASSERT_TRUE(first.listen()) << first.errorString().toStdString();
    // A launch before the window is ready is kept for it.
    SingleInstance early(dir.path());
    EXPECT_TRUE(early.notifyRunning("early-token", 2s));
    QList<QByteArray> tokens;
    spinUntil([] { return false; }, 300); // the request arrives with no handler to take it
    first.setShowHandler([&](const QByteArray &token) { tokens << token; });
    EXPECT_EQ(tokens, QList<QByteArray>{"early-token"});

    const QByteArray longest(SingleInstance::kMaxTokenSize, 'a');
    const struct {
        const char *name;
        QByteArray request;
        std::optional<QByteArray> shown; // none: no window asked for
    } cases[] = {
        {"plain", "show\n", QByteArray()},
        {"a startup id", "show launcher-123-host-orlixvpn-0_TIME4567\n", "launcher-123-host-orlixvpn-0_TIME4567"},
        {"the longest token", "show " + longest + "\n", longest},
        {"a token too long", "show " + longest + "a\n", std::nullopt},
        {"a token with a space", "show two words\n", QByteArray()},
        {"a token with a control character", "show abc\x1b[2J\n", QByteArray()},
        {"another word", "hide\n", std::nullopt},
        {"no line end", "show", std::nullopt},
        {"a prefix only", "shower\n", std::nullopt},
        {"binary", QByteArray("\x00\xff\n", 3), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tokens.clear();
        sendRaw(first.socketName(), c.request);
        if (c.shown) {
            spinUntil([&] { return !tokens.isEmpty(); });
            EXPECT_EQ(tokens, QList<QByteArray>{*c.shown});
        } else {
            spinUntil([] { return false; }, 300);
            EXPECT_TRUE(tokens.isEmpty());
        }
    }
    // The launch itself passes on only tokens it may.
    tokens.clear();
    SingleInstance launch(dir.path());
    EXPECT_TRUE(launch.notifyRunning("a b", 2s));
    spinUntil([&] { return !tokens.isEmpty(); });
    EXPECT_EQ(tokens, QList<QByteArray>{QByteArray()});
}

} // namespace
} // namespace orlix::runner
