/*
 * Paints a progress ring as a filled band with rounded caps, or as a plain stroked circle once it
 * is full. setProgress stores the raw value; the picture's key and the test for having one go
 * through shownProgress, while paintArc clamps for itself because it can be called without an
 * item.
 */
#include "app/home/connect_ring.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orlix {

namespace {

// Degrees, counter-clockwise positive, as QPainterPath::arcTo takes them.
double qtDegrees(double radians)
{
    // Screen angles grow clockwise because y points down, hence the minus: the start angle of
    // about -1.52 becomes about 87 degrees, just right of the top.
    return -radians * 180.0 / std::numbers::pi;
}

} // namespace

const QColor &ConnectRing::ringColor()
{
    static const QColor colour = QColor::fromRgba(0xFF67D188);
    return colour;
}

ConnectRing::ConnectRing(QQuickItem *parent) : CachedPictureItem(parent)
{
    setAntialiasing(true);
}

void ConnectRing::setProgress(double progress)
{
    // qFuzzyCompare compares relatively and is of no use near zero; adding 1 to both sides makes 0
    // against 0 count as equal.
    if (qFuzzyCompare(progress_ + 1.0, progress + 1.0))
        return;
    progress_ = progress;
    Q_EMIT progressChanged();
    update();
}

double ConnectRing::shownProgress() const
{
    // NaN has to be caught first, as clamp would hand it back unchanged.
    return std::isnan(progress_) ? 0.0 : std::clamp(progress_, 0.0, 1.0);
}

QByteArray ConnectRing::pictureKey() const
{
    const double value = shownProgress();
    // The bytes of the clamped value, so 1.2 and 1.0 give the same key, as they look the same.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

bool ConnectRing::hasPicture() const
{
    return shownProgress() > 0.0;
}

void ConnectRing::paintPicture(QPainter &painter, QSizeF size) const
{
    paintArc(painter, size, progress_);
}

void ConnectRing::paintArc(QPainter &painter, QSizeF size, double progress)
{
    const double value = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (value <= 0.0)
        return;
    const double side = std::min(size.width(), size.height());
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double outer = side / 2;
    const double inner = outer - kStrokeWidth;
    const double middle = outer - kStrokeWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the ends would meet, so a closed circle without caps is drawn. The pen runs
    // along the middle radius and covers half its width to each side, the same area as the band.
    if (value >= 0.999) {
        painter.setPen(QPen(ringColor(), kStrokeWidth, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, middle, middle);
        painter.restore();
        return;
    }
    const double start = -std::numbers::pi / 2 + 0.05;
    const double sweep = 2 * std::numbers::pi * value;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    QPainterPath band;
    band.arcMoveTo(outerBox, qtDegrees(start));
    band.arcTo(outerBox, qtDegrees(start), qtDegrees(sweep));
    // The inner edge is walked backwards, from the end angle to the start, so the outline closes
    // into a band and not across the ring.
    band.arcTo(innerBox, qtDegrees(start + sweep), -qtDegrees(sweep));
    band.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ringColor());
    painter.drawPath(band);
    for (const double angle : {start, start + sweep}) {
        painter.save();
        painter.translate(centre + QPointF(middle * std::cos(angle), middle * std::sin(angle)));
        // Turns the cap along the ring: at twelve o'clock, angle -90 degrees, the rotation is 0,
        // and at three o'clock it is 90.
        painter.rotate((std::numbers::pi / 2 + angle) * 180.0 / std::numbers::pi);
        painter.drawRoundedRect(QRectF(-kStrokeWidth / 2, -kStrokeWidth / 2, kStrokeWidth, kStrokeWidth), kCapRadius,
                                kCapRadius);
        painter.restore();
    }
    painter.restore();
}

} // namespace orlix
