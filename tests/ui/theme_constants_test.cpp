// The given numbers of the kit (colours, gradients, sizes, radii, timings)
// against what the theme and constants objects hand to the views.

#include "app/common_ui/app_platform_config.h"
#include "app/common_ui/app_themes.h"
#include "app/common_ui/kit_rules_object.h"
#include "app/common_ui/platform_config_object.h"
#include "app/common_ui/theme_object.h"
#include "layout_check.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaProperty>
#include <QPointF>
#include <QVariantList>

#include <gtest/gtest.h>

#include <cmath>

namespace orlix {
namespace {

// The property is looked up by name at run time, and argb is 0xAARRGGBB, so the alpha counts in
// the comparison as much as the colour does.
struct ColorCase {
    const char *property;
    QRgb argb;
};

// Every colour getter of the theme, as the views read it.
const ColorCase themeColors[] = {
    {"darkBlue", 0xFF1A1D34},
    {"extraDarkBlue", 0xFF2B2B2B},
    {"blueGrey", 0xFF1D1F31},
    {"buttonPrimaryBackgroundIcon", 0xFF141624},
    {"pendingBackgroundColor", 0xFF13101D},
    {"pendingLinearGradientStart", 0xFF2A2B47},
    {"pendingLinearGradientEnd", 0xFF05050B},
    {"circleGradientStart", 0xFF3B325A},
    {"circleGradientEnd", 0xFF14101E},
    {"optionButtonIconGradientStart", 0xFF3D83FF},
    {"optionButtonIconGradientEnd", 0xFF236DDF},
    {"textFieldHintGrey", 0xFF7C7F90},
    {"hintTextColor", 0xFF7C7F90},
    {"textFieldBlack", 0xFF2A2D44},
    {"textBlack", 0xFF101010},
    {"greyTextColor", 0xFFAEB1C2},
    {"greyLightColor", 0xFFAFAFAF},
    {"buttonBackgroundDisable", 0xFFAAAAAA},
    {"dividerColor", 0xFF727272},
    {"trackScrollbar", 0xFF303348},
    {"secondaryIconColor", 0xFF434363},
    {"connectionHistoryPeriodRangeColor", 0xFF434363},
    {"blueText", 0xFF147AFF},
    {"activeSwitchColor", 0xFF147AFF},
    {"inactiveSwitchColor", 0xFF606875},
    {"inactiveText", 0xA19C9C9C}, // 0.63 of 255 = 160.65 -> 161
    {"redAccentColor", 0xFFE54643},
    {"redDarkColor", 0xFFFF0000},
    {"textColorDeactivedState", 0xFFFF0000},
    {"textColorPendingState", 0xFFFFF600},
    {"textColorActiveState", 0xFF14AE5C},
    {"greenLightColor", 0xFF67D188},
    {"navigationBarSelectedItemColor", 0xFFFAC637},
    {"trafficProgressColor", 0xFF67CF86},
    {"trafficProgressBackgroundColor", 0xFF232F54},
    {"connectionHistoryProblemColor", 0xFFFC605B},
    {"connectionHistorySuccessColor", 0xFF60C37F},
    {"connectionHistoryPeriodTextColor", 0xFF0F1218},
    {"connectionHistoryPeriodSelectedColor", 0xFFD7AA35},
    {"greetingCircleAccent", 0x1AFFFFFF},
    {"greetingCircleBackground", 0x0DFFFFFF},
    {"white", 0xFFFFFFFF},
    {"black", 0xFF000000},
};

// The points are fractions of the painted area, from 0 to 1 on each axis, and the stops are
// fractions of the line between them. A start and end colour alone would not tell two gradients of
// different direction apart.
struct GradientCase {
    const char *property;
    QRgb start;
    QRgb end;
    QPointF begin;
    QPointF finish;
    double startStop;
    double endStop;
};

// circleGradient and connectButtonCircleGradient have the same two colours and differ only in
// direction, so a mix-up of the two shows in begin and finish alone. connectButtonLinearGradient
// is the one row whose last stop lies before the end, at 0.75.
const GradientCase themeGradients[] = {
    {"mainBackgroundLinearGradient", 0xFF2A2B47, 0xFF05050B, {1, 0}, {0, 1}, 0, 1},
    {"connectButtonLinearGradient", 0xFF564883, 0xFF13101D, {0, 1}, {1, 0}, 0, 0.75},
    {"connectButtonCircleGradient", 0xFF3B325A, 0xFF14101E, {0, 0}, {1, 1}, 0, 1},
    {"circleGradient", 0xFF3B325A, 0xFF14101E, {0, 1}, {1, 0}, 0, 1},
    {"buttonGradientPrimary", 0xFF019E8B, 0xFF01564C, {0.5, 0}, {0.5, 1}, 0, 1},
    {"buttonGradientSecondary", 0xFFD8AE35, 0xFFD4773C, {0.5, 0}, {0.5, 1}, 0, 1},
    {"buttonGradientBlue", 0xFF3D83FF, 0xFF236DDF, {0.5, 0}, {0.5, 1}, 0, 1},
};

struct NumberCase {
    const char *property;
    double value;
};

// Read from the platform object, not from the kit rules. The panel's left and right paddings
// differ (17.5 and 10.25), so they cannot be folded into one value.
const NumberCase platformNumbers[] = {
    {"buttonHeight", 55},
    {"buttonRadius", 10},
    {"connectButtonRadius", 250},
    {"inputRadius", 10},
    {"inputHorizontalPadding", 24},
    {"mainFlowPadding", 25},
    {"panelGap", 16},
    {"panelPaddingLeft", 17.5},
    {"panelPaddingTop", 25},
    {"panelPaddingRight", 10.25},
    {"panelPaddingBottom", 25},
    {"serverListHorizontalPadding", 24},
    {"serversTabBarRadius", 14},
    {"serversTabRadius", 8},
};

// Read from the kit rules object. Durations, lengths and opacities (0 to 1) stand in one table
// because the check is the same for each: the number as the property hands it out.
const NumberCase kitNumbers[] = {
    {"toggleDuration", 200},      {"iconButtonColorDuration", 200},
    {"snackBarDuration", 3000},   {"logoTurnDuration", 1000},
    {"pullSettleDuration", 150},  {"pullCancelDuration", 300},
    {"pullFinishDuration", 100},  {"inputHeight", 57},
    {"alertWidth", 325},          {"alertRadius", 12},
    {"cardRadius", 14},           {"appBarHeight", 36},
    {"loadingIndicatorSize", 30}, {"backdropOpacity", 0.8},
    {"disabledCardOpacity", 0.6},
};

// gtest builds a new fixture for each test, so no test sees objects another one has touched. The
// tests below that use plain TEST have no such objects and call AppPlatformConfig::init()
// themselves where they need UIThemes.
class ThemeConstants : public ::testing::Test {
protected:
    ThemeObject theme;
    PlatformConfigObject platform;
    KitRulesObject rules;
};

TEST_F(ThemeConstants, ColoursMatchTheGivenValues)
{
    for (const ColorCase &c : themeColors) {
        const QVariant value = theme.property(c.property);
        // A name the theme does not have gives an invalid QVariant. Without this stop it would
        // turn into a default QColor, whose rgba() is opaque black, and the "black" row would pass
        // with no property behind it.
        ASSERT_TRUE(value.isValid()) << c.property;
        EXPECT_EQ(value.value<QColor>().rgba(), c.argb) << c.property;
    }
}

TEST_F(ThemeConstants, GradientsMatchTheGivenColoursDirectionsAndStops)
{
    for (const GradientCase &g : themeGradients) {
        const auto gradient = AppLinearGradient::fromVariant(theme.property(g.property));
        // Must stay fatal: the lines below dereference the result, which is empty when the
        // property holds no gradient.
        ASSERT_TRUE(gradient) << g.property;
        EXPECT_EQ(gradient->startColor, g.start) << g.property;
        EXPECT_EQ(gradient->endColor, g.end) << g.property;
        // QPointF's own == allows for tiny rounding differences, so the points need no special
        // floating-point check; the plain doubles of the stops do.
        EXPECT_EQ(gradient->begin, g.begin) << g.property;
        EXPECT_EQ(gradient->end, g.finish) << g.property;
        EXPECT_DOUBLE_EQ(gradient->startStop, g.startStop) << g.property;
        EXPECT_DOUBLE_EQ(gradient->endStop, g.endStop) << g.property;
    }
}

TEST_F(ThemeConstants, SizesRadiiAndTimingsMatchTheGivenValues)
{
    // No validity check is needed here: a missing property reads as 0, and no row of either table
    // expects 0, so it fails on the value.
    for (const NumberCase &n : platformNumbers)
        EXPECT_DOUBLE_EQ(platform.property(n.property).toDouble(), n.value) << n.property;
    for (const NumberCase &n : kitNumbers)
        EXPECT_DOUBLE_EQ(rules.property(n.property).toDouble(), n.value) << n.property;
    EXPECT_EQ(platform.property("settingsMenuSelectedArrow").toString(),
              QStringLiteral("assets/desktop_icons/bold_arrow_right.svg"));
}

// The focus ring is drawn on and beside every control of the kit: every
// colour of the theme (the gradients' ends among them, translucent ones as
// they come out over the window's dark blue) and the fixed colours the views
// give, the blue of a switch that is on included. Against each, one of its
// two lines reaches 3:1, and the two lines against each other as well, so
// the ring is seen wherever it lies.
TEST_F(ThemeConstants, TheFocusRingStandsOutFromEveryColourItCanLieOn)
{
    const QRgb outer = rules.focusRingOuterColor().rgba();
    const QRgb inner = rules.focusRingInnerColor().rgba();
    // Both lines must be opaque. The look of a translucent line would depend on what lies under
    // it, and one ratio for each pair of colours would prove nothing.
    ASSERT_EQ(qAlpha(outer), 255);
    ASSERT_EQ(qAlpha(inner), 255);
    EXPECT_GE(test::contrastRatio(outer, inner), 3.0);
    EXPECT_GE(rules.property("focusRingLineWidth").toDouble(), 2) << "each line at least 2 px";

    // The colour under translucent surfaces. rgb() gives it with full alpha, so the blend below
    // has a solid base.
    const QRgb window = theme.darkBlue().rgb();
    const auto opaque = [window](QRgb colour) {
        const double alpha = qAlpha(colour) / 255.0;
        // Ordinary source-over blending, rounded to the nearest step. greetingCircleAccent,
        // 0x1AFFFFFF over 0xFF1A1D34, has alpha 26/255: red is 26 + 26 * 0.898 = 49.3 -> 49, green
        // 52 and blue 73, so #313449 is what gets measured. An opaque colour comes out unchanged.
        const auto mix = [alpha](int top, int under) { return int(std::lround(top * alpha + under * (1 - alpha))); };
        return qRgb(mix(qRed(colour), qRed(window)), mix(qGreen(colour), qGreen(window)),
                    mix(qBlue(colour), qBlue(window)));
    };
    QList<std::pair<QString, QRgb>> surfaces;
    const QMetaObject *meta = theme.metaObject();
    // propertyOffset() skips what is inherited, such as QObject's objectName. Because the theme's
    // properties are walked and not listed, a colour added to the theme is held to the 3:1 rule
    // without a change here.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(&theme);
        // The exact type is asked for, so fonts and numbers among the properties are passed over
        // and not converted to some colour. What is not a colour is then tried as a gradient.
        if (value.metaType().id() == QMetaType::QColor) {
            surfaces.append({QString::fromLatin1(property.name()), opaque(value.value<QColor>().rgba())});
        } else if (const auto gradient = AppLinearGradient::fromVariant(value)) {
            // Only the two ends of a gradient are measured; the shades between them are not.
            surfaces.append(
                {QString::fromLatin1(property.name()) + QStringLiteral(" start"), opaque(gradient->startColor)});
            surfaces.append(
                {QString::fromLatin1(property.name()) + QStringLiteral(" end"), opaque(gradient->endColor)});
        }
    }
    // Fixed colours of the views: server tabs, rows and their frame, the
    // loading button, a disabled card's layer, a hovered control.
    for (const QRgb fixed : {QRgb(0xFF3D83FF), QRgb(0xFF141624), QRgb(0xFF236DDF), QRgb(0xFF727272)})
        surfaces.append({QColor(fixed).name(), fixed});
    // Goes through opaque() like the theme's colours, because a hover layer with alpha is seen
    // mixed with what it covers.
    surfaces.append({QStringLiteral("hover"), opaque(rules.hoverColor().rgba())});
    // Guards against a walk that finds nothing and so passes. Five entries are added by hand above
    // (four fixed colours and the hover), so at least 36 must have come from the theme's own
    // properties.
    ASSERT_GT(surfaces.size(), 40);
    for (const auto &[name, colour] : std::as_const(surfaces)) {
        // Taking the better of the two ratios is the rule itself: a surface close to one line's
        // colour is fine as long as the other line stands out.
        const double best = std::max(test::contrastRatio(outer, colour), test::contrastRatio(inner, colour));
        EXPECT_GE(best, 3.0) << name.toStdString() << " " << QColor(colour).name().toStdString();
    }
    // Stricter than the loop, which would also accept this blue if only the inner line reached
    // 3:1.
    EXPECT_GE(test::contrastRatio(outer, theme.activeSwitchColor().rgb()), 3.0)
        << "the outer line alone shows on a switch that is on";
}

TEST_F(ThemeConstants, SwatchShadesRunFromTenPercentToThePlainColour)
{
    // The shade number is not the percentage: 50 is 10 %, 100 is 20 %, 400 is 50 % and 900 is 100
    // %. Each alpha is that share of 255, rounded: 10 % is 25.5 -> 26 = 0x1A, and 50 % is 127.5 ->
    // 128 = 0x80.
    const int shades[] = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    const int alphas[] = {0x1A, 0x33, 0x4D, 0x66, 0x80, 0x99, 0xB3, 0xCC, 0xE6, 0xFF};
    // The two arrays are paired by index, so a shade added to one needs its alpha at the same
    // place in the other, and a new bound here.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(theme.colorWhite(shades[i]).rgba(), qRgba(255, 255, 255, alphas[i])) << shades[i];
        EXPECT_EQ(theme.colorBlack(shades[i]).rgba(), qRgba(0, 0, 0, alphas[i])) << shades[i];
    }
}

