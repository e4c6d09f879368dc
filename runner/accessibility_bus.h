#pragma once

namespace orlix::runner {

// Has Qt publish the window on the desktop's accessibility bus whenever the
// desktop runs one, from the start or once it appears, whatever its switch
// says at the program's start. Call before the application object exists.
void joinAccessibilityBusWhenPresent();

} // namespace orlix::runner
