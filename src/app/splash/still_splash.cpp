#include "app/splash/still_splash.h"

#include "app/common_ui/app_platform_config.h"
#include "app/common_ui/app_themes.h"

#include <QPainter>
#include <QQuickWindow>
#include <QResource>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

namespace orlix::app {

namespace {

// The sizes SplashPage.qml hands to its ErrorScreen and LoadingLogo.
constexpr double kLogoSize = 128;
constexpr double kLogoBand = 250;
constexpr double kLogoBandTop = 0.10 + 0.15;

// Made at build time from the view's logo (assets/desktop_images/
// logo_element.png), halved to the size shown; the bytes are in the order
// of a premultiplied ARGB32 image on a little-endian machine.
constexpr const char *kLogo = ":/orlix/still_splash/logo_128.argb32";
constexpr int kLogoPixels = 128;
constexpr double kBackgroundScale = 8;

// The raw pixels where the resource holds them, or a null image.
QImage stillLogo()
{
    const QResource resource(QString::fromLatin1(kLogo));
    constexpr qint64 bytes = qint64(kLogoPixels) * kLogoPixels * 4;
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression || resource.size() != bytes)
        return {};
    return QImage(resource.data(), kLogoPixels, kLogoPixels, kLogoPixels * 4, QImage::Format_ARGB32_Premultiplied);
}

QSGImageNode *imageNode(QQuickWindow &window, const QImage &image)
{
    QSGImageNode *node = window.createImageNode();
    node->setTexture(window.createTextureFromImage(image));
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    return node;
}

} // namespace

StillSplash::StillSplash(QQuickItem *parent) : QQuickItem(parent)
{
    setObjectName(QStringLiteral("stillSplash"));
    setFlag(ItemHasContents);
    // The theme's colours are the platform's; start-up sets them again, to
    // the same.
    AppPlatformConfig::init();
    logo_ = stillLogo();
    setSize(parent->size());
    connect(parent, &QQuickItem::widthChanged, this, [this, parent] { setWidth(parent->width()); });
    connect(parent, &QQuickItem::heightChanged, this, [this, parent] { setHeight(parent->height()); });
}

QRectF StillSplash::logoBox(const QSizeF &page)
{
    const double bandTop = page.height() * kLogoBandTop;
    return {(page.width() - kLogoSize) / 2, bandTop + (kLogoBand - kLogoSize) / 2, kLogoSize, kLogoSize};
}

QImage StillSplash::background(const QSizeF &page)
{
    const QSize size(std::max(1, int(std::ceil(page.width() / kBackgroundScale))),
                     std::max(1, int(std::ceil(page.height() / kBackgroundScale))));
    // Opaque: the renderer then clears nothing beneath it.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const QRectF box(QPointF(0, 0), size);
    painter.fillRect(box, UIThemes(Brightness::dark).mainBackgroundLinearGradient().toQGradient(box));
    return image;
}

QSGNode *StillSplash::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QRectF page = boundingRect();
    if (page.isEmpty() || !window()) {
        delete old;
        painted_ = {};
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node || painted_ != page.size()) {
        delete node;
        node = imageNode(*window(), background(page.size()));
        if (!logo_.isNull()) {
            // The view's image keeps the logo's proportions inside its square.
            const QSizeF shown = QSizeF(logo_.size()).scaled(QSizeF(kLogoSize, kLogoSize), Qt::KeepAspectRatio);
            const QRectF box = logoBox(page.size());
            QSGImageNode *logo = imageNode(*window(), logo_);
            logo->setRect(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown));
            node->appendChildNode(logo);
        }
        painted_ = page.size();
    }
    node->setRect(page);
    return node;
}

} // namespace orlix::app
