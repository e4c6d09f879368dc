#pragma once

namespace orlix {

// Holder of the build's constants; init only announces them.
struct EnvConstants {
    static void init();
};

} // namespace orlix
