/*
 * Answers image requests by splitting the id into kind, argument and path, drawing the SVG at the
 * wanted size and then recolouring or clipping it. The id builders and the parsers are two halves
 * of one format and have to change together. The drawing functions share no state; only the flag
 * cache is shared between threads, and flagMutex_ guards it.
 */
#include "app/common_ui/kit_image_provider.h"

#include "app/common_ui/circle_flags.h"
#include "app/common_ui/kit_setup.h"
#include "shared/log/log.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

namespace orlix::kit {

namespace {

constexpr int defaultEdge = 64;
constexpr int maxEdge = 2048;
// All 250 flags at the sizes the views use take far less.
constexpr qsizetype flagCacheBytes = 16 * 1024 * 1024;

// Fills in sides that are missing, zero or negative: 32 by 0 becomes 32 by 32, and nothing at all
// becomes 64 by 64. The sides are capped separately, so 4000 by 100 becomes 2048 by 100 and the
// ratio is not kept.
QSize effectiveSize(const QSize &requested)
{
    int width = requested.width() > 0 ? requested.width() : 0;
    int height = requested.height() > 0 ? requested.height() : 0;
    if (width == 0 && height == 0)
        width = height = defaultEdge;
    else if (width == 0)
        width = height;
    else if (height == 0)
        height = width;
    return {std::min(width, maxEdge), std::min(height, maxEdge)};
}

QImage blank(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without the fill the undrawn parts would show
    // noise.
    image.fill(Qt::transparent);
    return image;
}

std::optional<QRgb> parseArgb(QStringView hex)
{
    // The alpha digits are required: FF6B6B would otherwise be read as a colour with alpha 0.
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<QRgb>(value);
}

QString argbHex(QRgb rgba)
{
    // Padded to the eight digits parseArgb demands. Clear red, 0x00FF0000, is written 00ff0000 and
    // not ff0000.
    return QStringLiteral("%1").arg(rgba, 8, 16, QLatin1Char('0'));
}

} // namespace

KitImageProvider::KitImageProvider() : QQuickImageProvider(QQuickImageProvider::Image), flags_(flagCacheBytes) {}

int KitImageProvider::cachedFlagCount() const
{
    const QMutexLocker lock(&flagMutex_);
    return int(flags_.count());
}

// Looks the flag up by code and size, with keys such as de@32x32, and draws it on a miss.
QImage KitImageProvider::flag(const QString &code, const QString &file, const QSize &size)
{
    const QString key = code + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
    {
        // The image is copied while the lock is held, because an insert from another thread may
        // evict and delete the cached one.
        const QMutexLocker lock(&flagMutex_);
        if (const QImage *cached = flags_.object(key))
            return *cached;
    }
    // Drawn outside the lock: two threads may draw the same flag once each.
    QImage drawn = circleClipped(renderSvg(file, size));
    const QMutexLocker lock(&flagMutex_);
    // The cache owns the new image, and replaces an earlier one if another thread drew the same
    // flag meanwhile. Its cost is in bytes, as the limit is: a flag of 64 by 64 costs 16384, so
    // 1024 of them fill the cache. The caller gets `drawn`, never a pointer into the cache.
    flags_.insert(key, new QImage(drawn), drawn.sizeInBytes());
    return drawn;
}

QString KitImageProvider::tintId(const QString &assetPath, const QColor &color)
{
    return QStringLiteral("tint/") + argbHex(color.rgba()) + u'/' + assetPath;
}

QString KitImageProvider::gradientId(const QString &assetPath, const AppLinearGradient &gradient)
{
    // Stops come before points, the order parseGradient reads. QString::number ignores the locale
    // and writes a decimal point, so a number never adds a comma that would split a field.
    const QStringList parts{
        argbHex(gradient.startColor),      argbHex(gradient.endColor),          QString::number(gradient.startStop),
        QString::number(gradient.endStop), QString::number(gradient.begin.x()), QString::number(gradient.begin.y()),
        QString::number(gradient.end.x()), QString::number(gradient.end.y()),
    };
    return QStringLiteral("gradient/") + parts.join(u',') + u'/' + assetPath;
}

QString KitImageProvider::flagId(const QString &normalizedCode)
{
    return QStringLiteral("flag/") + normalizedCode;
}

std::optional<AppLinearGradient> KitImageProvider::parseGradient(QStringView text)
{
    const QList<QStringView> parts = text.split(u',');
    if (parts.size() != 8)
        return std::nullopt;
    const auto start = parseArgb(parts[0]);
    const auto end = parseArgb(parts[1]);
    if (!start || !end)
        return std::nullopt;
    double numbers[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        numbers[i] = parts[i + 2].toDouble(&ok);
        if (!ok || !std::isfinite(numbers[i]) || numbers[i] < -1 || numbers[i] > 2)
            return std::nullopt;
    }
    // The text order differs from the field order: numbers 0 and 1 are the stops, 2 to 5 the two
    // points. A stop of 1.5 passes the range check above and is clamped to 1 here.
    AppLinearGradient gradient{*start,
                               *end,
                               QPointF(numbers[2], numbers[3]),
                               QPointF(numbers[4], numbers[5]),
                               std::clamp(numbers[0], 0.0, 1.0),
                               std::clamp(numbers[1], 0.0, 1.0)};
    return gradient;
}

QImage KitImageProvider::renderSvg(const QString &file, const QSize &size)
{
    QImage image = blank(size);
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return image;
    // A drawing twice as wide as high covers 64 by 32 of a 64 by 64 image, and the rest stays
    // clear.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QImage KitImageProvider::tinted(QImage picture, const QColor &color)
{
    QPainter painter(&picture);
    // SourceIn replaces the colour but multiplies by the alpha already there, so smooth edges
    // survive: a half covered pixel gets the tint at half strength.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), color);
    return picture;
}

QImage KitImageProvider::gradientFilled(QImage picture, const AppLinearGradient &gradient)
{
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), gradient.toQGradient(QRectF(picture.rect())));
    return picture;
}

