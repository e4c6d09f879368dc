#pragma once

#include <QString>

namespace orlix::platform {

// What this run was started with beyond the platform's own facilities.
struct LaunchOptions {
    static constexpr auto kPluginId = "LaunchOptions";

    // A backend address for this run only, already checked by the runner to
    // be http or https on this machine; empty for the build's own.
    QString apiBase;
};

} // namespace orlix::platform
