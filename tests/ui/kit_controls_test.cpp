// The controls as a user meets them: loaded offscreen, clicked, and read back.
// Every scene fails on any warning Qt reports.

#include "fake_endpoint_store.h"
#include "kit_view.h"
#include "layout_check.h"

#include "app/common_ui/cached_picture_item.h"
#include "shared/async/pending_work.h"

#include <QDir>
#include <QPainter>
#include <QQmlProperty>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace orlix::test {
namespace {

// Gives each test a warning recorder and one view at a time. A test builds its scene from QML text
// with load(), drives it through the view and reads properties back; TearDown() then turns
// recorded warnings into a failure.
class KitControls : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The view goes before the check, so warnings raised while the scene is being destroyed
        // are counted too. Swapping the two lines would let those pass unnoticed.
        view.reset();
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }

    QQuickItem *load(const QString &body, int width = 400, int height = 300)
    {
        // A second load() in one test replaces the view, so item pointers found in the earlier
        // scene are dead afterwards and must be looked up again.
        view = std::make_unique<KitView>(width, height);
        QQuickItem *root = view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n") + body);
        // This expectation does not stop the test: after a scene that fails to load, the caller
        // still gets the null root and goes on.
        EXPECT_NE(root, nullptr) << view->errors().toStdString();
        return root;
    }

    // A property the root does not have reads as 0, so a test expecting zero relies on the name
    // matching the one declared in its scene.
    int count(const char *property) { return view->root()->property(property).toInt(); }

    // Declared before the view so that it exists before a scene can warn, and is destroyed after
    // it.
    WarningRecorder recorder;
    std::unique_ptr<KitView> view;
};

TEST_F(KitControls, LoadingAndDisabledButtonsNeverCallTheirAction)
{
    const struct {
        const char *type;
        int calls;
        bool clickCursor;
    } cases[] = {
        {"Primary", 1, true},
        {"Blue", 1, true},
        {"Loading", 0, false},
        {"Disable", 0, false},
    };
    // Each type gets a fresh scene, so `presses` starts at 0 for every case and the expected count
    // is that of a single click.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        load(QStringLiteral(R"(Item {
            property int presses: 0
            AppButton { objectName: "button"; width: 200; text: "Go"; type: ButtonType.%1
                        pressAction: function() { parent.presses++; } }
        })")
                 .arg(QLatin1String(c.type)));
        QQuickItem *button = view->find(QStringLiteral("button"));
        view->click(button);
        EXPECT_EQ(count("presses"), c.calls);
        EXPECT_EQ(button->property("clickCursor").toBool(), c.clickCursor);
        // The height is checked for all four types: a loading or disabled button must keep its 55
        // px so that the layout around it does not jump.
        EXPECT_DOUBLE_EQ(button->height(), 55);
    }
}

TEST_F(KitControls, OnlyAnEnabledTargetTintsWhileHovered)
{
    load(QStringLiteral(R"(Column {
        AppButton { objectName: "enabled"; width: 200; text: "Go"; pressAction: function() {} }
        AppButton { objectName: "disabled"; width: 200; text: "Go"; type: ButtonType.Disable; pressAction: function() {} }
    })"));
    QQuickItem *enabled = view->find(QStringLiteral("enabled"));
    QQuickItem *disabled = view->find(QStringLiteral("disabled"));
    // The pointer first enters the enabled button, then moves straight to the disabled one. That
    // second move checks two things: the old target lets go of its hover, and the new one does not
    // take it.
    view->hover(enabled);
    EXPECT_TRUE(enabled->property("hovered").toBool());
    const QString gallery = QDir::cleanPath(QStringLiteral(ORLIX_BIN_DIR) + QStringLiteral("/../ui-gallery"));
    // Saving a picture does not create folders, so the gallery must exist first. mkpath() also
    // succeeds when the folder is already there, which makes repeated runs fine.
    ASSERT_TRUE(QDir().mkpath(gallery));
    EXPECT_TRUE(view->grab().save(gallery + QStringLiteral("/app_button_hovered.png")));
    view->hover(disabled);
    EXPECT_FALSE(enabled->property("hovered").toBool());
    EXPECT_FALSE(disabled->property("hovered").toBool());
}

TEST_F(KitControls, AButtonWithoutAnActionIsNotEnabled)
{
    load(QStringLiteral(R"(Item { AppButton { objectName: "button"; width: 200; text: "Go" } })"));
    QQuickItem *button = view->find(QStringLiteral("button"));
    EXPECT_FALSE(button->property("buttonEnabled").toBool());
    EXPECT_FALSE(button->property("clickCursor").toBool());
}

TEST_F(KitControls, TheToggleReportsTheNewValueButDoesNotFlipItself)
{
    load(QStringLiteral(R"(Item {
        property var reported: []
        AnimatedToggle { objectName: "toggle"; valueSwitch: false
                         changeAction: function(v) { parent.reported = parent.reported.concat([v]); } }
    })"));
    QQuickItem *toggle = view->find(QStringLiteral("toggle"));
    QQuickItem *knob = view->find(QStringLiteral("toggleKnob"));
    // The resting place is read before the click, because the test compares positions and not
    // fixed coordinates.
    const double knobX = knob->x();
    view->click(toggle);
    // The wait gives a slide time to show. If the knob moved on its own, its x would differ by
    // now.
    view->settle(250);
    // Comparing the whole list checks value and number at once: one click on a false toggle
    // reports true exactly once.
    EXPECT_EQ(view->root()->property("reported").toList(), QVariantList{true});
    EXPECT_FALSE(toggle->property("valueSwitch").toBool());
    EXPECT_DOUBLE_EQ(knob->x(), knobX);
    // Plays the part of the owner, which accepts the reported value by writing it back. Only after
    // this may the knob move.
    toggle->setProperty("valueSwitch", true);
    view->settle(300);
    EXPECT_GT(knob->x(), knobX);
}