QImage KitImageProvider::circleClipped(const QImage &picture)
{
    QImage result = blank(picture.size());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The picture is used as a brush rather than through a clip path, so the circle's edge is
    // antialiased. The brush starts at the image's origin and lines up with the result; a target
    // that is not square gives an ellipse.
    painter.setBrush(QBrush(picture));
    painter.drawEllipse(QRectF(result.rect()));
    return result;
}

QImage KitImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QSize target = effectiveSize(requestedSize);
    // Set before anything can fail, so the reported size also fits the clear image.
    if (size)
        *size = target;
    const qsizetype slash = id.indexOf(u'/');
    const QStringView kind = QStringView(id).left(slash);
    const QStringView rest = slash < 0 ? QStringView() : QStringView(id).mid(slash + 1);

    const auto fail = [&](const QString &why) {
        Log::w(QStringLiteral("image://kit/") + id + QStringLiteral(": ") + why, QStringLiteral("kit"));
        return blank(target);
    };

    // Handled before the second split, since a flag id has no further slash.
    if (kind == u"flag") {
        const QString file = flagFile(rest.toString());
        if (file.isEmpty())
            return fail(QStringLiteral("no flag for this code"));
        return flag(rest.toString(), file, target);
    }

    // tint/<colour>/<path> and gradient/<stops>/<path>
    const qsizetype second = rest.indexOf(u'/');
    if (second < 0)
        return fail(QStringLiteral("malformed id"));
    // Only the first slash after the kind separates, because asset paths hold slashes themselves:
    // tint/ff112233/icons/a.svg gives ff112233 and icons/a.svg.
    const QStringView argument = rest.left(second);
    const QString file = assetFile(rest.mid(second + 1).toString());
    if (file.isEmpty() || !file.endsWith(u".svg"))
        return fail(QStringLiteral("not a bundled vector asset"));
    if (kind == u"tint") {
        const auto color = parseArgb(argument);
        if (!color)
            return fail(QStringLiteral("bad colour"));
        return tinted(renderSvg(file, target), QColor::fromRgba(*color));
    }
    if (kind == u"gradient") {
        const auto gradient = parseGradient(argument);
        if (!gradient)
            return fail(QStringLiteral("bad gradient"));
        return gradientFilled(renderSvg(file, target), *gradient);
    }
    // Reached only with a valid asset path; an unknown kind with a bad path is logged as a bad
    // asset or a malformed id instead.
    return fail(QStringLiteral("unknown kind"));
}

} // namespace orlix::kit
