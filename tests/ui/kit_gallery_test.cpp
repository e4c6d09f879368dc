// Renders every case of the kit gallery offscreen in each of the six
// languages to a PNG under the build folder
// (ui-gallery/gallery/<language>/<case>.png) for people to look at, and fails
// on elided, cut or overlapping text and on any warning Qt reports.

#include "fake_endpoint_store.h"
#include "kit_view.h"
#include "layout_check.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

QString galleryScene()
{
    const QString dir = QUrl::fromLocalFile(QStringLiteral(ORLIX_SOURCE_DIR "/tests/ui/qml")).toString();
    return QStringLiteral("import Orlix.App\nimport \"%1\"\nKitGallery {}\n").arg(dir);
}

class KitGalleryInLanguage : public testing::TestWithParam<const char *> {};

TEST_P(KitGalleryInLanguage, DrawsEveryCaseWithoutCutOrOverlappingText)
{
    WarningRecorder recorder;
    FakeEndpointStore store;
    store.telegram = QUrl(QStringLiteral("https://t.me/orlix_support_bot"));
    kit::EndpointRecoveryController recovery(
        store, [] { return QStringLiteral("bad"); }, [](const QUrl &) { return true; });
    store.setFailedFlags(true, false);

    KitView view(420, 600);
    ASSERT_TRUE(view.texts().setLanguage(QString::fromLatin1(GetParam())));
    QQuickItem *gallery = view.load(galleryScene());
    ASSERT_NE(gallery, nullptr) << view.errors().toStdString();
    gallery->setProperty("recovery", QVariant::fromValue(static_cast<QObject *>(&recovery)));

    const QStringList names = gallery->property("caseNames").toStringList();
    ASSERT_GE(names.size(), 60);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        gallery->setProperty("current", i);
        view.window().resize(int(gallery->width()), int(gallery->height()));
        view.settle();
        const QImage image = view.grab();
        EXPECT_EQ(image.size(), QSize(int(gallery->width()), int(gallery->height())));
        // Something was drawn besides the background.
        const QRgb background = image.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; y += 2) {
            for (int x = 0; x < image.width() && !drawn; x += 2)
                drawn = image.pixel(x, y) != background;
        }
        EXPECT_TRUE(drawn) << "nothing drawn for " << names[i].toStdString();
        expectCleanScene(view, QStringLiteral("gallery"), names[i]);
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, KitGalleryInLanguage, testing::Values("de", "en", "es", "fr", "ru", "tr"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
} // namespace orlix::test
