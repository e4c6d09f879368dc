#pragma once

#include "app/common_ui/cached_picture_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace orlix {

// The connect button's progress ring: a band 20 wide along the item's edge,
// from just clockwise of twelve o'clock, with rounded square caps at both
// ends; a full ring has none.
class ConnectRing : public orlix::CachedPictureItem { // qualified for qmltyperegistrar
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)

public:
    static constexpr double kStrokeWidth = 20;
    static constexpr double kCapRadius = 8;
    static const QColor &ringColor();

    explicit ConnectRing(QQuickItem *parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);

    // Paints the ring of `progress` (clamped to 0..1) on a canvas of `size`.
    static void paintArc(QPainter &painter, QSizeF size, double progress);

Q_SIGNALS:
    void progressChanged();

protected:
    QByteArray pictureKey() const override;
    bool hasPicture() const override;
    void paintPicture(QPainter &painter, QSizeF size) const override;

private:
    // The progress drawn: clamped to 0..1, nothing for NaN.
    double shownProgress() const;

    double progress_ = 0;
};

} // namespace orlix
