#pragma once

#include "platform/api/plugin_registry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWindow;

namespace orlix::platform {
class EngineStopNow;
}

namespace orlix::runner {

// `idle` touches no engine at all: the host of a run that does not own the
// engine (the smoke test); it is never chosen on the command line.
enum class EngineHostKind { service, process, simulated, idle };

// "service", "process" or "simulated"; anything else is refused (nothing is
// ever chosen silently).
std::optional<EngineHostKind> engineHostKindFromName(const QString &name);

// The Linux implementations of the platform facilities, in their fixed order,
// then the runner's channel to the application.
void registerPlatformPlugins(platform::PluginRegistry &registry, EngineHostKind engine, QWindow &window);

// The stop of the registered engine host's engine for an end without the
// event loop; none for a host whose engine lives and ends in the program.
std::shared_ptr<platform::EngineStopNow> engineStopNowOf(const platform::PluginRegistry &registry);

// The ids registerPlatformPlugins registers, in its order.
QStringList platformPluginOrder();

} // namespace orlix::runner
