#pragma once

#include "platform/api/plugin_registry.h"

namespace orlix::runner {

// The Linux implementations of the platform facilities, in their fixed order.
void registerPlatformPlugins(platform::PluginRegistry &registry);

} // namespace orlix::runner
