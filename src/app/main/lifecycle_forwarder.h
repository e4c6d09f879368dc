#pragma once

#include "app/main/app_lifecycle_state.h"
#include "platform/api/window_control.h"

#include <QList>
#include <QString>

#include <functional>

namespace orlix::app {

// Turns what the desktop reports into the application's lifecycle. "resumed"
// comes only when the window returns from hidden or minimised: on X11 focus
// moves all the time, and each resume refreshes the configuration and the
// VPN state.
class LifecycleForwarder {
public:
    using Listener = std::function<void(AppLifecycleState)>;

    // Hears every state (the client-log hooks).
    void addListener(Listener listener) { listeners_.append(std::move(listener)); }
    // Runs on resumed only, after the listeners.
    void addResumeAction(std::function<void()> action) { resumeActions_.append(std::move(action)); }

    void onWindowVisibility(platform::WindowVisibility visibility);
    // The window lost (false) or gained (true) the focus.
    void onFocus(bool active);

private:
    void report(AppLifecycleState state);

    QList<Listener> listeners_;
    QList<std::function<void()>> resumeActions_;
    bool away_ = false;
    bool inactive_ = false;
};

} // namespace orlix::app
