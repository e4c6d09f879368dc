#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace orlix::platform {

// One line of the tray's menu.
struct TrayMenuItem {
    // Reported when the line is clicked; empty for a line that reports nothing.
    QString key;
    QString label;
    bool enabled = true;
    bool separator = false;

    static TrayMenuItem line(QString key, QString label, bool enabled = true)
    {
        return TrayMenuItem{std::move(key), std::move(label), enabled, false};
    }
    static TrayMenuItem separatorLine() { return TrayMenuItem{{}, {}, false, true}; }
};

// The application's icon in the desktop's status area, with its menu. The
// menu opens on the right button by itself.
class TrayIcon {
public:
    static constexpr const char *kPluginId = "orlix.tray_icon";

    struct Listener {
        // The left button on the icon.
        std::function<void()> onIconPressed;
        // A line of the menu last set, by its key.
        std::function<void(const QString &key)> onMenuItem;
    };

    virtual ~TrayIcon() = default;

    // Whether the desktop shows tray icons at all.
    virtual bool isAvailable() const = 0;
    // An empty listener removes the one before.
    virtual void setListener(Listener listener) = 0;
    // A picture file (or resource); the icon shows once it has one.
    virtual void setIcon(const QString &file) = 0;
    virtual void setToolTip(const QString &text) = 0;
    // Replaces the whole menu: a click on a line of an earlier menu reports nothing.
    virtual void setContextMenu(const QList<TrayMenuItem> &items) = 0;
    virtual void hide() = 0;
};

} // namespace orlix::platform
