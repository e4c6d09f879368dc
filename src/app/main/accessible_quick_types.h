#pragma once

namespace orlix::app {

// Registers Qt Quick's QML types the moment the accessibility layer turns on
// (at once when it already is), before it can look at any item. Without it a
// screen reader may find every control as a nameless filler for the whole
// run; see the definition for why. Call before the event loop runs.
void registerQuickTypesBeforeAccessibility();

} // namespace orlix::app