TEST_F(KitControls, ThePasswordEyeAppearsWithTheFirstCharacterAndTogglesTheMask)
{
    load(QStringLiteral(R"(Item {
        CustomInputField { objectName: "field"; width: 300; passwordToggle: true; initiallyObscured: true }
    })"));
    QQuickItem *field = view->find(QStringLiteral("field"));
    QQuickItem *eye = view->find(QStringLiteral("passwordEye"));
    // The eye exists from the start and is merely hidden, so the same pointer serves for the
    // checks before and after typing.
    EXPECT_FALSE(eye->isVisible());
    QQuickItem *input = view->find(QStringLiteral("inputText"));
    // The key event is sent to the window, which passes it to the item with focus. Without this
    // line the letter would not reach the input and the eye would stay hidden.
    input->forceActiveFocus();
    QTest::keyClick(&view->window(), Qt::Key_A);
    view->settle();
    EXPECT_TRUE(eye->isVisible());
    EXPECT_EQ(field->property("eyeIcon").toString(), QStringLiteral("assets/desktop_icons/eye_closed.svg"));
    // One typed letter gives exactly one mask character, so this also proves that the text itself
    // is not shown.
    EXPECT_EQ(input->property("displayText").toString(), QStringLiteral("⦁"));
    view->click(eye);
    EXPECT_FALSE(field->property("obscured").toBool());
    EXPECT_EQ(field->property("eyeIcon").toString(), QStringLiteral("assets/desktop_icons/eye.svg"));
}

// The error has a line of its own under the text, so a hint or a long text
// never runs into it; it ends at the field's right edge.
TEST_F(KitControls, AnErrorStandsOnALineOfItsOwnUnderTheText)
{
    load(QStringLiteral(R"(Item {
        CustomInputField { objectName: "field"; width: 300; text: "user@"; errorText: "Invalid email" }
    })"));
    QQuickItem *input = view->find(QStringLiteral("inputText"));
    QQuickItem *error = view->find(QStringLiteral("inputError"));
    QQuickItem *field = view->find(QStringLiteral("field"));
    ASSERT_TRUE(error->isVisible());
    // The three items may have different parents, so their rectangles are all mapped to the scene
    // before edges are compared. Comparing plain x and y would mix coordinate systems.
    const QRectF text = input->mapRectToScene(QRectF(0, 0, input->width(), input->height()));
    const QRectF shown = error->mapRectToScene(QRectF(0, 0, error->width(), error->height()));
    const QRectF box = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    // The line may touch the text or overlap it by up to one pixel, which leaves room for
    // fractional text heights.
    EXPECT_GE(shown.top(), text.bottom() - 1.0);
    EXPECT_LE(shown.right(), box.right());
    EXPECT_LE(shown.bottom(), box.bottom());
}

TEST_F(KitControls, TheSegmentedControlIgnoresTheSelectedItemAndTheWheelWhenItFits)
{
    load(QStringLiteral(R"(Item {
        property var reported: []
        SegmentedControlWidget { objectName: "segments"; width: 380; items: ["A", "B"]; selectedIndex: 0
                                 changeAction: function(i) { parent.reported = parent.reported.concat([i]); } }
    })"));
    // Segment 0 is already selected, so this click must add nothing. If it did report, the list
    // would be [0, 1] instead of the expected [1].
    view->click(view->find(QStringLiteral("segment0")));
    view->click(view->find(QStringLiteral("segment1")));
    EXPECT_EQ(view->root()->property("reported").toList(), QVariantList{1});
    QQuickItem *scroll = view->find(QStringLiteral("segmentedScroll"));
    const QPoint at = scroll->mapToScene(QPointF(10, 10)).toPoint();
    // An angle delta of -120 is one notch of a common wheel turned down. The pixel delta is left
    // empty, so the control has to work from the angle alone.
    QWheelEvent wheel(at, view->window().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view->window(), &wheel);
    view->settle();
    // Two short items fit into 380 px, so there is nowhere to scroll and the row must stay at its
    // start.
    EXPECT_DOUBLE_EQ(scroll->property("contentX").toDouble(), 0);
}

TEST_F(KitControls, TheWheelScrollsAnOverflowingRowSideways)
{
    load(QStringLiteral(R"(Item {
        SegmentedControlWidget { width: 150; items: ["Today", "Yesterday", "This week", "This month"] }
    })"));
    QQuickItem *scroll = view->find(QStringLiteral("segmentedScroll"));
    const QPoint at = scroll->mapToScene(QPointF(10, 10)).toPoint();
    // The same single vertical notch as for the fitting row, now over four captions in 150 px. The
    // event has no horizontal part, so any sideways movement comes from the control turning it.
    QWheelEvent wheel(at, view->window().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view->window(), &wheel);
    view->settle();
    // Fixes both direction and step: one notch down, -120, moves the row 100 px towards its end.
    EXPECT_DOUBLE_EQ(scroll->property("contentX").toDouble(), 100);
}

