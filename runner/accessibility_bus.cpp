#include "runner/accessibility_bus.h"

#include <QByteArray>
#include <QtGlobal>

namespace orlix::runner {

// Qt 6.4 reads the bus's switch (org.a11y.Status IsEnabled and
// ScreenReaderEnabled) once, when it finds the bus, and never hears of it
// again: a screen reader started after the program would find nothing of it.
// So the program joins the bus whenever there is one, as other toolkits'
// programs do; it answers only what is asked, so without a screen reader the
// bus costs next to nothing.
void joinAccessibilityBusWhenPresent()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", QByteArrayLiteral("1"));
}

} // namespace orlix::runner
