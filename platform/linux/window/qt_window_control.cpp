/*
 * Shows, hides and closes one window while keeping a way for the user to get it back. hide() and
 * the close filter both ask trayCanShowWindow(); a window hidden in the tray is then polled by a
 * timer until it is visible again or the tray is lost. Changes of state come in through the
 * window's signals and pass through report(), which tells the handler of real changes only. The
 * window is not owned, and its pointer turns null when it is destroyed.
 */
#include "platform/linux/window/qt_window_control.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace orlix::platform {

namespace {

constexpr std::chrono::milliseconds kTrayWatchInterval{1000};

} // namespace

QtWindowControl::QtWindowControl(QWindow &window, std::function<bool()> systemTrayAvailable)
    : window_(&window), systemTrayAvailable_(std::move(systemTrayAvailable))
{
    window.installEventFilter(this);
    // Taken before the signals are connected, so the first report is a change from the window's
    // real state, not from the default.
    last_ = visibility();
    connect(&window, &QWindow::visibilityChanged, this, [this] { report(); });
    connect(&window, &QWindow::windowStateChanged, this, [this] { report(); });
    // Qt tells nobody when the desktop's tray goes; a hidden window asks.
    trayWatch_.setInterval(kTrayWatchInterval);
    connect(&trayWatch_, &QTimer::timeout, this, &QtWindowControl::checkTrayStillThere);
}

bool QtWindowControl::trayCanShowWindow() const
{
    return trayShown_ && systemTrayAvailable_ && systemTrayAvailable_();
}

void QtWindowControl::checkTrayStillThere()
{
    if (!window_ || window_->isVisible()) {
        trayWatch_.stop();
        return;
    }
    if (trayCanShowWindow())
        return;
    trayWatch_.stop();
    window_->showMinimized();
}

void QtWindowControl::requestQuit()
{
    if (onQuit_)
        onQuit_();
    else
        destroy();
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
    // Set before the handler runs: if the handler changes the window, the nested report() compares
    // with the new state.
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
    if (trayCanShowWindow()) {
        window_->hide();
        trayWatch_.start();
    } else {
        window_->showMinimized();
    }
}

void QtWindowControl::destroy()
{
    // The zero timer lets the calling handler return first, and the quit still works when asked
    // before the event loop runs, where a direct quit() would do nothing.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

bool QtWindowControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Close && preventClose_) {
        event->ignore();
        // Hidden with no tray, the window (and the tunnel) could only be
        // ended with kill; so closing it ends the program, the tray's way.
        if (!trayCanShowWindow() && onQuit_)
            onQuit_();
        else if (onClose_)
            onClose_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orlix::platform
