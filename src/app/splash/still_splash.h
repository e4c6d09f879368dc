#pragma once

#include <QImage>
#include <QQuickItem>

namespace orlix::app {

// The splash as its first frame shows it (the background and the logo, not
// yet turning), drawn without the QML engine so that the window shows it
// before the views and the start-up work are loaded. The root view removes
// it once its own splash is drawn over it.
class StillSplash : public QQuickItem {
    Q_OBJECT

public:
    // Fills `parent` and follows its size.
    explicit StillSplash(QQuickItem *parent);

    // Where the splash's view puts its logo in a page of that size: a quarter
    // of the page down, centred in a band of 250.
    static QRectF logoBox(const QSizeF &page);
    // The page's background gradient at a fraction of the page's size: the
    // colour changes linearly across the page, so the scene graph scales it
    // up without a visible difference and no full-size image is painted.
    static QImage background(const QSizeF &page);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QImage logo_;
    QSizeF painted_;
};

} // namespace orlix::app
