/*
 * Reduces window visibility and focus changes to lifecycle reports, using two flags: away_ while
 * the window is not shown, inactive_ once a loss of focus or visibility was reported. Repeated
 * events change nothing. Focus lost, then minimised, then shown gives inactive, hidden, resumed,
 * with inactive sent once.
 */
#include "app/main/lifecycle_forwarder.h"

namespace orlix::app {

QString lifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        return QStringLiteral("resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("paused");
    case AppLifecycleState::detached:
        return QStringLiteral("detached");
    }
    // Reached only by a value outside the enum; the answer is then a null string.
    return {};
}

void LifecycleForwarder::onWindowVisibility(platform::WindowVisibility visibility)
{
    if (visibility == platform::WindowVisibility::shown) {
        if (!away_)
            return;
        // Both flags are cleared before the report, so a listener that calls back in meets the new
        // state.
        away_ = false;
        inactive_ = false;
        report(AppLifecycleState::resumed);
        return;
    }
    if (away_)
        return;
    away_ = true;
    if (!inactive_)
        report(AppLifecycleState::inactive);
    inactive_ = true;
    report(AppLifecycleState::hidden);
}

void LifecycleForwarder::onFocus(bool active)
{
    // Focus coming back is not a resume; only a return from away is.
    if (active) {
        // While away the flag stays set; only the shown branch above clears it then.
        if (!away_)
            inactive_ = false;
        return;
    }
    if (away_ || inactive_)
        return;
    inactive_ = true;
    report(AppLifecycleState::inactive);
}

void LifecycleForwarder::report(AppLifecycleState state)
{
    // The const view keeps the loop from detaching the shared list.
    for (const Listener &listener : std::as_const(listeners_))
        listener(state);
    if (state != AppLifecycleState::resumed)
        return;
    for (const auto &action : std::as_const(resumeActions_))
        action();
}

} // namespace orlix::app
