// Renders every case of the kit gallery offscreen to a PNG under the build
// folder (ui-gallery/<case>.png) for people to look at, and fails on any
// warning Qt reports on the way.

#include "fake_endpoint_store.h"
#include "kit_view.h"

#include <QDir>
#include <QQmlProperty>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

QString galleryDir()
{
    return QDir::cleanPath(QStringLiteral(ORLIX_BIN_DIR) + QStringLiteral("/../ui-gallery"));
}

TEST(KitGallery, RendersEveryCaseWithoutWarnings)
{
    WarningRecorder recorder;
    FakeEndpointStore store;
    store.telegram = QUrl(QStringLiteral("https://t.me/orlix_support_bot"));
    kit::EndpointRecoveryController recovery(store, [] { return QStringLiteral("bad"); },
                                             [](const QUrl &) { return true; });
    store.setFailedFlags(true, false);

    KitView view(420, 600);
    QQuickItem *gallery = view.load(QStringLiteral("import Orlix.App\nKitGallery {}\n"));
    ASSERT_NE(gallery, nullptr) << view.errors().toStdString();
    gallery->setProperty("recovery", QVariant::fromValue(static_cast<QObject *>(&recovery)));

    const QStringList names = gallery->property("caseNames").toStringList();
    ASSERT_GE(names.size(), 60);
    ASSERT_TRUE(QDir().mkpath(galleryDir()));

    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        gallery->setProperty("current", i);
        view.window().resize(int(gallery->width()), int(gallery->height()));
        view.settle();
        const QImage image = view.grab();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(int(gallery->width()), int(gallery->height())));
        const QString file = galleryDir() + u'/' + names[i] + QStringLiteral(".png");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // Something was drawn besides the background.
        const QRgb background = image.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; y += 2) {
            for (int x = 0; x < image.width() && !drawn; x += 2)
                drawn = image.pixel(x, y) != background;
        }
        EXPECT_TRUE(drawn) << "nothing drawn for " << names[i].toStdString();
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
}

} // namespace
} // namespace orlix::test
