/*
 * Gives the window equal minimum and maximum sizes so that it cannot be resized, then centres it
 * in the part of the screen that panels and docks leave free.
 */
#include "runner/main_window.h"

#include <QScreen>

namespace orlix::runner {

MainWindow::MainWindow()
{
    setTitle(QStringLiteral("OrlixVPN"));
    const QSize size(kWidth, kHeight);
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
             Qt::WindowCloseButtonHint);
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        setPosition(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

} // namespace orlix::runner
