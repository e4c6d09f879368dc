#pragma once

#include <QString>

class QQuickWindow;

namespace orlix::app {

// Puts the application's root view into the runner's window. Answers an empty
// text on success, else what went wrong.
QString loadRootView(QQuickWindow &window);

} // namespace orlix::app
