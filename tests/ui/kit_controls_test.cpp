// The controls as a user meets them: loaded offscreen, clicked, and read back.
// Every scene fails on any warning Qt reports.

#include "fake_endpoint_store.h"
#include "kit_view.h"

#include <QDir>
#include <QQmlProperty>
#include <QTest>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

class KitControls : public ::testing::Test {
protected:
    void TearDown() override
    {
        view.reset();
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }

    QQuickItem *load(const QString &body, int width = 400, int height = 300)
    {
        view = std::make_unique<KitView>(width, height);
        QQuickItem *root = view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n") + body);
        EXPECT_NE(root, nullptr) << view->errors().toStdString();
        return root;
    }

    int count(const char *property) { return view->root()->property(property).toInt(); }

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
        {"Primary", 1, true}, {"Blue", 1, true}, {"Loading", 0, false}, {"Disable", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        load(QStringLiteral(R"(Item {
            property int presses: 0
            AppButton { objectName: "button"; width: 200; text: "Go"; type: ButtonType.%1
                        pressAction: function() { parent.presses++; } }
        })").arg(QLatin1String(c.type)));
        QQuickItem *button = view->find(QStringLiteral("button"));
        view->click(button);
        EXPECT_EQ(count("presses"), c.calls);
        EXPECT_EQ(button->property("clickCursor").toBool(), c.clickCursor);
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
    view->hover(enabled);
    EXPECT_TRUE(enabled->property("hovered").toBool());
    const QString gallery = QDir::cleanPath(QStringLiteral(ORLIX_BIN_DIR) + QStringLiteral("/../ui-gallery"));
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
    const double knobX = knob->x();
    view->click(toggle);
    view->settle(250);
    EXPECT_EQ(view->root()->property("reported").toList(), QVariantList{true});
    EXPECT_FALSE(toggle->property("valueSwitch").toBool());
    EXPECT_DOUBLE_EQ(knob->x(), knobX);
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
    EXPECT_FALSE(eye->isVisible());
    QQuickItem *input = view->find(QStringLiteral("inputText"));
    input->forceActiveFocus();
    QTest::keyClick(&view->window(), Qt::Key_A);
    view->settle();
    EXPECT_TRUE(eye->isVisible());
    EXPECT_EQ(field->property("eyeIcon").toString(), QStringLiteral("assets/desktop_icons/eye_closed.svg"));
    EXPECT_EQ(input->property("displayText").toString(), QStringLiteral("⦁"));
    view->click(eye);
    EXPECT_FALSE(field->property("obscured").toBool());
    EXPECT_EQ(field->property("eyeIcon").toString(), QStringLiteral("assets/desktop_icons/eye.svg"));
}

TEST_F(KitControls, AnErrorSharesTheRowWithTheText)
{
    load(QStringLiteral(R"(Item {
        CustomInputField { objectName: "field"; width: 300; text: "user@"; errorText: "Invalid email" }
    })"));
    QQuickItem *input = view->find(QStringLiteral("inputText"));
    QQuickItem *error = view->find(QStringLiteral("inputError"));
    ASSERT_TRUE(error->isVisible());
    const QPointF inputCentre = input->mapToScene(QPointF(0, input->height() / 2));
    const QPointF errorCentre = error->mapToScene(QPointF(0, error->height() / 2));
    EXPECT_NEAR(inputCentre.y(), errorCentre.y(), 1.0);
    EXPECT_LT(inputCentre.x(), errorCentre.x());
}

TEST_F(KitControls, TheSegmentedControlIgnoresTheSelectedItemAndTheWheelWhenItFits)
{
    load(QStringLiteral(R"(Item {
        property var reported: []
        SegmentedControlWidget { objectName: "segments"; width: 380; items: ["A", "B"]; selectedIndex: 0
                                 changeAction: function(i) { parent.reported = parent.reported.concat([i]); } }
    })"));
    view->click(view->find(QStringLiteral("segment0")));
    view->click(view->find(QStringLiteral("segment1")));
    EXPECT_EQ(view->root()->property("reported").toList(), QVariantList{1});
    QQuickItem *scroll = view->find(QStringLiteral("segmentedScroll"));
    const QPoint at = scroll->mapToScene(QPointF(10, 10)).toPoint();
    QWheelEvent wheel(at, view->window().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view->window(), &wheel);
    view->settle();
    EXPECT_DOUBLE_EQ(scroll->property("contentX").toDouble(), 0);
}

TEST_F(KitControls, TheWheelScrollsAnOverflowingRowSideways)
{
    load(QStringLiteral(R"(Item {
        SegmentedControlWidget { width: 150; items: ["Today", "Yesterday", "This week", "This month"] }
    })"));
    QQuickItem *scroll = view->find(QStringLiteral("segmentedScroll"));
    const QPoint at = scroll->mapToScene(QPointF(10, 10)).toPoint();
    QWheelEvent wheel(at, view->window().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view->window(), &wheel);
    view->settle();
    EXPECT_DOUBLE_EQ(scroll->property("contentX").toDouble(), 100);
}

TEST_F(KitControls, UnknownFlagsShowTheNamedGlobe)
{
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
    EXPECT_DOUBLE_EQ(ringed->height(), plain->height() + 2);
}

TEST_F(KitControls, ABitmapPathGivesAnEmptyIconBox)
{
    load(QStringLiteral(R"(Item {
        CustomCardWidget { width: 300; title: "A"; leftAssetPath: "assets/images/empty_servers.png" }
    })"));
    QQuickItem *box = view->find(QStringLiteral("cardIconBox"));
    ASSERT_NE(box, nullptr);
    const QList<QQuickItem *> icons = box->childItems();
    ASSERT_EQ(icons.size(), 1);
    EXPECT_FALSE(icons.first()->isVisible());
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
    load(QStringLiteral(R"(ErrorScreen { showError: true; isLoading: true })"), 380, 575);
    EXPECT_TRUE(view->find(QStringLiteral("errorScreenLogo"))->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("errorScreenMessage"))->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("errorScreenRetry"))->isVisible());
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
    QQuickItem *ok = view->find(QStringLiteral("alertOk"));
    QQuickItem *cell = view->find(QStringLiteral("alertOkCell"));
    EXPECT_NEAR(ok->x() + ok->width() / 2, cell->width() / 2, 1.0);
    EXPECT_EQ(view->find(QStringLiteral("alertOkText"))->property("text").toString(), QStringLiteral("Ok"));
    view->click(ok);
    EXPECT_EQ(count("oks"), 1);

    load(QStringLiteral(R"(Item {
        ConfirmationAlertDialog { title: "T"; message: "M"; okAction: function() {}; cancelAction: function() {} }
    })"));
    QQuickItem *okRight = view->find(QStringLiteral("alertOk"));
    QQuickItem *okCell = view->find(QStringLiteral("alertOkCell"));
    QQuickItem *cancel = view->find(QStringLiteral("alertCancel"));
    EXPECT_NEAR(okRight->x() + okRight->width(), okCell->width() - 30, 1.0);
    EXPECT_NEAR(cancel->x(), 30, 1.0);
    EXPECT_EQ(view->find(QStringLiteral("alertCancelText"))->property("text").toString(), view->texts().noButton());
}

