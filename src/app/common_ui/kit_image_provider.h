#pragma once

#include "app/common_ui/app_themes.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

namespace orlix::kit {

// What QML cannot draw by itself: an SVG asset in one colour (source-in) or
// filled with a gradient, and a country flag clipped to a circle. Ids, after
// "image://kit/":
//     tint/<AARRGGBB>/<asset path>
//     gradient/<AARRGGBB>,<AARRGGBB>,<stop>,<stop>,<bx>,<by>,<ex>,<ey>/<asset path>
//     flag/<code>
// KitRules builds these. A malformed id or an unknown asset gives a clear
// image of the requested size and a log line, never a crash.
// Flags are drawn off the GUI thread (SafeCircleFlag loads asynchronously,
// so requests may come from several threads) and kept per code and size: a
// server list asks for the same few hundred again and again.
class KitImageProvider : public QQuickImageProvider {
public:
    KitImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QString tintId(const QString &assetPath, const QColor &color);
    static QString gradientId(const QString &assetPath, const AppLinearGradient &gradient);
    static QString flagId(const QString &normalizedCode);

    // The drawing itself, for callers that have the parts already.
    static QImage renderSvg(const QString &file, const QSize &size);
    static QImage tinted(QImage picture, const QColor &color);
    static QImage gradientFilled(QImage picture, const AppLinearGradient &gradient);
    static QImage circleClipped(const QImage &picture);

    static std::optional<AppLinearGradient> parseGradient(QStringView text);

    // How many drawn flags are kept (for tests).
    int cachedFlagCount() const;

private:
    QImage flag(const QString &code, const QString &file, const QSize &size);

    mutable QMutex flagMutex_;
    QCache<QString, QImage> flags_;
};

} // namespace orlix::kit
