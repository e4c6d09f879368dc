#include "platform/linux/tray/qt_tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace orlix::platform {

QtTrayIcon::QtTrayIcon() : icon_(std::make_unique<QSystemTrayIcon>())
{
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The right button opens the menu by itself; a double click also
        // reports a single one first.
        if (reason == QSystemTrayIcon::Trigger && listener_.onIconPressed)
            listener_.onIconPressed();
    });
}

QtTrayIcon::~QtTrayIcon()
{
    icon_->hide();
    icon_->setContextMenu(nullptr);
}

bool QtTrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::setIcon(const QString &file)
{
    icon_->setIcon(QIcon(file));
    icon_->show();
}

void QtTrayIcon::setToolTip(const QString &text)
{
    icon_->setToolTip(text);
}

void QtTrayIcon::setContextMenu(const QList<TrayMenuItem> &items)
{
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem &item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        action->setEnabled(item.enabled);
        if (item.key.isEmpty())
            continue;
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] {
            if (listener_.onMenuItem)
                listener_.onMenuItem(key);
        });
    }
    icon_->setContextMenu(menu.get());
    // The old menu may be the one whose line is being handled right now, so
    // it goes later; its lines report nothing from here on.
    if (menu_) {
        for (QAction *action : menu_->actions())
            action->disconnect(this);
        menu_.release()->deleteLater();
    }
    menu_ = std::move(menu);
}

void QtTrayIcon::hide()
{
    icon_->hide();
}

} // namespace orlix::platform
