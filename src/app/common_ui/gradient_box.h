#pragma once

#include "app/common_ui/app_themes.h"
#include "app/common_ui/cached_picture_item.h"

#include <QColor>
#include <QVariant>
#include <QtQml/qqml.h>

#include <optional>

namespace orlix {

// A rounded box filled with a linear gradient in any direction (QML's own
// Rectangle gradient runs only vertically or horizontally), else with a colour,
// with an optional border. `gradient` takes the maps UIThemes hands out.
class GradientBox : public orlix::CachedPictureItem { // qualified for qmltyperegistrar
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant gradient READ gradient WRITE setGradient NOTIFY gradientChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderChanged FINAL)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderChanged FINAL)
    Q_PROPERTY(bool hasGradient READ hasGradient NOTIFY gradientChanged FINAL)

public:
    explicit GradientBox(QQuickItem *parent = nullptr);

    QVariant gradient() const { return gradientValue_; }
    void setGradient(const QVariant &gradient);
    bool hasGradient() const { return parsed_.has_value(); }
    QColor color() const { return color_; }
    void setColor(const QColor &color);
    double radius() const { return radius_; }
    void setRadius(double radius);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor &color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);

Q_SIGNALS:
    void gradientChanged();
    void colorChanged();
    void radiusChanged();
    void borderChanged();

protected:
    QByteArray pictureKey() const override;
    bool hasPicture() const override;
    void paintPicture(QPainter &painter, QSizeF size) const override;
    int pictureReduction(QSize pixels) const override;

private:
    QVariant gradientValue_;
    std::optional<AppLinearGradient> parsed_;
    QColor color_ = Qt::transparent;
    double radius_ = 0;
    QColor borderColor_ = Qt::transparent;
    double borderWidth_ = 0;
};

} // namespace orlix