TEST_F(ThemeConstants, TextStylesAreMontserratAtTheTokensSizeAndWeight)
{
    // Each property name carries its size and weight word, so a row can be checked by eye.
    // SemiBold and Semibold are both spellings in use and both mean 600.
    const struct {
        const char *property;
        int pixelSize;
        int weight;
    } styles[] = {
        {"title24Bold", 24, 700},       {"title18SemiBold", 18, 600},   {"headline19Medium", 19, 500},
        {"headline11Regular", 11, 400}, {"headline8Medium", 8, 500},    {"body16Regular", 16, 400},
        {"body13SemiBold", 13, 600},    {"caption12Semibold", 12, 600}, {"caption10Regular", 10, 400},
    };
    for (const auto &s : styles) {
        const QFont font = theme.property(s.property).value<QFont>();
        EXPECT_EQ(font.family(), QStringLiteral("Montserrat")) << s.property;
        // QFont::pixelSize() is -1 for a font sized in points, so this also proves that the theme
        // sets its sizes in pixels.
        EXPECT_EQ(font.pixelSize(), s.pixelSize) << s.property;
        EXPECT_EQ(font.weight(), s.weight) << s.property;
    }
    const QFont navigation = theme.navigationBarItemText();
    EXPECT_EQ(navigation.family(), QStringLiteral("Source Sans Pro"));
    EXPECT_EQ(navigation.pixelSize(), 11);
    // A QFont has no line height of its own, so the theme hands it out as a separate number and
    // the view has to apply both.
    EXPECT_DOUBLE_EQ(theme.navigationBarItemLineHeight(), 15);
}

