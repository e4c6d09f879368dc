#pragma once

#include <functional>

class QQuickWindow;

namespace orlix::app {

// Runs `work` once the window has put its first frame on the screen, from
// the event loop. A window that is not shown by the time the event loop
// runs draws no frame, and one that shows none within `patienceMs` (not
// exposed, minimised) must not hold the work back: both run it then.
void afterFirstFrame(QQuickWindow &window, std::function<void()> work, int patienceMs = 1000);

} // namespace orlix::app
