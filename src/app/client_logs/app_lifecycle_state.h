/*
 * Names five lifecycle states of the application in a scoped enumeration.
 */
#pragma once

namespace orlix::app {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

} // namespace orlix::app
