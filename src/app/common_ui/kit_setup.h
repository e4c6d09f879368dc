#pragma once

#include <QString>
#include <QUrl>

class QQmlEngine;

namespace orlix::kit {

// Readies an engine for the views: the import path of the compiled-in
// modules, the image provider "kit", a network access that refuses every
// request (OfflineViewsNetworkFactory) and, once per process, the fonts,
// AppPlatformConfig and what screen readers are told of text inputs (their
// shown text, publishShownTextOfInputs). Safe to call again for the same or
// another engine.
void installKit(QQmlEngine &engine);

// Registers the bundled fonts once per process; answers the families that
// failed to load (empty when all did).
QStringList loadKitFonts();

// Where the bundled files live in the resources.
inline constexpr const char *resourceRoot = ":/orlix/";
inline constexpr const char *maskGlyphFontFamily = "Noto Sans Math";
inline constexpr const char *imageProviderId = "kit";

// An asset path as views name it ("assets/desktop_icons/eye.svg") when it is
// well formed and bundled; none otherwise.
bool isBundledAsset(const QString &assetPath);
// The resource file of an asset path (":/orlix/assets/..."); empty when the
// path is not a bundled asset.
QString assetFile(const QString &assetPath);
// The URL QML loads an asset from; empty for an unknown asset.
QUrl assetUrl(const QString &assetPath);
// The resource file of a country's flag; empty for a code without one.
QString flagFile(const QString &normalizedCode);

} // namespace orlix::kit
