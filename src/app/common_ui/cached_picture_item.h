#pragma once

#include <QByteArray>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;
class QSGTexture;

namespace orlix {

// An item whose whole picture is drawn once with QPainter into a texture of
// the item's size. Items of one window that draw the same picture at the same
// size share that texture until the last of them lets it go. (A
// QQuickPaintedItem keeps a picture per item and, under the software
// renderer, a second copy of it as the texture.)
//
// The picture is drawn as QQuickPaintedItem draws its default image: on a
// transparent canvas of the rounded item size times the device pixel ratio,
// scaled to it, and shown at the rounded size.
class CachedPictureItem : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit CachedPictureItem(QQuickItem *parent = nullptr);

    // The picture the item shows at `pixelSize`, drawn as the scene graph
    // draws it (for tests; an empty image when there is nothing to draw).
    QImage renderPicture(QSize pixelSize) const;

    // The size the picture shown over `pixels` is drawn at (for tests).
    QSize drawnSize(QSize pixels) const;

    // How many drawn pictures are alive in all windows (for tests).
    static int livePictureCount();

protected:
    // Everything the picture depends on besides the item's size: items with
    // equal keys and sizes draw equal pictures.
    virtual QByteArray pictureKey() const = 0;
    // False when the item draws nothing at all.
    virtual bool hasPicture() const = 0;
    virtual void paintPicture(QPainter &painter, QSizeF size) const = 0;
    // How many times smaller in each direction the picture at `pixels` may be
    // drawn and still show the same once stretched back with linear
    // filtering (only smooth items are stretched); 1 draws it at full size.
    virtual int pictureReduction(QSize pixels) const;

    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QSize shownSize() const;
};

} // namespace orlix
