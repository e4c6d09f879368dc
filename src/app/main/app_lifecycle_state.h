/*
 * Names the lifecycle states that listeners hear, with a text for each.
 */
#pragma once

#include <QString>

namespace orlix::app {

// LifecycleForwarder reports only the first three.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };
QString lifecycleStateName(AppLifecycleState state);

} // namespace orlix::app
