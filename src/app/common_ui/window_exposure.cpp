/*
 * Follows the window of an item, or a window itself, and keeps a flag that tells whether it is on
 * screen. watch moves the event filter and the signal connections from the old window to the new
 * one. They all lead to update, which works the flag out afresh and signals only a change.
 */
#include "app/common_ui/window_exposure.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace orlix {

namespace {

// The nearest item at or above `object` in the object tree.
QQuickItem *itemOf(QObject *object)
{
    for (; object; object = object->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(object))
            return item;
    }
    return nullptr;
}

} // namespace

WindowExposure::WindowExposure(QObject *attachee) : QObject(attachee), item_(itemOf(attachee))
{
    if (item_) {
        // An item may have no window yet or move to another one later.
        connect(item_, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { watch(window); });
        watch(item_->window());
    } else {
        watch(qobject_cast<QWindow *>(attachee));
    }
}

WindowExposure *WindowExposure::qmlAttachedProperties(QObject *object)
{
    // The attachee becomes the parent, so this object is deleted along with it.
    return new WindowExposure(object);
}

bool WindowExposure::eventFilter(QObject *watched, QEvent *event)
{
    // The window has taken the new state in by the time its expose event is
    // delivered.
    if (watched == window_ && event->type() == QEvent::Expose)
        update();
    return QObject::eventFilter(watched, event);
}

void WindowExposure::watch(QWindow *window)
{
    if (window_ == window)
        return;
    if (window_) {
        window_->removeEventFilter(this);
        // Otherwise the window left behind would go on triggering update.
        disconnect(window_, nullptr, this, nullptr);
    }
    window_ = window;
    if (window_) {
        window_->installEventFilter(this);
        connect(window_, &QWindow::visibleChanged, this, &WindowExposure::update);
        connect(window_, &QWindow::windowStateChanged, this, &WindowExposure::update);
    }
    // Needed without a window too, so that the flag falls back to false.
    update();
}

void WindowExposure::update()
{
    const bool exposed =
        window_ && window_->isVisible() && window_->isExposed() && !(window_->windowStates() & Qt::WindowMinimized);
    if (exposed == exposed_)
        return;
    exposed_ = exposed;
    Q_EMIT exposedChanged();
}

} // namespace orlix