TEST_F(KitControls, UnknownFlagsShowTheNamedGlobe)
{
    // The cases cover a known code with spaces around it, which must still find its flag, and
    // three that must fall back: an unknown upper-case code, an empty one and an unknown
    // lower-case one.
    const struct {
        const char *code;
        bool flag;
    } cases[] = {{" DE ", true}, {"XX", false}, {"", false}, {"zz", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        load(QStringLiteral(R"(Item { SafeCircleFlag { flagPathIcon: "%1"; size: 28 } })").arg(QLatin1String(c.code)));
        QQuickItem *fallback = view->find(QStringLiteral("safe_circle_flag_fallback"));
        QQuickItem *flag = view->find(QStringLiteral("circleFlag"));
        ASSERT_TRUE(fallback && flag);
        // Exactly one of the two items may be visible, so both are checked. Looking at the flag
        // alone would miss a globe drawn together with it.
        EXPECT_EQ(fallback->isVisible(), !c.flag);
        EXPECT_EQ(flag->isVisible(), c.flag);
    }
}

TEST_F(KitControls, ADisabledCardTakesNoTapNotEvenOnItsTrailingIcon)
{
    load(QStringLiteral(R"(Item {
        property int taps: 0
        MenuRowSvgWithIcon { objectName: "card"; width: 300; title: "Row"; isDisabledCard: true
                             iconPath: "assets/desktop_icons/menu_faq.svg"
                             trailingIconPath: "assets/desktop_icons/bold_arrow_right.svg"
                             tapAction: function() { parent.taps++; } }
    })"));
    view->click(view->find(QStringLiteral("card")));
    // The trailing icon is clicked separately because it lies inside the card and could take the
    // press for itself, going round the card's disabled state.
    view->click(view->find(QStringLiteral("menuRowTrailingBox")));
    EXPECT_EQ(count("taps"), 0);
}

TEST_F(KitControls, AnEnabledCardTakesTapsAlsoThroughItsTrailingIcon)
{
    load(QStringLiteral(R"(Item {
        property int taps: 0
        MenuRowSvgWithIcon { objectName: "card"; width: 300; title: "Row"
                             iconPath: "assets/desktop_icons/menu_faq.svg"
                             trailingIconPath: "assets/desktop_icons/bold_arrow_right.svg"
                             tapAction: function() { parent.taps++; } }
    })"));
    view->click(view->find(QStringLiteral("card")));
    view->click(view->find(QStringLiteral("menuRowTrailingBox")));
    // One tap from the card and one from the icon box. A total of 3 would mean that a press on the
    // icon ran the action both for itself and for the card beneath.
    EXPECT_EQ(count("taps"), 2);
}

TEST_F(KitControls, ABorderMakesTheCardTwoPixelsLargerEachWay)
{
    load(QStringLiteral(R"(Column {
        CustomCardWidget { objectName: "plain"; width: 300; title: "A"; leftAssetPath: "assets/desktop_icons/menu_faq.svg" }
        CustomCardWidget { objectName: "ringed"; width: 302; title: "A"; borderCardColor: "gold"
                           leftAssetPath: "assets/desktop_icons/menu_faq.svg" }
    })"));
    const QQuickItem *plain = view->find(QStringLiteral("plain"));
    const QQuickItem *ringed = view->find(QStringLiteral("ringed"));
    // The ringed card is given 302 px against 300, so its width already holds the two extra
    // pixels. The height is left to the card and must grow by the same 2.
    EXPECT_DOUBLE_EQ(ringed->height(), plain->height() + 2);
}

TEST_F(KitControls, ABitmapPathGivesAnEmptyIconBox)
{
    load(QStringLiteral(R"(Item {
        CustomCardWidget { width: 300; title: "A"; leftAssetPath: "assets/images/empty_servers.png"
                           leftIconGradient: UIThemes.buttonGradientBlue }
    })"));
    QQuickItem *box = view->find(QStringLiteral("cardIconBox"));
    ASSERT_NE(box, nullptr);
    // No gradient tile either, though the card was given one.
    EXPECT_FALSE(box->property("hasGradient").toBool());
    const QList<QQuickItem *> icons = box->childItems();
    // The box keeps its single icon child, only hidden. The assertion also guards first(), which
    // must not be called on an empty list.
    ASSERT_EQ(icons.size(), 1);
    EXPECT_FALSE(icons.first()->isVisible());
}

// Largest difference of any channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // The pictures may come in different formats, for example premultiplied ones. Bringing both to
    // plain ARGB makes the channel values comparable.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    // The bounds come from the first picture alone, so the second must be at least as large. With
    // an empty first picture nothing is compared and the result is 0.
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            // Takes the worst channel of the worst pixel, not a sum: (10, 20, 30) against (12, 20,
            // 29) at equal alpha gives 2. A single wrong pixel therefore shows however large the
            // picture is.
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST_F(KitControls, PaintedItemsShareTheirPicturesAndShowThemWhereTheyStand)
{
    // The count belongs to the class and not to a view, so a picture still alive from elsewhere
    // would shift every number below. The test stops here if it does not start from zero.
    ASSERT_EQ(CachedPictureItem::livePictureCount(), 0);
    load(QStringLiteral(R"(Rectangle {
        color: "white"
        GradientBox { objectName: "first"; x: 10; y: 10; width: 100; height: 60; radius: 12
                      gradient: UIThemes.buttonGradientBlue; borderColor: "gold"; borderWidth: 2 }
        GradientBox { x: 130; y: 10; width: 100; height: 60; radius: 12
                      gradient: UIThemes.buttonGradientBlue; borderColor: "gold"; borderWidth: 2 }
        GradientBox { x: 250; y: 10; width: 100; height: 60; radius: 12
                      gradient: UIThemes.buttonGradientBlue; borderColor: "gold"; borderWidth: 2 }
        GradientBox { objectName: "wider"; x: 10; y: 90; width: 120; height: 60; radius: 12
                      gradient: UIThemes.buttonGradientBlue; borderColor: "gold"; borderWidth: 2 }
        GradientBox { objectName: "clear"; x: 150; y: 90; width: 50; height: 50 }
        ConnectRing { objectName: "ring"; x: 200; y: 80; width: 200; height: 200; progress: 0.4 }
    })"),
         400, 300);
    // The grab renders a frame, and the count is read after it. Later steps follow the same order:
    // change a property, grab, then count.
    QImage shown = view->grab();
    // The three equal boxes draw one picture; the wider one, the ring, and
    // nothing for the box with neither colour nor gradient.
    EXPECT_EQ(CachedPictureItem::livePictureCount(), 3);

    // Each shows its picture at its place, as it would draw it itself.
    const auto expectShownAsDrawn = [&](const char *name) {
        SCOPED_TRACE(name);
        auto *item = qobject_cast<CachedPictureItem *>(view->find(QString::fromLatin1(name)));
        ASSERT_NE(item, nullptr);
        // Maps the item to the scene and rounds outwards to whole pixels, so the cut-out from the
        // grab and the expected picture have the same size.
        const QRect place = item->mapRectToScene(item->boundingRect()).toAlignedRect();
        QImage expected(place.size(), QImage::Format_ARGB32_Premultiplied);
        // The scene's root is white as well, so see-through parts such as rounded corners end up
        // the same in both pictures.
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.drawImage(0, 0, item->renderPicture(place.size()));
        painter.end();
        // One level of difference per channel is allowed, since blending on the two paths may
        // round differently.
        EXPECT_LE(largestDifference(shown.copy(place), expected), 1);
    };
    expectShownAsDrawn("first");
    expectShownAsDrawn("wider");
    expectShownAsDrawn("ring");

    // A ring that moves draws anew and lets its old picture go; an empty one
    // draws nothing.
    QQuickItem *ring = view->find(QStringLiteral("ring"));
    ring->setProperty("progress", 0.7);
    shown = view->grab();
    // Still three: the shared box picture, the wider box and the ring at 0.7. Had the picture for
    // 0.4 been kept, the count would be 4.
    EXPECT_EQ(CachedPictureItem::livePictureCount(), 3);
    expectShownAsDrawn("ring");
    ring->setProperty("progress", 0.0);
    view->grab();
    // Progress 0 leaves the ring without a picture, so only those of the equal boxes and the wider
    // box remain: 3 - 1 = 2.
    EXPECT_EQ(CachedPictureItem::livePictureCount(), 2);

    // A box that takes the shared picture's size shares it too.
    view->find(QStringLiteral("wider"))->setWidth(100);
    view->grab();
    // At 100 by 60 the former wider box matches the other three in size, radius, gradient and
    // border, so four boxes now hang on one picture and the 120 px one is gone.
    EXPECT_EQ(CachedPictureItem::livePictureCount(), 1);

    // Dropping the view by hand, ahead of TearDown(), lets the test see that the last picture goes
    // with its last user.
    view.reset();
    EXPECT_EQ(CachedPictureItem::livePictureCount(), 0);
}

