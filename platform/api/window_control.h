#pragma once

#include <functional>

namespace orlix::platform {

// How the window is seen, as far as the application's lifecycle cares.
enum class WindowVisibility { shown, minimised, hidden };

// The application's one window.
class WindowControl {
public:
    static constexpr const char *kPluginId = "orlix.window_control";

    virtual ~WindowControl() = default;

    // While prevented, the close button does not close the window but calls
    // the close handler, or, when no tray could bring a hidden window back,
    // the quit handler.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void setCloseHandler(std::function<void()> handler) = 0;
    // The application's own way to end (disconnect first, then destroy()),
    // taken when the desktop asks the program to end: the session ends, or
    // the window is closed with nowhere to hide it.
    virtual void setQuitHandler(std::function<void()> handler) = 0;
    // Takes the quit handler's road; without a handler the program ends at once.
    virtual void requestQuit() = 0;
    virtual void setVisibilityHandler(std::function<void(WindowVisibility)> handler) = 0;
    virtual WindowVisibility visibility() const = 0;

    // Whether a tray icon of the application is up; without one a hidden
    // window could not be brought back, so hiding minimises instead.
    virtual void setTrayShown(bool shown) = 0;
    // Shown, raised and activated.
    virtual void show() = 0;
    // Hidden while a tray icon is up, else minimised.
    virtual void hide() = 0;
    // Ends the application.
    virtual void destroy() = 0;
};

} // namespace orlix::platform
