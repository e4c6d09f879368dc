#pragma once

#include <QStringList>

class QQuickWindow;

namespace orlix::test {

// What a person with a screen reader would miss in a drawn scene, read over
// Qt's own accessibility interfaces as the desktop's bridge reads them:
// - a visible control (a button, link, switch, tab, field, row) or dialog
//   published without a name;
// - a place that takes the pointer (a mouse area, a text input) that no
//   published control or dialog stands for, unless it says it is none
//   (`Accessible.ignored`: a barrier, a field's box);
// - two controls of one layer (the page, or an open dialog) with the same
//   role and name.
QStringList accessibilityFaults(QQuickWindow &window);

} // namespace orlix::test
