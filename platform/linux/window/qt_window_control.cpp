#include "platform/linux/window/qt_window_control.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace orlix::platform {

QtWindowControl::QtWindowControl(QWindow &window, std::function<bool()> systemTrayAvailable)
    : window_(&window), systemTrayAvailable_(std::move(systemTrayAvailable))
{
    window.installEventFilter(this);
    last_ = visibility();
    connect(&window, &QWindow::visibilityChanged, this, [this] { report(); });
    connect(&window, &QWindow::windowStateChanged, this, [this] { report(); });
}

void QtWindowControl::setVisibilityHandler(std::function<void(WindowVisibility)> handler)
{
    onVisibility_ = std::move(handler);
}

WindowVisibility QtWindowControl::visibility() const
{
    if (!window_ || !window_->isVisible())
        return WindowVisibility::hidden;
    if (window_->windowStates() & Qt::WindowMinimized || window_->visibility() == QWindow::Minimized)
        return WindowVisibility::minimised;
    return WindowVisibility::shown;
}

void QtWindowControl::report()
{
    const WindowVisibility now = visibility();
    if (now == last_)
        return;
    last_ = now;
    if (onVisibility_)
        onVisibility_(now);
}

void QtWindowControl::show()
{
    if (!window_)
        return;
    if (window_->windowStates() & Qt::WindowMinimized)
        window_->showNormal();
    else
        window_->show();
    window_->raise();
    window_->requestActivate();
}

void QtWindowControl::hide()
{
    if (!window_)
        return;
    if (trayShown_ && systemTrayAvailable_ && systemTrayAvailable_())
        window_->hide();
    else
        window_->showMinimized();
}

void QtWindowControl::destroy()
{
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

bool QtWindowControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Close && preventClose_) {
        event->ignore();
        if (onClose_)
            onClose_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orlix::platform
