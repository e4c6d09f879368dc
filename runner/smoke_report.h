#pragma once

class QQuickWindow;

namespace orlix::runner {

// For --smoke-test: once the root view shows its first routed page, prints
// the window's size and that page as one JSON line and quits; a window that
// shows no page within the time-out is reported with "page": null.
void reportWindowAndQuit(QQuickWindow &window);

} // namespace orlix::runner
