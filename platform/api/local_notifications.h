#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orlix::platform {

// One notification on the desktop.
struct LocalNotification {
    // Unique to the message it shows.
    qint64 id = 0;
    QString title;
    QString body;
    // Handed back when the user opens the notification.
    QString payload;
};

// The desktop's own notifications. Nothing here asks the user for a
// permission, and nothing fails: a desktop without a notification service
// shows nothing and says so in the log.
class LocalNotifications {
public:
    static constexpr const char *kPluginId = "orlix.local_notifications";

    using OpenedHandler = std::function<void(const QString &payload)>;

    virtual ~LocalNotifications() = default;
    // `onOpened` hears each notification of ours that the user opens.
    virtual void initialize(OpenedHandler onOpened) = 0;
    // The payload of the notification that started the application, if one
    // did.
    virtual std::optional<QString> launchPayload() const = 0;
    virtual void show(const LocalNotification &notification) = 0;
};

} // namespace orlix::platform
