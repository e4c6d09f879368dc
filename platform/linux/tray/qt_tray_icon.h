#pragma once

#include "platform/api/tray_icon.h"

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace orlix::platform {

// The tray over Qt's system tray icon. Each menu is made anew and the one
// before deleted, so a click on a line of an older menu cannot arrive.
class QtTrayIcon final : public QObject, public TrayIcon {
public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    bool isAvailable() const override;
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    void setIcon(const QString &file) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(const QList<TrayMenuItem> &items) override;
    void hide() override;

    // For tests: what the desktop is shown.
    QSystemTrayIcon &icon() { return *icon_; }
    QMenu *menu() const { return menu_.get(); }

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    Listener listener_;
};

} // namespace orlix::platform
