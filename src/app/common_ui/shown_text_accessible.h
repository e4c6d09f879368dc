#pragma once

namespace orlix::kit {

// Has screen readers read a text input's shown text - a password's mask while
// it is obscured - instead of what was typed. Qt 6.4 hands the typed text of
// every text input to the desktop's accessibility bus, a password's too. Once
// per process; safe to call again.
void publishShownTextOfInputs();

} // namespace orlix::kit