TEST_F(KitControls, TheRecoveryAlertWithoutTitleOrLinkShowsPasteAndOk)
{
    FakeEndpointStore store;
    kit::EndpointRecoveryController recovery(store, [] { return QString(); }, [](const QUrl &) { return true; });
    load(QStringLiteral(R"(Item { ErrorAlertDialog { objectName: "dialog"; title: ""; message: "M" } })"));
    view->find(QStringLiteral("dialog"))->setProperty("recovery", QVariant::fromValue(static_cast<QObject *>(&recovery)));
    view->settle();
    EXPECT_FALSE(view->find(QStringLiteral("platformAlertTitle"))->isVisible());
    EXPECT_EQ(view->find(QStringLiteral("openTelegramAction")), nullptr);
    EXPECT_NE(view->find(QStringLiteral("pasteCodeAction")), nullptr);
    EXPECT_NE(view->find(QStringLiteral("errorOkAction")), nullptr);
}

TEST_F(KitControls, TheForcedUpdatePageRefusesTheBackKey)
{
    load(QStringLiteral(R"(ForceUpdatePage { objectName: "page" })"), 380, 575);
    QQuickItem *page = view->find(QStringLiteral("page"));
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
    QMetaObject::invokeMethod(host, "getSnackBar", Q_ARG(QVariant, QStringLiteral("Saved")), Q_ARG(QVariant, 0));
    view->settle();
    QQuickItem *bar = view->find(QStringLiteral("snackBar"));
    EXPECT_TRUE(bar->isVisible());
    const QPointF start = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 3));
    QTest::mousePress(&view->window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    for (int dx = 20; dx <= 160; dx += 20)
        QTest::mouseMove(&view->window(), (start + QPointF(dx, 0)).toPoint());
    QTest::mouseRelease(&view->window(), Qt::LeftButton, Qt::NoModifier, (start + QPointF(160, 0)).toPoint());
    view->settle();
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
} // namespace orlix::test
