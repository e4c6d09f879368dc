#include "app/main/after_first_frame.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace orlix::app {

void afterFirstFrame(QQuickWindow &window, std::function<void()> work, int patienceMs)
{
    // Whichever comes first runs the work; the other finds it gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    const auto runOnce = [pending] {
        if (!*pending)
            return;
        const std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        run();
    };
    QPointer<QQuickWindow> guarded(&window);
    // The frame is swapped on the render thread where there is one: the work
    // is queued to the window's own.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, runOnce,
                     static_cast<Qt::ConnectionType>(Qt::SingleShotConnection | Qt::QueuedConnection));
    QTimer::singleShot(0, &window, [guarded, runOnce, patienceMs] {
        if (!guarded->isVisible()) {
            runOnce();
            return;
        }
        QTimer::singleShot(patienceMs, guarded.data(), runOnce);
    });
}

} // namespace orlix::app
