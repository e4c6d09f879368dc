#pragma once

#include "platform/api/window_control.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace orlix::platform {

// Window control over a Qt window. The close button is caught by an event
// filter; hiding asks whether the desktop can show a tray at all, besides
// whether the application's tray icon is up. Where nothing could bring a
// hidden window back, closing takes the quit road instead, and a window
// hidden in a tray that goes away comes back minimised.
class QtWindowControl final : public QObject, public WindowControl {
public:
    QtWindowControl(QWindow &window, std::function<bool()> systemTrayAvailable);

    void setPreventClose(bool prevent) override { preventClose_ = prevent; }
    void setCloseHandler(std::function<void()> handler) override { onClose_ = std::move(handler); }
    void setQuitHandler(std::function<void()> handler) override { onQuit_ = std::move(handler); }
    void requestQuit() override;
    void setVisibilityHandler(std::function<void(WindowVisibility)> handler) override;
    WindowVisibility visibility() const override;
    void setTrayShown(bool shown) override { trayShown_ = shown; }
    void show() override;
    void hide() override;
    void destroy() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report();
    // Whether a hidden window could be brought back from the tray now.
    bool trayCanShowWindow() const;
    void checkTrayStillThere();

    QPointer<QWindow> window_;
    std::function<bool()> systemTrayAvailable_;
    std::function<void()> onClose_;
    std::function<void()> onQuit_;
    QTimer trayWatch_;
    std::function<void(WindowVisibility)> onVisibility_;
    WindowVisibility last_ = WindowVisibility::hidden;
    bool preventClose_ = false;
    bool trayShown_ = false;
};

} // namespace orlix::platform