TEST_F(KitControls, SlowGradientsAreDrawnSmallerAndShowAsDrawnInFull)
{
    // The boxes have no position and all lie at the origin, on top of each other. That is why the
    // loop below shows one at a time before it grabs.
    load(QStringLiteral(R"(Rectangle {
        color: "white"
        GradientBox { objectName: "background"; width: 890; height: 625
                      gradient: UIThemes.mainBackgroundLinearGradient }
        GradientBox { objectName: "slow"; width: 600; height: 400
                      gradient: ({ colors: ["#000000", "#202020"], begin: Qt.point(0, 0), end: Qt.point(1, 0) }) }
        GradientBox { objectName: "even"; width: 300; height: 200
                      gradient: ({ colors: ["#3D83FF", "#3D83FF"], begin: Qt.point(1, 0), end: Qt.point(0, 1) }) }
        GradientBox { objectName: "steep"; width: 200; height: 40
                      gradient: ({ colors: ["#000000", "#FFFFFF"], begin: Qt.point(0, 0), end: Qt.point(1, 0) }) }
        GradientBox { objectName: "rounded"; width: 890; height: 625; radius: 14
                      gradient: UIThemes.mainBackgroundLinearGradient }
        GradientBox { objectName: "bordered"; width: 890; height: 625; borderColor: "gold"; borderWidth: 2
                      gradient: UIThemes.mainBackgroundLinearGradient }
        GradientBox { objectName: "rough"; width: 890; height: 625; smooth: false
                      gradient: UIThemes.mainBackgroundLinearGradient }
    })"),
         890, 625);
    // The expected values follow from the colours. "slow" climbs 0x20 = 32 levels over 600 px,
    // about 19 px a level, and "even" does not change at all, so stretching a small picture loses
    // nothing. "steep" runs through 255 levels in 200 px, more than one level a pixel, and must be
    // drawn in full.
    struct Case {
        const char *name;
        bool smaller;
    };
    // Smaller only where a step of colour spans more pixels than the picture
    // shrinks, and neither corners, a border nor unfiltered stretching blur.
    const Case cases[] = {{"background", true}, {"slow", true},      {"even", true},  {"steep", false},
                          {"rounded", false},   {"bordered", false}, {"rough", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *item = qobject_cast<CachedPictureItem *>(view->find(QString::fromLatin1(c.name)));
        ASSERT_NE(item, nullptr);
        const QSize pixels = item->mapRectToScene(item->boundingRect()).toAlignedRect().size();
        const QSize drawn = item->drawnSize(pixels);
        // Compares areas, so a picture reduced in only one direction counts as smaller too. The
        // sizes here stay far below the range of int: 890 * 625 = 556250.
        EXPECT_EQ(drawn.width() * drawn.height() < pixels.width() * pixels.height(), c.smaller);
        // Shown alone on white, it looks as the picture drawn in full.
        for (const Case &other : cases)
            view->find(QString::fromLatin1(other.name))->setVisible(&other == &c);
        // Must come after the visibility changes above, or the frame would still show the box of
        // the previous case.
        const QImage shown = view->grab();
        QImage expected(pixels, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        // Asks for the full size, not for `drawn`. The expectation is therefore the unreduced
        // picture, and the grab has to match it even where the item stretched a smaller one.
        painter.drawImage(0, 0, item->renderPicture(pixels));
        painter.end();
        EXPECT_LE(largestDifference(shown.copy(QRect(QPoint(0, 0), pixels)), expected), 1);
    }
}

TEST_F(KitControls, ReservedRightSpaceKeepsTwentyPixelsWithoutAnIcon)
{
    load(QStringLiteral(R"(Item {
        MenuRowSvgWithIcon { width: 300; title: "Row"; iconPath: "assets/desktop_icons/menu_faq.svg"
                             reserveRightIconSpace: true }
    })"));
    QQuickItem *box = view->find(QStringLiteral("menuRowTrailingBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->height(), 20);
    EXPECT_DOUBLE_EQ(box->width(), 28); // 20 and the 8 px to the edge
}

TEST_F(KitControls, AShimmerListShowsTenBoxesUnlessTold)
{
    load(QStringLiteral(R"(Item { ShimmerWidgetList { width: 300 } })"));
    EXPECT_EQ(view->find(QStringLiteral("shimmerRepeater"))->property("count").toInt(), 10);
}

TEST_F(KitControls, ARetryingErrorScreenShowsOnlyTheLogo)
{
    // Both flags are set together on purpose: while a retry is loading, the loading state wins
    // over the error.
    load(QStringLiteral(R"(ErrorScreen { showError: true; isLoading: true })"), 380, 575);
    EXPECT_TRUE(view->find(QStringLiteral("errorScreenLogo"))->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("errorScreenMessage"))->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("errorScreenRetry"))->isVisible());
    // showError stays true, so ending the load alone must bring the error parts back in the same
    // screen.
    view->root()->setProperty("isLoading", false);
    view->settle();
    EXPECT_TRUE(view->find(QStringLiteral("errorScreenRetry"))->isVisible());
}

TEST_F(KitControls, AnOkAloneIsCentredAndBesideCancelItMovesRight)
{
    load(QStringLiteral(R"(Item {
        property int oks: 0
        property int cancels: 0
        NotificationAlertDialog { objectName: "single"; title: "T"; message: "M"; pressAction: function() { parent.oks++; } }
    })"));
    // The button is its whole cell; its word is centred in it.
    QQuickItem *ok = view->find(QStringLiteral("alertOk"));
    QQuickItem *cell = view->find(QStringLiteral("alertOkCell"));
    QQuickItem *word = view->find(QStringLiteral("alertOkText"));
    EXPECT_NEAR(ok->width(), cell->width(), 1.0);
    // Maps the word into the cell's own coordinates, so its centre can be compared directly with
    // half the cell's width.
    const QRectF placed = word->mapRectToItem(cell, QRectF(0, 0, word->width(), word->height()));
    EXPECT_NEAR(placed.center().x(), cell->width() / 2, 1.0);
    EXPECT_EQ(word->property("text").toString(), QStringLiteral("Ok"));
    view->click(ok);
    EXPECT_EQ(count("oks"), 1);

    load(QStringLiteral(R"(Item {
        ConfirmationAlertDialog { title: "T"; message: "M"; okAction: function() {}; cancelAction: function() {} }
    })"));
    // The new scene uses the same object names, but the pointers taken above belong to the
    // destroyed one, hence the fresh lookups.
    QQuickItem *okCell = view->find(QStringLiteral("alertOkCell"));
    QQuickItem *okWord = view->find(QStringLiteral("alertOkText"));
    QQuickItem *cancelCell = view->find(QStringLiteral("alertCancelCell"));
    QQuickItem *cancelWord = view->find(QStringLiteral("alertCancelText"));
    const QRectF okPlaced = okWord->mapRectToItem(okCell, QRectF(0, 0, okWord->width(), okWord->height()));
    const QRectF cancelPlaced =
        cancelWord->mapRectToItem(cancelCell, QRectF(0, 0, cancelWord->width(), cancelWord->height()));
    // The two words mirror each other: OK ends 30 px before the right edge of its cell and Cancel
    // starts 30 px after the left edge of its own, each within a pixel for text widths.
    EXPECT_NEAR(okPlaced.right(), okCell->width() - 30, 1.0);
    EXPECT_NEAR(cancelPlaced.left(), 30, 1.0);
    // The scene gives no text for Cancel, so the dialog must take its default from the current
    // language's texts.
    EXPECT_EQ(view->find(QStringLiteral("alertCancelText"))->property("text").toString(), view->texts().noButton());
}

TEST_F(KitControls, TheRecoveryAlertWithoutTitleOrLinkShowsPasteAndOk)
{
    // Declared before the controller that is built on it, so it is destroyed after it. Its
    // `telegram` field stays empty, which is what makes this the case without a link.
    FakeEndpointStore store;
    kit::EndpointRecoveryController recovery(
        store, [] { return QString(); }, [](const QUrl &) { return true; });
    load(QStringLiteral(R"(Item { ErrorAlertDialog { objectName: "dialog"; title: ""; message: "M" } })"));
    // The controller is a C++ object and cannot be written into the QML text, so it is set after
    // loading. The cast makes the variant hold a plain QObject pointer instead of one of the
    // controller's own type.
    view->find(QStringLiteral("dialog"))
        ->setProperty("recovery", QVariant::fromValue(static_cast<QObject *>(&recovery)));
    view->settle();
    EXPECT_FALSE(view->find(QStringLiteral("platformAlertTitle"))->isVisible());
    // The link must be absent, not just hidden: find() gives null for it, while the empty title
    // above still exists as an invisible item.
    EXPECT_EQ(view->find(QStringLiteral("openTelegramAction")), nullptr);
    EXPECT_NE(view->find(QStringLiteral("pasteCodeAction")), nullptr);
    EXPECT_NE(view->find(QStringLiteral("errorOkAction")), nullptr);
}

TEST_F(KitControls, TheForcedUpdatePageRefusesTheBackKey)
{
    load(QStringLiteral(R"(ForceUpdatePage { objectName: "page" })"), 380, 575);
    QQuickItem *page = view->find(QStringLiteral("page"));
    // Gives the page the key press. Without focus, Escape might not reach it and the test would
    // pass without having tried anything.
    page->forceActiveFocus();
    QTest::keyClick(&view->window(), Qt::Key_Escape);
    view->settle();
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(page->property("canGoBack").toBool());
}

TEST_F(KitControls, TheSnackBarShowsForThreeSecondsAndGoesOnASwipe)
{
    load(QStringLiteral(R"(Item { SnackBarWidget { objectName: "host" } })"));
    QQuickItem *host = view->find(QStringLiteral("host"));
    EXPECT_EQ(host->property("duration").toInt(), 3000);
    // The function is called by name, and arguments of a QML function without declared types
    // travel as QVariant, so both are wrapped that way.
    QMetaObject::invokeMethod(host, "getSnackBar", Q_ARG(QVariant, QStringLiteral("Saved")), Q_ARG(QVariant, 0));
    view->settle();
    QQuickItem *bar = view->find(QStringLiteral("snackBar"));
    EXPECT_TRUE(bar->isVisible());
    const QPointF start = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 3));
    QTest::mousePress(&view->window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    // The drag goes in eight steps of 20 px up to 160, so the bar sees a continuous movement and
    // not a press and a release far apart.
    for (int dx = 20; dx <= 160; dx += 20)
        QTest::mouseMove(&view->window(), (start + QPointF(dx, 0)).toPoint());
    QTest::mouseRelease(&view->window(), Qt::LeftButton, Qt::NoModifier, (start + QPointF(160, 0)).toPoint());
    view->settle();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(KitControls, TheAppBarsBackButtonStartsWhereTheBodyDoes)
{
    load(QStringLiteral(R"(AppScaffold { title: "Settings"; backAction: function() {}
                                          Item { objectName: "content"; width: parent.width; height: 20 } })"),
         380, 300);
    const QQuickItem *back = view->find(QStringLiteral("appBarBack"));
    const QQuickItem *content = view->find(QStringLiteral("content"));
    ASSERT_TRUE(back && content);
    // Bar and body have different parents, so their left edges are compared in the scene. The next
    // check pins the margin itself, since both could shift together and still be equal.
    EXPECT_DOUBLE_EQ(back->mapToScene(QPointF(0, 0)).x(), content->mapToScene(QPointF(0, 0)).x());
    EXPECT_DOUBLE_EQ(content->mapToScene(QPointF(0, 0)).x(), 17.5);
}

