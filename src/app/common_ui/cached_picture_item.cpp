/*
 * Draws an item's picture with QPainter into a texture and lets items of one window share it
 * through a process-wide cache. When the scene graph asks for an update, updatePaintNode builds a
 * key from everything that shapes the picture and goes to the cache only if that key differs from
 * the one its node shows. The cache holds weak pointers and the nodes hold the shared ones, so a
 * texture lives as long as some node shows it. The cache is guarded by a mutex because windows may
 * render on different threads.
 */
#include "app/common_ui/cached_picture_item.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace orlix {

namespace {

// Textures are a window's own: the same picture in two windows is two
// textures. An entry dies with the last node showing it, which the scene
// graph deletes on its render thread before it lets its window go.
struct CacheKey {
    const QQuickWindow *window = nullptr;
    QByteArray picture;
    bool operator==(const CacheKey &) const = default;
};

// Has to cover the same fields as operator==, or equal keys could land in different buckets and
// never be found.
size_t qHash(const CacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.window, key.picture);
}

class TextureCache {
public:
    // Returns the live texture for the key or draws a new one. The caller must keep the returned
    // pointer, as the cache's weak one does not hold the texture.
    std::shared_ptr<QSGTexture> take(const CacheKey &key, const std::function<QImage()> &draw, QQuickWindow &window)
    {
        {
            const QMutexLocker lock(&mutex_);
            if (const auto found = textures_.constFind(key); found != textures_.cend())
                if (std::shared_ptr<QSGTexture> texture = found->lock())
                    return texture;
        }
        // Drawn outside the lock: windows on other render threads go on.
        std::shared_ptr<QSGTexture> texture(window.createTextureFromImage(draw()));
        const QMutexLocker lock(&mutex_);
        // Looks again, because the lock was free during drawing: a live texture stored meanwhile
        // wins and the one just drawn is dropped. An expired entry is simply overwritten.
        std::weak_ptr<QSGTexture> &slot = textures_[key];
        if (std::shared_ptr<QSGTexture> other = slot.lock())
            return other;
        slot = texture;
        // Expired entries stay until a sweep. If the 65th entry triggers one and 40 survive, the
        // next comes after 80; if 10 survive, the limit stays at 64. Doubling keeps sweeps rare as
        // the cache grows.
        if (textures_.size() > sweepAt_) {
            textures_.removeIf([](const auto &entry) { return entry.value().expired(); });
            sweepAt_ = std::max<qsizetype>(64, textures_.size() * 2);
        }
        return texture;
    }

    int liveCount() const
    {
        const QMutexLocker lock(&mutex_);
        int count = 0;
        // Entries whose texture has gone may still await a sweep, so the size of the hash would
        // count too many.
        for (const std::weak_ptr<QSGTexture> &texture : textures_)
            count += texture.expired() ? 0 : 1;
        return count;
    }

private:
    mutable QMutex mutex_;
    QHash<CacheKey, std::weak_ptr<QSGTexture>> textures_;
    qsizetype sweepAt_ = 64;
};

TextureCache &cache()
{
    // Created on first use; C++ guarantees a single initialisation even when several render
    // threads arrive together.
    static TextureCache instance;
    return instance;
}

// Holds the shared texture for the image node below it, so the texture goes
// when the scene graph deletes the node, on the thread that renders it.
class PictureNode : public QSGNode {
public:
    explicit PictureNode(QSGImageNode *image) : image_(image)
    {
        // Otherwise the image node would delete a texture that other nodes still share.
        image_->setOwnsTexture(false);
        appendChildNode(image_);
    }
    // Deleting the child also detaches it from this node, so the base destructor does not delete
    // it again.
    ~PictureNode() override
    {
        // The image node points at the texture: it goes first.
        delete image_;
    }

