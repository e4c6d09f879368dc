#pragma once

#include <QByteArray>

class QWindow;

namespace orlix::runner {

// The launcher's token of this launch: XDG_ACTIVATION_TOKEN (Wayland), else
// DESKTOP_STARTUP_ID (X11); empty for none. Read before the application
// object, which takes the X11 one for itself.
QByteArray launchActivationToken();

// Brings the window forward for a later launch and completes that launch's
// startup notification with its token, so the launcher's busy cursor stops
// and the desktop lets the window take the focus.
void activateForLaunch(QWindow &window, const QByteArray &token);

} // namespace orlix::runner