// Spinners, the loading logo, the shimmer and the text cursor rest while the
// window is not on screen, and go on when it is back.
TEST_F(KitControls, AnimationsRestWhileTheWindowIsHidden)
{
    load(QStringLiteral(R"(Item {
        LoadingIndicator {}
        LoadingLogo { y: 40; size: 40; bandHeight: 40 }
        ShimmerWidget { y: 90; width: 100 }
        CustomInputField { objectName: "field"; y: 140; width: 300 }
    })"));
    // The blinking cursor is one of the four animations counted below, so the field needs focus
    // before they are expected to run.
    view->find(QStringLiteral("inputText"))->forceActiveFocus();
    view->settle();
    QObject *cursor = view->find(QStringLiteral("inputCursor"));
    ASSERT_NE(cursor, nullptr);
    // Animations are not visual items, so they are looked up as plain objects. The blink is
    // searched for beneath the cursor, whose pointer was checked first.
    const QList<QObject *> animations = {view->findObject(QStringLiteral("loadingIndicatorTurn")),
                                         view->findObject(QStringLiteral("loadingLogoTurn")),
                                         view->findObject(QStringLiteral("shimmerSweep")),
                                         cursor->findChild<QObject *>(QStringLiteral("inputCursorBlink"))};
    ASSERT_FALSE(animations.contains(nullptr));
    // Counts afresh at each call, so the same helper serves before hiding, while hidden and after
    // showing again: 4, 0, 4.
    const auto running = [&] {
        return std::count_if(animations.begin(), animations.end(),
                             [](const QObject *animation) { return animation->property("running").toBool(); });
    };
    EXPECT_EQ(running(), 4);
    view->window().hide();
    view->settle();
    EXPECT_EQ(running(), 0);
    view->window().show();
    view->settle();
    EXPECT_EQ(running(), 4);
}

