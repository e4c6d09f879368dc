/*
 * Asks the kit's image provider for icons and flags by string id and judges the answers by sample
 * pixels, buffer addresses and the count of cached flags. Ids of good pictures come from the
 * provider's own tintId, gradientId and flagId, while the malformed ones are written out by hand.
 * Apart from one oversized request, pictures pass through the fixture's request, which checks
 * their size as well. The last two tests leave the provider aside and check the path helpers, the
 * fonts and the licence files among the compiled-in resources.
 */
#include "app/common_ui/kit_image_provider.h"
#include "app/common_ui/kit_setup.h"

#include <QFile>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace orlix::kit {
namespace {

class KitImages : public ::testing::Test {
protected:
    void SetUp() override { loadKitFonts(); }
    // GoogleTest builds a new fixture for each test, so the flag cache starts empty; the exact
    // counts below rely on that.
    KitImageProvider provider;
    // Both the reported size and the picture's own must match the request. This holds for bad ids
    // too: they answer a clear picture of the full size, not a null one.
    QImage request(const QString &id, QSize size = QSize(32, 32))
    {
        QSize actual;
        QImage image = provider.requestImage(id, &actual, size);
        EXPECT_EQ(actual, size);
        EXPECT_EQ(image.size(), size);
        return image;
    }
};

TEST_F(KitImages, ATintedIconTakesTheColourAndKeepsItsShape)
{
    const QImage image = request(KitImageProvider::tintId(QStringLiteral("assets/desktop_icons/plus.svg"), Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);        // outside the cross
    const QColor centre = image.pixelColor(16, 16); // on both strokes
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_EQ(centre.green(), 0);
}

TEST_F(KitImages, AGradientIconRunsFromTheStartToTheEndColour)
{
    // Blue at the top edge to red at the bottom. In a picture 32 high, row 8 is a quarter of the
    // way down and still mostly blue, row 24 mostly red.
    const AppLinearGradient gradient{0xFF0000FF, 0xFFFF0000, {0.5, 0}, {0.5, 1}};
    const QImage image =
        request(KitImageProvider::gradientId(QStringLiteral("assets/desktop_icons/plus.svg"), gradient));
    const QColor top = image.pixelColor(16, 8);
    const QColor bottom = image.pixelColor(16, 24);
    // A transparent pixel says nothing about the gradient, so both samples must hit the icon
    // before their colours are compared.
    ASSERT_EQ(top.alpha(), 255);
    ASSERT_EQ(bottom.alpha(), 255);
    EXPECT_GT(top.blue(), top.red());
    EXPECT_GT(bottom.red(), bottom.blue());
}

TEST_F(KitImages, FlagsAreClippedToACircle)
{
    const QImage image = request(KitImageProvider::flagId(QStringLiteral("de")));
    // The corners of the square lie outside the circle that fits in it, so they must stay
    // transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);
}

// A list asks for the same flags again and again: each code and size is
// drawn once, and a new size is a picture of its own.
TEST_F(KitImages, FlagsAreDrawnOncePerCodeAndSize)
{
    const QImage first = request(KitImageProvider::flagId(QStringLiteral("fr")));
    const QImage again = request(KitImageProvider::flagId(QStringLiteral("fr")));
    // Copies of a QImage share one buffer and constBits does not detach it, so equal addresses
    // mean the picture was not drawn again. Since first stays alive, its address cannot be reused
    // by the larger picture either.
    EXPECT_EQ(first.constBits(), again.constBits());
    EXPECT_EQ(provider.cachedFlagCount(), 1);
    const QImage larger = request(KitImageProvider::flagId(QStringLiteral("fr")), QSize(48, 48));
    EXPECT_NE(larger.constBits(), first.constBits());
    request(KitImageProvider::flagId(QStringLiteral("de")));
    // Three entries: fr at 32, fr at 48 and de at 32.
    EXPECT_EQ(provider.cachedFlagCount(), 3);
    // A failed request is not kept.
    request(KitImageProvider::flagId(QStringLiteral("XX")));
    EXPECT_EQ(provider.cachedFlagCount(), 3);
}

TEST_F(KitImages, BadIdsGiveAClearPictureAndNothingOutsideTheAssets)
{
    // Each id breaks one rule: an unknown flag code, a path that climbs out or is absolute, a
    // colour that does not parse, a picture that is no SVG, a gradient with too few numbers or
    // with nan, an unknown kind, and nothing at all.
    const QString bad[] = {
        QStringLiteral("flag/XX"),
        QStringLiteral("flag/../../etc/passwd"),
        QStringLiteral("tint/zzzzzzzz/assets/desktop_icons/plus.svg"),
        QStringLiteral("tint/ffff0000/assets/../../etc/passwd"),
        QStringLiteral("tint/ffff0000//etc/passwd"),
        QStringLiteral("tint/ffff0000/assets/images/empty_servers.png"),
        QStringLiteral("gradient/1,2,3/assets/desktop_icons/plus.svg"),
        QStringLiteral("gradient/ff0000ff,ffff0000,nan,1,0,0,1,1/assets/desktop_icons/plus.svg"),
        QStringLiteral("unknown/x"),
        QString(),
    };
    for (const QString &id : bad) {
        SCOPED_TRACE(id.toStdString());
        const QImage image = request(id);
        bool clear = true;
        for (int y = 0; y < image.height() && clear; ++y)
            for (int x = 0; x < image.width() && clear; ++x)
                clear = qAlpha(image.pixel(x, y)) == 0;
        EXPECT_TRUE(clear);
    }
    // A huge request is capped instead of allocating gigabytes.
    QSize actual;
    EXPECT_EQ(provider.requestImage(QStringLiteral("flag/de"), &actual, QSize(100000, 0)).size(), QSize(2048, 2048));
}

TEST_F(KitImages, AssetsResolveOnlyForWellFormedBundledPaths)
{
    EXPECT_TRUE(isBundledAsset(QStringLiteral("assets/desktop_icons/eye.svg")));
    EXPECT_TRUE(isBundledAsset(QStringLiteral("assets/desktop_images/logo_element.png")));
    EXPECT_FALSE(isBundledAsset(QStringLiteral("assets/desktop_icons/nope.svg")));
    EXPECT_FALSE(isBundledAsset(QStringLiteral("assets/../fonts/Montserrat-Bold.ttf")));
    EXPECT_FALSE(isBundledAsset(QStringLiteral("/assets/desktop_icons/eye.svg")));
    EXPECT_EQ(assetUrl(QStringLiteral("assets/icons/x.svg")), QUrl(QStringLiteral("qrc:/orlix/assets/icons/x.svg")));
    EXPECT_TRUE(flagFile(QStringLiteral("gb")).endsWith(u"flags/gb.svg"));
    // Codes match in lower case only: gb has a file, GB has none.
    EXPECT_TRUE(flagFile(QStringLiteral("GB")).isEmpty());
    EXPECT_TRUE(flagFile(QStringLiteral("xx")).isEmpty());
}

TEST_F(KitImages, TheBundledFontsAndTheirLicencesAreThere)
{
    // SetUp has loaded the fonts already, so this also covers a repeated call.
    EXPECT_TRUE(loadKitFonts().isEmpty());
    for (const char *file : {"fonts/Montserrat-LICENSE.txt", "fonts/SourceSansPro-LICENSE.md",
                             "fonts/NotoSansMath-LICENSE.txt", "flags/LICENSE.md"})
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(resourceRoot) + QString::fromLatin1(file))) << file;
    // The password mask needs a face that has it.
    const QFont mask(QString::fromLatin1(maskGlyphFontFamily));
    EXPECT_TRUE(QFontMetrics(mask).inFontUcs4(0x2981));
    // ... and only that glyph of the 1 MB font is compiled in.
    QFile maskFile(QString::fromLatin1(resourceRoot) + QStringLiteral("fonts/NotoSansMath-Mask.ttf"));
    // A missing file has size 0 and would pass the limit below, so its existence is asserted
    // first.
    ASSERT_TRUE(maskFile.exists());
    EXPECT_LT(maskFile.size(), 8 * 1024);
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(resourceRoot) + QStringLiteral("fonts/NotoSansMath-Regular.ttf")));
}

} // namespace
} // namespace orlix::kit
