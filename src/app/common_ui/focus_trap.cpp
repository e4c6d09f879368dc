/*
 * Takes Tab presses from the window that shows the item while the trap is active, and reports them
 * as a signal carrying the direction. Switching the trap and moving the item to another scene both
 * end in watch(), which alone moves the event filter between windows.
 */
#include "app/common_ui/focus_trap.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace orlix {

FocusTrap::FocusTrap(QQuickItem *parent) : QQuickItem(parent) {}

void FocusTrap::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    watch();
    Q_EMIT activeChanged();
}

void FocusTrap::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch();
}

void FocusTrap::watch()
{
    QQuickWindow *wanted = active_ ? window() : nullptr;
    if (wanted == watched_)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = wanted;
    // The filter installed last runs first, so a dialog opened over another
    // one gets the key before the one beneath.
    if (watched_)
        watched_->installEventFilter(this);
}

bool FocusTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watched_ && active_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held, so both count as
            // backwards.
            const bool backwards =
                key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
            if (backwards || key->key() == Qt::Key_Tab) {
                Q_EMIT tabbed(!backwards);
                // True stops the key here: the window never handles it, so a receiver of tabbed
                // has to move the focus.
                return true;
            }
        }
    }
    return QQuickItem::eventFilter(watched, event);
}

} // namespace orlix
