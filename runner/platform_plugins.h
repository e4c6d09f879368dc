#pragma once

#include "platform/api/plugin_registry.h"

#include <QString>

#include <optional>

namespace orlix::runner {

enum class EngineHostKind { process, simulated };

// "process" or "simulated"; anything else is refused (nothing is ever chosen
// silently).
std::optional<EngineHostKind> engineHostKindFromName(const QString &name);

// The Linux implementations of the platform facilities, in their fixed order.
void registerPlatformPlugins(platform::PluginRegistry &registry, EngineHostKind engine);

} // namespace orlix::runner