TEST_F(KitControls, AModalAlertDarkensTheWindow)
{
    load(QStringLiteral(R"(Item {
        CustomAlertDialog { objectName: "dialog"; isBlur: false; title: "T"; message: "M"; okAction: function() {} }
    })"));
    QMetaObject::invokeMethod(view->find(QStringLiteral("dialog")), "open");
    view->settle(50);
    const QImage image = view->grab();
    const QColor window = view->window().color();
    // A point this close to the corner lies outside the dialog, so it shows the window's own
    // colour through the veil.
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_LT(corner.lightness(), window.lightness());
    // Black laid over a colour scales its channels alike, which keeps the saturation apart from
    // rounding; the 1 allows for that. At alpha 138 a channel of 200 becomes 200 * 117 / 255,
    // about 92.
    EXPECT_LE(corner.saturation(), window.saturation() + 1) << "no grey veil";
    QQuickItem *dim = view->find(QStringLiteral("alertModalDim"));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->property("color").value<QColor>(), QColor(0, 0, 0, 138));
}

TEST_F(KitControls, TheTextCursorHasTheKitsColour)
{
    load(QStringLiteral(R"(Item { CustomInputField { width: 300; text: "abc" } })"));
    view->find(QStringLiteral("inputText"))->forceActiveFocus();
    view->settle();
    QQuickItem *cursor = view->find(QStringLiteral("inputCursor"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->property("color").value<QColor>(), QColor::fromRgba(0xFF7C7F90));
    EXPECT_TRUE(cursor->isVisible());
}

// The free space of the forced-update page is split evenly above and below
// its texts, above the button.
TEST_F(KitControls, TheForcedUpdateTextsSitHalfwayAboveTheButton)
{
    load(QStringLiteral(R"(ForceUpdatePage {})"), 380, 575);
    const QQuickItem *title = view->find(QStringLiteral("forceUpdateTitle"));
    const QQuickItem *message = view->find(QStringLiteral("forceUpdateMessage"));
    const QQuickItem *button = view->find(QStringLiteral("forceUpdateButton"));
    ASSERT_TRUE(title && message && button);
    // The free space above starts 20 px below the window's top, hence the subtraction. With a
    // title at 180, a message ending at 340 and a button at 500, both gaps are 160.
    const double above = title->mapToScene(QPointF(0, 0)).y() - 20;
    const double below = button->mapToScene(QPointF(0, 0)).y() - message->mapToScene(QPointF(0, message->height())).y();
    // Without this, texts pushed out of the space could still pass as long as both gaps were
    // equally negative.
    EXPECT_GT(above, 0);
    EXPECT_NEAR(above, below, 1.0);
}

// While refreshing, the list moves down by the band; the logo is not drawn
// over the first row.
TEST_F(KitControls, ARefreshingListMovesBelowTheLogo)
{
    load(QStringLiteral(R"(Item {
        ListView { id: list; width: 300; height: 200; model: 5
                   delegate: Rectangle { objectName: "row" + index; required property int index; width: 300; height: 40 } }
        PullToRefreshView { objectName: "pull"; width: 300; height: 200; flickable: list; refreshing: true }
    })"));
    // Waits for the band to finish opening, because the positions below are those of the resting
    // state.
    view->settle(400);
    const QQuickItem *band = view->find(QStringLiteral("pullToRefreshBand"));
    const QQuickItem *first = view->find(QStringLiteral("row0"));
    ASSERT_TRUE(band && first);
    EXPECT_GT(band->height(), 20);
    // The row may start at the band's lower edge or below it, with half a pixel for rounding. Both
    // are taken in the scene, as the list and the band are siblings' parts.
    EXPECT_GE(first->mapToScene(QPointF(0, 0)).y(), band->mapToScene(QPointF(0, band->height())).y() - 0.5);
    view->find(QStringLiteral("pull"))->setProperty("refreshing", false);
    view->settle(400);
    EXPECT_NEAR(first->mapToScene(QPointF(0, 0)).y(), 0, 0.5);
}

// A pull past the arming point starts one refresh; the band stays open with
// the logo until the work that refresh started is done, then closes.
TEST_F(KitControls, ThePullBandHoldsUntilItsRefreshIsDone)
{
    load(QStringLiteral(R"(Item {
        id: scene
        property QtObject work: null
        property int refreshes: 0
        ListView { id: list; width: 300; height: 200; model: 5
                   delegate: Rectangle { required property int index; width: 300; height: 40 } }
        PullToRefreshView { objectName: "pull"; width: 300; height: 200; flickable: list
                            refreshAction: function() { scene.refreshes += 1; return scene.work; } }
    })"));
    // The scene's root owns the work, so it goes with the view and must not be deleted here. It is
    // put into the property before the pull, because refreshAction reads it at the moment it is
    // called.
    auto *work = new PendingWork(view->root());
    view->root()->setProperty("work", QVariant::fromValue<QObject *>(work));
    QQuickItem *pull = view->find(QStringLiteral("pull"));
    const QQuickItem *band = view->find(QStringLiteral("pullToRefreshBand"));
    ASSERT_TRUE(pull && band);

    QTest::mousePress(&view->window(), Qt::LeftButton, {}, QPoint(150, 20));
    // Sixteen moves of 10 px with short pauses make a slow drag of 160 px. The pauses let the
    // event loop run, so the list follows the pointer on the way.
    for (int y = 30; y <= 180; y += 10) {
        QTest::mouseMove(&view->window(), QPoint(150, y));
        QTest::qWait(10);
    }
    QTest::mouseRelease(&view->window(), Qt::LeftButton, {}, QPoint(150, 180));
    view->settle(600);
    // The long drag passes many positions beyond the arming point, yet only one refresh may come
    // of it.
    EXPECT_EQ(view->root()->property("refreshes").toInt(), 1);
    EXPECT_TRUE(pull->property("refreshing").toBool());
    EXPECT_GT(band->height(), 20);

    // Still running: the band waits.
    view->settle(1500);
    EXPECT_TRUE(pull->property("refreshing").toBool());
    EXPECT_GT(band->height(), 20);

    work->finish();
    view->settle(800);
    EXPECT_FALSE(pull->property("refreshing").toBool());
    // The band must close completely. The comparison is exact, so a strip left by an unfinished
    // animation would fail.
    EXPECT_EQ(band->height(), 0);
    // Finishing the work must not start another refresh.
    EXPECT_EQ(view->root()->property("refreshes").toInt(), 1);
}

// Long captions and errors wrap instead of being cut or running into each
// other, in the language where they are longest.
TEST_F(KitControls, LongCaptionsAndErrorsWrap)
{
    load(QStringLiteral(R"(Item {
        CustomInputField { objectName: "field"; width: 360; hintText: Texts.repeatePassword; text: "secret12"; errorText: Texts.passwordsNotEquals }
    })"),
         400, 100);
    expectCleanInAllLanguages(*view, QStringLiteral("controls"), QStringLiteral("input_error"));
    // Set explicitly after the check over the languages, so the measurements below do not depend
    // on which language it left behind.
    view->texts().setLanguage(u"de");
    // A Row places its children when the window polishes, before a frame.
    view->grab();
    const QQuickItem *error = view->find(QStringLiteral("inputError"));
    const QQuickItem *field = view->find(QStringLiteral("field"));
    // Together with the next line this keeps the error inside the field on both sides: wrapped, it
    // may grow downwards but not sideways.
    EXPECT_LE(error->mapToScene(QPointF(error->width(), 0)).x(), field->mapToScene(QPointF(field->width(), 0)).x());
    EXPECT_GE(error->mapToScene(QPointF(0, 0)).x(), field->mapToScene(QPointF(0, 0)).x());

    load(QStringLiteral(R"(Item {
        ConfirmationAlertDialog { title: "T"; message: "M"; okAction: function() {}; cancelAction: function() {}
                                  okText: Texts.deleteOtherSessionsButton; cancelText: Texts.removeAccQuestionPCTitle }
    })"),
         400, 300);
    expectCleanInAllLanguages(*view, QStringLiteral("controls"), QStringLiteral("alert_long_captions"));
}

