#include "platform/linux/notifications/dbus_local_notifications.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>

namespace orlix::platform {
namespace {

// A desktop notification service on the session bus, in this process but on
// a connection of its own, so calls travel over the bus.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    uint Notify(const QString &appName, uint, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls << QStringList{appName, summary, body, actions.join(u',')};
        icons << icon;
        desktopEntries << hints.value(QStringLiteral("desktop-entry")).toString();
        return ++lastId;
    }

public:
    QList<QStringList> calls;
    QStringList icons;
    QStringList desktopEntries;
    uint lastId = 400;
};

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class DBusNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QString::fromLatin1(DBusLocalNotifications::kService)))
            GTEST_SKIP() << "a real notification service runs on this bus";
    }
    void TearDown() override
    {
        if (serving) {
            server.unregisterObject(QString::fromLatin1(DBusLocalNotifications::kPath));
            server.unregisterService(QString::fromLatin1(DBusLocalNotifications::kService));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
    }
    void serve()
    {
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerObject(QString::fromLatin1(DBusLocalNotifications::kPath), &fake,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(QString::fromLatin1(DBusLocalNotifications::kService)));
        serving = true;
    }
    void emitSignal(const char *name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DBusLocalNotifications::kPath),
                                                         QString::fromLatin1(DBusLocalNotifications::kInterface),
                                                         QString::fromLatin1(name));
        signal.setArguments(arguments);
        server.send(signal);
    }

    QDBusConnection server =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notification-server"));
    FakeNotificationServer fake;
    bool serving = false;
};

TEST_F(DBusNotificationsTest, WithoutAServiceShowingIsANoOp)
{
    DBusLocalNotifications notifications;
    notifications.initialize([](const QString &) { FAIL() << "nothing can be opened"; });
    notifications.show({1, QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("p")});
    EXPECT_EQ(notifications.launchPayload(), std::nullopt);
}

TEST_F(DBusNotificationsTest, ShowsThroughTheServiceAndHearsOnlyItsOwnNotificationsOpened)
{
    serve();
    QStringList opened;
    DBusLocalNotifications notifications;
    notifications.initialize([&](const QString &payload) { opened << payload; });
    notifications.show({7, QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("message-7")});
    ASSERT_TRUE(waitFor([&] { return fake.calls.size() == 1; }));
    EXPECT_EQ(fake.calls[0], (QStringList{"OrlixVPN", "Title", "Body", "default,Title"}));
    // The desktop finds the program's entry and icon by these.
    EXPECT_EQ(fake.icons, QStringList{"orlixvpn"});
    EXPECT_EQ(fake.desktopEntries, QStringList{"org.orlixvpn.OrlixVPN"});

    // Another application's notification, another action, then ours.
    emitSignal("ActionInvoked", {uint(3), QStringLiteral("default")});
    emitSignal("ActionInvoked", {fake.lastId, QStringLiteral("other")});
    emitSignal("ActionInvoked", {fake.lastId, QStringLiteral("default")});
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"message-7"});

    // Once closed it is forgotten.
    emitSignal("NotificationClosed", {fake.lastId, uint(2)});
    emitSignal("ActionInvoked", {fake.lastId, QStringLiteral("default")});
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
} // namespace orlix::platform

#include "dbus_local_notifications_test.moc"