TEST(AppThemeScheme, BothThemesDeclareTheDarkSchemeOfTheGivenColours)
{
    // Comes before any use of UIThemes in this test; keep it first.
    AppPlatformConfig::init();
    // The light theme is expected to be dark too: both entries run through the same values,
    // brightness included.
    for (const AppTheme &theme : {UIThemes::lightTheme(), UIThemes::darkTheme()}) {
        EXPECT_EQ(theme.colorScheme.brightness, Brightness::dark);
        EXPECT_EQ(UIThemes::of(theme).brightness(), Brightness::dark);
        EXPECT_EQ(theme.colorScheme.primary, 0xFFFFFFFFu);
        EXPECT_EQ(theme.colorScheme.secondary, 0xFF03DAC6u);
        EXPECT_EQ(theme.colorScheme.error, 0xFFCF6679u);
        EXPECT_EQ(theme.colorScheme.surface, 0xFF121212u);
        EXPECT_EQ(theme.colorScheme.background, 0xFF121212u);
        EXPECT_EQ(theme.cursorColor, 0xFF7C7F90u);
        // The cursor's grey at 30 %: 0.3 * 255 = 76.5 -> 77 = 0x4D. The shadow below is black at
        // 10 %, 0x1A.
        EXPECT_EQ(theme.selectionColor, 0x4D7C7F90u);
        EXPECT_EQ(theme.appBarShadow, 0x1A000000u);
        // Only the alpha is pinned. With alpha 0 the other channels are not seen, so they are free
        // to be anything.
        EXPECT_EQ(qAlpha(theme.scaffoldBackground), 0);
    }
}