// The sign-up notice joins the address the way each language needs.
TEST_F(KitControls, TheSignUpNoticePutsTheAddressWhereTheLanguageNeedsIt)
{
    load(QStringLiteral(R"(Item {
        RegistrationDialog { leadingText: Texts.youAuthorizedLike; email: "new.user@example.com"
                             trailingText: Texts.passwordWasSendOnEmail }
    })"),
         400, 300);
    // Each start runs up to the address, so it fixes the words in front of it. Turkish begins with
    // the address itself, which is why its case spells out the whole tag, and English breaks the
    // line before it.
    const struct {
        const char *language;
        const char *start;
    } cases[] = {
        {"de", "Sie sind angemeldet als <font"},
        {"es", "Has iniciado sesión como <font"},
        {"fr", "Vous êtes connecté en tant que <font"},
        {"tr", "<font color=\"#147AFF\">new.user@example.com</font> olarak oturum açtınız, hesap"},
        {"en", "You are signed in as <br><font"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language changes in the living scene without a reload, so the dialog must rebuild
        // its joined text from the new parts.
        view->texts().setLanguage(QString::fromLatin1(c.language));
        view->settle();
        const QString text = view->find(QStringLiteral("registrationText"))->property("text").toString();
        // The expected starts hold letters such as ó, ê and ç, so they are read as UTF-8; reading
        // them as Latin-1 would break the comparison.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.start))) << text.toStdString();
    }
}

} // namespace
} // namespace orlix::test