    QSGImageNode *image() const { return image_; }
    const QByteArray &key() const { return key_; }
    void show(QByteArray key, std::shared_ptr<QSGTexture> texture)
    {
        // The image node gets the new texture before the old one is released, so it never points
        // at a deleted one.
        image_->setTexture(texture.get());
        texture_ = std::move(texture);
        key_ = std::move(key);
    }

private:
    QSGImageNode *image_;
    std::shared_ptr<QSGTexture> texture_;
    QByteArray key_;
};

void appendDouble(QByteArray &key, double value)
{
    // Appends the raw bytes, so sizes that differ by the smallest fraction give different keys.
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

CachedPictureItem::CachedPictureItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents);
}

int CachedPictureItem::livePictureCount()
{
    return cache().liveCount();
}

// Halves round away from zero: 20.5 becomes 21. A side below 0.5 becomes 0, and the item then
// shows nothing.
QSize CachedPictureItem::shownSize() const
{
    return {int(std::lround(width())), int(std::lround(height()))};
}

QImage CachedPictureItem::renderPicture(QSize pixelSize) const
{
    // The empty test also protects the scale below from dividing by zero.
    const QSize shown = shownSize();
    if (!hasPicture() || shown.isEmpty() || pixelSize.isEmpty())
        return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (antialiasing())
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Lets paintPicture work in item units at any resolution: an item 100 wide drawn into 200
    // pixels is scaled by 2, a reduced picture of 50 pixels by 0.5.
    painter.scale(pixelSize.width() / double(shown.width()), pixelSize.height() / double(shown.height()));
    paintPicture(painter, size());
    return image;
}

int CachedPictureItem::pictureReduction(QSize) const
{
    return 1;
}

QSize CachedPictureItem::drawnSize(QSize pixels) const
{
    // A reduction below 1 counts as 1. The division rounds up, so 101 pixels at a reduction of 4
    // give 26 and a side never shrinks to 0.
    const int reduction = smooth() ? std::max(1, pictureReduction(pixels)) : 1;
    return {(pixels.width() + reduction - 1) / reduction, (pixels.height() + reduction - 1) / reduction};
}

QSGNode *CachedPictureItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(oldNode);
    QQuickWindow *shownIn = window();
    const QSize shown = shownSize();
    if (!shownIn || shown.isEmpty() || !hasPicture()) {
        delete node;
        return nullptr;
    }
    const QSize pixels = shown * shownIn->effectiveDevicePixelRatio();
    if (pixels.isEmpty()) {
        delete node;
        return nullptr;
    }

    // A picture drawn smaller is stretched back over the item's pixels.
    const QSize drawn = drawnSize(pixels);

    QByteArray key = metaObject()->className();
    // The class name keeps apart subclasses with equal picture keys, and the zero byte marks where
    // it ends. What follows pictureKey() has a fixed length, six doubles and one character, so a
    // key of any length stays unambiguous.
    key += '\0';
    key += pictureKey();
    appendDouble(key, width());
    appendDouble(key, height());
    appendDouble(key, pixels.width());
    appendDouble(key, pixels.height());
    appendDouble(key, drawn.width());
    appendDouble(key, drawn.height());
    key += antialiasing() ? 'a' : '-';

    if (!node)
        node = new PictureNode(shownIn->createImageNode());
    // An unchanged key keeps the node's texture, with no drawing and no cache lookup.
    if (node->key() != key) {
        std::shared_ptr<QSGTexture> texture = cache().take(
            {shownIn, key}, [this, drawn] { return renderPicture(drawn); }, *shownIn);
        node->show(std::move(key), std::move(texture));
    }
    QSGImageNode *image = node->image();
    // The target is in item units and the source in texture pixels; this pair is what stretches a
    // reduced picture back to full size.
    image->setRect(QRectF(QPointF(0, 0), QSizeF(shown)));
    image->setSourceRect(QRectF(QPointF(0, 0), QSizeF(drawn)));
    image->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

void CachedPictureItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new picture.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void CachedPictureItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Both changes alter the key, through the pixel size or its last character, so the next update
    // fetches another texture.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemAntialiasingHasChanged)
        update();
    QQuickItem::itemChange(change, value);
}

} // namespace orlix
