#include "app/common_ui/keyboard_focus.h"

#include <QFocusEvent>
#include <QQuickItem>

namespace orlix {

KeyboardFocus::KeyboardFocus(QObject *attachee) : QObject(attachee), item_(qobject_cast<QQuickItem *>(attachee))
{
    if (item_)
        item_->installEventFilter(this);
}

KeyboardFocus *KeyboardFocus::qmlAttachedProperties(QObject *object)
{
    return new KeyboardFocus(object);
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == item_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The window losing or regaining activation leaves the mark as it
        // was: the person did not move.
        if (reason != Qt::ActiveWindowFocusReason) {
            const bool fromKeys =
                event->type() == QEvent::FocusIn &&
                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
            setShown(fromKeys);
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
}

} // namespace orlix
