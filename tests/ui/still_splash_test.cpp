#include "app/splash/still_splash.h"
#include "kit_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace orlix {
namespace {

struct Difference {
    int largest = 0;
    double mean = 0;
    // The share of pixels with a channel more than 24 apart.
    double beyond24 = 0;
};

// Per channel, over every pixel of two pictures of one size.
Difference differenceOf(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    Difference found;
    qint64 sum = 0;
    qint64 beyond = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            const int channels[] = {std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                    std::abs(qBlue(l[x]) - qBlue(r[x]))};
            for (const int d : channels) {
                found.largest = std::max(found.largest, d);
                sum += d;
            }
            if (*std::max_element(std::begin(channels), std::end(channels)) > 24)
                ++beyond;
        }
    }
    const double pixels = double(left.width()) * left.height();
    found.mean = double(sum) / (3.0 * pixels);
    found.beyond24 = double(beyond) / pixels;
    return found;
}

// The splash page as its first frame shows it: the logo not yet turned.
QImage splashPage(test::KitView &view, QSize size = QSize(890, 625))
{
    QQuickItem *page = view.load(QStringLiteral("import QtQuick\nimport Orlix.App\n"
                                                "SplashPage { width: %1; height: %2 }")
                                     .arg(size.width())
                                     .arg(size.height()));
    if (!page)
        return {};
    auto *turn = view.findObject<QObject>(QStringLiteral("loadingLogoTurn"));
    QQuickItem *logo = view.find(QStringLiteral("loadingLogoImage"));
    if (!turn || !logo)
        return {};
    // An animator hands its value back to the item at the next frame.
    turn->setProperty("running", false);
    view.settle();
    logo->setRotation(0);
    return view.grab();
}

QImage stillSplash(QQuickWindow &window)
{
    window.resize(890, 625);
    new app::StillSplash(window.contentItem());
    window.show();
    // The window's size reaches its content item through the event loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return window.grabWindow();
}

// The window shows the still splash until the page's own splash is drawn
// over it: the user must see no change.
TEST(StillSplash, LooksLikeTheSplashPagesFirstFrame)
{
    test::WarningRecorder warnings;
    test::KitView view(890, 625);
    const QImage page = splashPage(view);
    ASSERT_FALSE(page.isNull()) << view.errors().toStdString();
    QQuickWindow window;
    const QImage still = stillSplash(window);
    ASSERT_EQ(still.size(), page.size());

    // Beside the logo: the same gradient, to rounding.
    const QRect logo = app::StillSplash::logoBox(page.size()).toAlignedRect();
    QImage background = still.convertToFormat(QImage::Format_ARGB32);
    QPainter(&background).drawImage(logo.topLeft(), page.copy(logo));
    EXPECT_LE(differenceOf(background, page).largest, 2);
    // The logo, where the page has it. The page puts it a quarter pixel
    // lower (a quarter of 625 down), which moves its antialiased edges by a
    // fraction: most pixels are the same, none of the shape is missing.
    const Difference inLogo = differenceOf(still.copy(logo), page.copy(logo));
    EXPECT_LT(inLogo.mean, 3.0);
    EXPECT_LT(inLogo.beyond24, 0.05);
    const Difference noLogo = differenceOf(page.copy(logo), page.copy(logo.translated(0, logo.height() + 40)));
    EXPECT_GT(noLogo.mean, 10.0) << "the logo's box shows no logo on the page";
    EXPECT_EQ(warnings.warnings(), QStringList());
}

TEST(StillSplash, PutsTheLogoWhereTheSplashPageDoes)
{
    for (const QSize size : {QSize(890, 625), QSize(1200, 900)}) {
        test::KitView view(size.width(), size.height());
        ASSERT_FALSE(splashPage(view, size).isNull()) << view.errors().toStdString();
        QQuickItem *logo = view.find(QStringLiteral("loadingLogoImage"));
        const QRectF onPage = logo->mapRectToScene(QRectF(0, 0, logo->width(), logo->height()));
        EXPECT_EQ(app::StillSplash::logoBox(size.toSizeF()), onPage) << size.width() << "x" << size.height();
    }
}

TEST(StillSplash, FollowsTheSizeOfWhatItFills)
{
    QQuickWindow window;
    window.contentItem()->setSize(QSizeF(890, 625));
    auto *still = new app::StillSplash(window.contentItem());
    EXPECT_EQ(still->size(), QSizeF(890, 625));
    window.contentItem()->setSize(QSizeF(1000, 700));
    EXPECT_EQ(still->size(), QSizeF(1000, 700));
    const QImage background = app::StillSplash::background(still->size());
    EXPECT_EQ(background.size(), QSize(125, 88));
}

} // namespace
} // namespace orlix