TEST(AppThemeScheme, LightBrightnessChangesOnlyTheInactiveSwitch)
{
    AppPlatformConfig::init();
    // Built straight from a brightness. The themes of the test above both report dark, so they
    // could not show what the light set looks like.
    const UIThemes dark(Brightness::dark);
    const UIThemes light(Brightness::light);
    EXPECT_EQ(light.inactiveSwitchColor().rgba(), 0xFFD9D9D9u);
    EXPECT_EQ(dark.inactiveSwitchColor().rgba(), 0xFF606875u);
    using Getter = QColor (UIThemes::*)() const;
    // Pointers to members let one loop call the same getter on both objects. Only equality is
    // checked here, not the value, and a getter missing from the list is not compared;
    // inactiveSwitchColor is left out because it is the one that differs.
    const Getter unchanged[] = {
        &UIThemes::darkBlue,
        &UIThemes::extraDarkBlue,
        &UIThemes::blueGrey,
        &UIThemes::buttonPrimaryBackgroundIcon,
        &UIThemes::pendingBackgroundColor,
        &UIThemes::pendingLinearGradientStart,
        &UIThemes::pendingLinearGradientEnd,
        &UIThemes::circleGradientStart,
        &UIThemes::circleGradientEnd,
        &UIThemes::optionButtonIconGradientStart,
        &UIThemes::optionButtonIconGradientEnd,
        &UIThemes::textFieldHintGrey,
        &UIThemes::hintTextColor,
        &UIThemes::textFieldBlack,
        &UIThemes::textBlack,
        &UIThemes::greyTextColor,
        &UIThemes::greyLightColor,
        &UIThemes::buttonBackgroundDisable,
        &UIThemes::dividerColor,
        &UIThemes::trackScrollbar,
        &UIThemes::secondaryIconColor,
        &UIThemes::connectionHistoryPeriodRangeColor,
        &UIThemes::blueText,
        &UIThemes::activeSwitchColor,
        &UIThemes::inactiveText,
        &UIThemes::redAccentColor,
        &UIThemes::redDarkColor,
        &UIThemes::textColorDeactivedState,
        &UIThemes::textColorPendingState,
        &UIThemes::textColorActiveState,
        &UIThemes::greenLightColor,
        &UIThemes::navigationBarSelectedItemColor,
        &UIThemes::trafficProgressColor,
        &UIThemes::trafficProgressBackgroundColor,
        &UIThemes::connectionHistoryProblemColor,
        &UIThemes::connectionHistorySuccessColor,
        &UIThemes::connectionHistoryPeriodTextColor,
        &UIThemes::connectionHistoryPeriodSelectedColor,
    };
    // A pointer to a member has no name to print, so a failure gives the index into the list,
    // counted from 0: #0 is darkBlue.
    for (std::size_t i = 0; i < std::size(unchanged); ++i)
        EXPECT_EQ((light.*unchanged[i])(), (dark.*unchanged[i])()) << "getter #" << i;
    // On the desktop the orange gradient is the same in both sets.
    EXPECT_EQ(light.buttonGradientSecondary(), dark.buttonGradientSecondary());
}

