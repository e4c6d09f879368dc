#pragma once

#include <QString>

class QQuickWindow;

namespace orlix::runner {

// For --smoke-test: once start-up has settled on a page (left the splash, or
// shows there that there is no internet), prints the window's size and that
// page as one JSON line and quits; a window that settles on no page within
// the time-out is reported with "page": null.
void reportWindowAndQuit(QQuickWindow &window);

// The path of the page on top of the root view's page stack ("/splash"), or
// an empty text while none is shown.
QString shownPage(QQuickWindow &window);

} // namespace orlix::runner
