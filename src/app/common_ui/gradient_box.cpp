/*
 * Paints a rounded box from a gradient or a colour, with an optional border, as a picture for the
 * cached item it derives from. The setters store a value, ask for an update and signal; the
 * overrides turn the same fields into a key, a test for anything visible, the drawing and a size
 * reduction. A field that changes the drawing therefore belongs in the key and in the other
 * overrides too.
 */
#include "app/common_ui/gradient_box.h"

#include <QDataStream>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orlix {

GradientBox::GradientBox(QQuickItem *parent) : CachedPictureItem(parent)
{
    setAntialiasing(true);
}

void GradientBox::setGradient(const QVariant &gradient)
{
    // Not compared with the old value, so assigning an equal gradient still updates and signals. A
    // value that does not parse leaves parsed_ empty, and the box falls back to its colour.
    gradientValue_ = gradient;
    parsed_ = AppLinearGradient::fromVariant(gradient);
    update();
    Q_EMIT gradientChanged();
}

void GradientBox::setColor(const QColor &color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
    Q_EMIT colorChanged();
}

void GradientBox::setRadius(double radius)
{
    // NaN, infinity and negative numbers become 0. A stored NaN would never equal itself, so the
    // comparison below would signal on every call.
    const double value = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    if (radius_ == value)
        return;
    radius_ = value;
    update();
    Q_EMIT radiusChanged();
}

void GradientBox::setBorderColor(const QColor &color)
{
    if (borderColor_ == color)
        return;
    borderColor_ = color;
    update();
    Q_EMIT borderChanged();
}

void GradientBox::setBorderWidth(double width)
{
    const double value = std::isfinite(width) ? std::max(0.0, width) : 0.0;
    if (borderWidth_ == value)
        return;
    borderWidth_ = value;
    update();
    Q_EMIT borderChanged();
}

QByteArray GradientBox::pictureKey() const
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // The flag goes first, so the reader of the bytes can tell whether gradient fields follow.
    out << parsed_.has_value();
    if (parsed_)
        out << parsed_->startColor << parsed_->endColor << parsed_->begin << parsed_->end << parsed_->startStop
            << parsed_->endStop;
    out << color_ << radius_ << borderColor_ << borderWidth_;
    return key;
}

bool GradientBox::hasPicture() const
{
    return parsed_ || color_.alpha() > 0 || (borderWidth_ > 0 && borderColor_.alpha() > 0);
}

void GradientBox::paintPicture(QPainter &painter, QSizeF size) const
{
    const QRectF box(QPointF(0, 0), size);
    if (box.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // Limited to half the shorter side: a radius of 20 in a box of 100 by 24 becomes 12, which
    // gives round ends.
    const double r = std::min({radius_, box.width() / 2, box.height() / 2});
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    if (parsed_)
        painter.fillPath(path, parsed_->toQGradient(box));
    else if (color_.alpha() > 0)
        painter.fillPath(path, color_);
    if (borderWidth_ > 0 && borderColor_.alpha() > 0) {
        // A pen is centred on its path, so the path moves in by half the width. A border of 2 on a
        // radius of 12 runs 1 inside the box with radius 11, and its outer edge meets the fill.
        const double half = borderWidth_ / 2;
        const QRectF inner = box.adjusted(half, half, -half, -half);
        const double innerRadius = std::max(0.0, r - half);
        painter.setPen(QPen(borderColor_, borderWidth_));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }
}

int GradientBox::pictureReduction(QSize pixels) const
{
    // A plain gradient is linear across the box: stretched back with linear
    // filtering, a smaller picture differs from the full one by less than one
    // step of colour wherever a step spans more pixels than the picture is
    // made smaller. Rounded corners and borders would blur, so those boxes
    // draw at full size. (The window's background is 2 MB drawn in full.)
    constexpr int most = 8;
    if (!parsed_ || radius_ > 0 || (borderWidth_ > 0 && borderColor_.alpha() > 0) || pixels.isEmpty())
        return 1;
    const QLinearGradient gradient = parsed_->toQGradient(QRectF(QPointF(0, 0), QSizeF(pixels)));
    const double length =
        QLineF(gradient.start(), gradient.finalStop()).length() * std::abs(parsed_->endStop - parsed_->startStop);
    const QRgb a = parsed_->startColor;
    const QRgb b = parsed_->endColor;
    const int steps = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
    // Equal end colours have no steps to lose, and leaving here also avoids a division by zero
    // below.
    if (steps == 0)
        return most;
    if (!std::isfinite(length))
        return 1;
    // A length of 300 pixels over 100 steps gives 3, 1000 pixels give 10 and are held to 8, and 50
    // pixels give 0 and are raised to 1, full size.
    return int(std::clamp(std::floor(length / steps), 1.0, double(most)));
}

} // namespace orlix
