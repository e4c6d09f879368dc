#pragma once

#include "platform/api/local_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace orlix::platform {

// Notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Calls never wait for
// the service; without one, showing is a logged no-op.
class DBusLocalNotifications final : public QObject, public LocalNotifications {
    Q_OBJECT

public:
    static constexpr auto kService = "org.freedesktop.Notifications";
    static constexpr auto kPath = "/org/freedesktop/Notifications";
    static constexpr auto kInterface = "org.freedesktop.Notifications";
    // The notifications of ours the desktop still shows are remembered up to
    // this many; the oldest go first.
    static constexpr int kMaxOpen = 64;

    explicit DBusLocalNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    void initialize(OpenedHandler onOpened) override;
    std::optional<QString> launchPayload() const override { return std::nullopt; }
    void show(const LocalNotification &notification) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void remember(uint id, const QString &payload);

    QDBusConnection bus_;
    OpenedHandler onOpened_;
    bool listening_ = false;
    QHash<uint, QString> payloads_;
    QList<uint> order_;
};

} // namespace orlix::platform
