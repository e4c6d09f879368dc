#include "platform/linux/notifications/dbus_local_notifications.h"

#include "support/private_session_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>

namespace orlix::platform {
namespace {

// A desktop notification service on the test's own session bus, in this
// process but on a connection of its own, so calls travel over the bus.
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

// A loaded machine answers over the bus late, not never.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Each test on a bus of its own: on a shared one, another program's
// notifications would reach the stand-in, and a notification daemon installed
// on the machine could be started in its place.
class DBusNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!bus.start(&why))
            GTEST_SKIP() << why.toStdString();
        server = bus.connect(QStringLiteral("fake-notification-server"));
        client = bus.connect(QStringLiteral("notifications-client"));
        ASSERT_TRUE(server.isConnected() && client.isConnected());
        ASSERT_FALSE(client.interface()->isServiceRegistered(QString::fromLatin1(DBusLocalNotifications::kService)));
    }
    void TearDown() override
    {
        if (serving) {
            server.unregisterObject(QString::fromLatin1(DBusLocalNotifications::kPath));
            server.unregisterService(QString::fromLatin1(DBusLocalNotifications::kService));
        }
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

    test::PrivateSessionBus bus;
    QDBusConnection server{QString()};
    QDBusConnection client{QString()};
    FakeNotificationServer fake;
    bool serving = false;
};

TEST_F(DBusNotificationsTest, WithoutAServiceShowingIsANoOp)
{
    DBusLocalNotifications notifications(client);
    notifications.initialize([](const QString &) { FAIL() << "nothing can be opened"; });
    notifications.show({1, QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("p")});
    EXPECT_EQ(notifications.launchPayload(), std::nullopt);
}

TEST_F(DBusNotificationsTest, ShowsThroughTheServiceAndHearsOnlyItsOwnNotificationsOpened)
{
    serve();
    QStringList opened;
    DBusLocalNotifications notifications(client);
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

    // Once closed it is forgotten. The bus keeps the order of one sender's
    // signals: once the next notification's click has arrived, so has that
    // of the closed one, if it was heard at all.
    const uint closed = fake.lastId;
    emitSignal("NotificationClosed", {closed, uint(2)});
    emitSignal("ActionInvoked", {closed, QStringLiteral("default")});
    notifications.show({8, QStringLiteral("Second"), QStringLiteral("Body"), QStringLiteral("message-8")});
    ASSERT_TRUE(waitFor([&] { return fake.calls.size() == 2; }));
    ASSERT_NE(fake.lastId, closed);
    emitSignal("ActionInvoked", {fake.lastId, QStringLiteral("default")});
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, (QStringList{"message-7", "message-8"}));
}

} // namespace
} // namespace orlix::platform

#include "dbus_local_notifications_test.moc"
