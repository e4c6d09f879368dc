#pragma once

#include <QQuickWindow>

namespace orlix::runner {

// The application's one window: 890 × 625, centred on its screen, and of fixed
// size (no resizing, no maximise button).
class MainWindow : public QQuickWindow {
public:
    static constexpr int kWidth = 890;
    static constexpr int kHeight = 625;

    MainWindow();
};

} // namespace orlix::runner
