/*
 * Prepares the process and a QML engine to show the kit's views, and turns asset paths and flag
 * codes into places inside the compiled-in resources. installKit does the process-wide steps first
 * (platform choice, fonts, screen reader hook), then hands the engine its import path, network
 * factory and image provider, testing for each so that a repeat changes nothing. The look-ups
 * answer an empty value for a name that is malformed or not bundled.
 */
#include "app/common_ui/kit_setup.h"
#include "app/common_ui/shown_text_accessible.h"

#include "app/common_ui/app_platform_config.h"
#include "app/common_ui/circle_flags.h"
#include "app/common_ui/kit_image_provider.h"
#include "app/common_ui/offline_views.h"
#include "shared/log/log.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QResource>

// Generated with the QML module; referring to it keeps the module's type
// registration in a binary that links the static library.
void qml_register_types_Orlix_App();

namespace orlix::kit {

namespace {

struct FontFile {
    const char *file;
    const char *family;
};

constexpr FontFile fontFiles[] = {
    {"fonts/Montserrat-Regular.ttf", "Montserrat"},
    {"fonts/Montserrat-Medium.ttf", "Montserrat"},
    {"fonts/Montserrat-SemiBold.ttf", "Montserrat"},
    {"fonts/Montserrat-Bold.ttf", "Montserrat"},
    {"fonts/SourceSansPro-Regular.ttf", "Source Sans Pro"},
    // Only the password mask glyph, cut out at build time.
    {"fonts/NotoSansMath-Mask.ttf", "Noto Sans Math"},
};

// The font's bytes where the library holds them (the fonts are stored
// uncompressed), so neither the font database nor FreeType copies them; a
// compressed one is unpacked once.
QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.size() <= 0)
        return {};
    // fromRawData only points at the resource's memory, so the bytes hold as long as the resource
    // stays registered.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    return resource.uncompressedData();
}

} // namespace

QStringList loadKitFonts()
{
    static QMutex mutex;
    static bool loaded = false;
    static QStringList failed;
    const QMutexLocker lock(&mutex);
    if (loaded)
        return failed;
    // Set before the loop, so a failed font is not tried again: later calls get the same list,
    // under the lock.
    loaded = true;
    for (const FontFile &font : fontFiles) {
        const QString path = QString::fromLatin1(resourceRoot) + QString::fromLatin1(font.file);
        const QByteArray bytes = resourceBytes(path);
        const int id = bytes.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(bytes);
        // A font that loads under another family name also counts as failed, since text asking for
        // the expected family would not find it.
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(font.family))) {
            failed << QString::fromLatin1(font.file);
            Log::e(QStringLiteral("cannot load the font ") + path, QStringLiteral("kit"));
        }
    }
    return failed;
}

void installKit(QQmlEngine &engine)
{
    // Never called; taking the address is what keeps the registration linked.
    static void (*volatile keepRegistration)() = &qml_register_types_Orlix_App;
    (void)keepRegistration;

    AppPlatformConfig::init();
    loadKitFonts();
    publishShownTextOfInputs();
    const QString importPath = QStringLiteral("qrc:/qt/qml");
    if (!engine.importPathList().contains(importPath))
        engine.addImportPath(importPath);
    if (engine.networkAccessManagerFactory() != &OfflineViewsNetworkFactory::instance())
        engine.setNetworkAccessManagerFactory(&OfflineViewsNetworkFactory::instance());
    // The engine takes ownership of the provider, hence a new one for each engine and none when
    // the id is taken.
    if (!engine.imageProvider(QString::fromLatin1(imageProviderId)))
        engine.addImageProvider(QString::fromLatin1(imageProviderId), new KitImageProvider);
}

bool isBundledAsset(const QString &assetPath)
{
    // The whole path must match: assets/desktop_icons/eye.svg passes, while capitals, a hyphen or
    // a ".." step fail before the resources are asked.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("assets(/[a-z0-9_]+)+\\.(svg|png)")));
    return pattern.match(assetPath).hasMatch() && QFile::exists(QString::fromLatin1(resourceRoot) + assetPath);
}

QString assetFile(const QString &assetPath)
{
    return isBundledAsset(assetPath) ? QString::fromLatin1(resourceRoot) + assetPath : QString();
}

QUrl assetUrl(const QString &assetPath)
{
    const QString file = assetFile(assetPath);
    return file.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + file);
}

QString flagFile(const QString &normalizedCode)
{
    // A code with capitals or outer spaces, such as "DE", is turned away rather than corrected, as
    // it becomes part of the file name.
    if (!normalizeFlagCode(normalizedCode) || normalizedCode != normalizedCode.trimmed().toLower())
        return {};
    const QString file =
        QString::fromLatin1(resourceRoot) + QStringLiteral("flags/") + normalizedCode + QStringLiteral(".svg");
    return QFile::exists(file) ? file : QString();
}

} // namespace orlix::kit