// The light phone set has its own orange pair, one step away in single channels: D9AE36 against
// D8AE35, and D4783C against D4773C. The difference is expected, not a slip of the keyboard, and
// the two sets must not be merged.
TEST(ColourSets, OnlyThreeMembersDifferBetweenTheFourSets)
{
    const DarkDesktopModeColors darkDesktop;
    const DarkPhoneModeColors darkPhone;
    const LightDesktopModeColors lightDesktop;
    const LightPhoneModeColors lightPhone;
    const struct {
        // The sets are read through their common interface. The pointers go to the four locals
        // above, which outlive the table.
        const ColorsModeInterface *set;
        QRgb inactiveSwitch;
        QRgb orangeStart;
        QRgb orangeEnd;
    } sets[] = {
        {&darkDesktop, 0xFF606875, 0xFFD8AE35, 0xFFD4773C},
        {&darkPhone, 0xFF606875, 0xFFD8AE35, 0xFFD4773C},
        {&lightDesktop, 0xFFD9D9D9, 0xFFD8AE35, 0xFFD4773C},
        {&lightPhone, 0xFFD9D9D9, 0xFFD9AE36, 0xFFD4783C},
    };
    for (const auto &s : sets) {
        EXPECT_EQ(s.set->inactiveSwitchColor(), s.inactiveSwitch);
        EXPECT_EQ(s.set->orangeGradientStart(), s.orangeStart);
        EXPECT_EQ(s.set->orangeGradientEnd(), s.orangeEnd);
        // whiteAt() and blackAt() take a percentage, unlike the shade numbers of colorWhite() and
        // colorBlack(): 10 gives 25.5 -> 26 = 0x1A, and 90 gives 229.5 -> 230 = 0xE6.
        EXPECT_EQ(s.set->whiteAt(10), 0x1AFFFFFFu);
        EXPECT_EQ(s.set->blackAt(90), 0xE6000000u);
    }
}

} // namespace
} // namespace orlix
