#pragma once

#include <functional>

namespace orlix::runner {

// Qt ends the process with exit(1) when its connection to the X server
// breaks (the session ended, or the server went away before the program):
// main() never returns then, and the window, the views and QML engine the
// application library made in it, and the application object itself would be
// left undestroyed. Armed, this runs `teardown` first thing in that exit,
// while every static object (Qt's and the library's) still exists; main()'s
// own return disarms it. The exit's status and Qt's message stay as they are.
class DisplayLossTeardown {
public:
    explicit DisplayLossTeardown(std::function<void()> teardown);
    ~DisplayLossTeardown();
    DisplayLossTeardown(const DisplayLossTeardown &) = delete;
    DisplayLossTeardown &operator=(const DisplayLossTeardown &) = delete;
};

} // namespace orlix::runner
