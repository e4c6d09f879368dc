/*
 * Turns the colour sets held by AppPlatformConfig into the colours, gradients, swatches, text
 * styles and themes the views use. A UIThemes object keeps nothing but a brightness; its colour
 * and gradient getters go through c(), which picks the dark or the light set on each call, so the
 * platform config must be filled before they are used. Colours travel as QRgb and become QColor
 * only on the way out. A gradient can also cross to QML and back as a map: fromVariant checks what
 * comes back, and toQGradient then fits it to a real box.
 */
#include "app/common_ui/app_themes.h"

#include <QJSValue>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace orlix {

namespace {

// Unit-square points with y growing downwards, so (0, 1) is the bottom left.
const QPointF topLeft(0, 0);
const QPointF topRight(1, 0);
const QPointF bottomLeft(0, 1);
const QPointF bottomRight(1, 1);
const QPointF topCenter(0.5, 0);
const QPointF bottomCenter(0.5, 1);

AppLinearGradient gradient(QRgb from, QRgb to, QPointF begin, QPointF end, double startStop = 0, double endStop = 1)
{
    // Filled by position, in the order AppLinearGradient declares its fields. Reordering the two
    // colours, the two points or the two stops there would swap them here and still compile.
    return {from, to, begin, end, startStop, endStop};
}

// Takes a QColor as it is and parses anything that converts to a string, such as "#ff8800" or
// "red". A string QColor cannot read, or a value of neither kind, leaves the colour invalid and
// gives nullopt.
std::optional<QColor> colorOf(const QVariant &value)
{
    QColor color;
    if (value.metaType() == QMetaType::fromType<QColor>())
        color = value.value<QColor>();
    else if (value.canConvert<QString>())
        color = QColor::fromString(value.toString());
    if (!color.isValid())
        return std::nullopt;
    return color;
}

// Anything but the two point types gives nullopt, including the invalid QVariant of a missing map
// key; fromVariant then keeps its default point.
std::optional<QPointF> pointOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QPointF>())
        return value.toPointF();
    if (value.metaType() == QMetaType::fromType<QPoint>())
        return QPointF(value.toPoint());
    return std::nullopt;
}

// `white` has to agree with `primary`: it picks the ramp for the nine lighter shades, while
// `primary` fills only the last one.
ColorSwatch swatch(const ColorsModeInterface &colors, QRgb primary, bool white)
{
    ColorSwatch result;
    result.primary = primary;
    const int keys[] = {50, 100, 200, 300, 400, 500, 600, 700, 800};
    for (int i = 0; i < 9; ++i) {
        // The keys are not evenly spaced but the percentages are: shade 50 gets 10, 100 gets 20,
        // 200 gets 30, up to 800 with 90.
        const int percent = (i + 1) * 10;
        result.shades[keys[i]] = white ? colors.whiteAt(percent) : colors.blackAt(percent);
    }
    // shade() falls back to the primary colour, so 900 and an unknown key give the same result.
    result.shades[900] = primary;
    return result;
}

} // namespace

QRgb withOpacity(QRgb rgb, double opacity)
{
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    return qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), static_cast<int>(std::lround(clamped * 255)));
}

QVariantMap AppLinearGradient::toVariant() const
{
    // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor ignores. fromVariant reads
    // these same four keys, so a renamed key must change in both.
    return {
        {QStringLiteral("colors"), QVariantList{QColor::fromRgba(startColor), QColor::fromRgba(endColor)}},
        {QStringLiteral("stops"), QVariantList{startStop, endStop}},
        {QStringLiteral("begin"), begin},
        {QStringLiteral("end"), end},
    };
}

// Only the two colours are required. Missing or unusable stops and points fall back to a gradient
// from top centre to bottom centre with stops 0 and 1.
std::optional<AppLinearGradient> AppLinearGradient::fromVariant(const QVariant &value)
{
    QVariant unwrapped = value;
    // An object made in QML script can arrive wrapped in a QJSValue. It has to be unwrapped first,
    // because the test below compares the exact type.
    if (unwrapped.canConvert<QJSValue>())
        unwrapped = unwrapped.value<QJSValue>().toVariant();
    // Compares the type instead of asking canConvert, so a QVariantHash is refused although
    // toMap() could convert it.
    if (unwrapped.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = unwrapped.toMap();
    const QVariantList colors = map.value(QStringLiteral("colors")).toList();
    if (colors.size() != 2)
        return std::nullopt;
    const auto start = colorOf(colors[0]);
    const auto finish = colorOf(colors[1]);
    if (!start || !finish)
        return std::nullopt;
    // The stops are not named here and so keep the struct's defaults, 0 and 1.
    AppLinearGradient result{start->rgba(), finish->rgba(), topCenter, bottomCenter};
    const QVariantList stops = map.value(QStringLiteral("stops")).toList();
    if (stops.size() == 2) {
        bool ok0 = false;
        bool ok1 = false;
        const double s0 = stops[0].toDouble(&ok0);
        const double s1 = stops[1].toDouble(&ok1);
        // The stops count as a pair: ["a", 0.5] leaves both at their defaults, while [-0.2, 1.5]
        // becomes 0 and 1. The finite test is needed because clamp would let NaN through.
        if (ok0 && ok1 && std::isfinite(s0) && std::isfinite(s1)) {
            result.startStop = std::clamp(s0, 0.0, 1.0);
            result.endStop = std::clamp(s1, 0.0, 1.0);
        }
    }
    // Unlike the stops, the two points are taken one by one: a valid begin is used even when end
    // is missing.
    if (const auto begin = pointOf(map.value(QStringLiteral("begin"))))
        result.begin = *begin;
    if (const auto end = pointOf(map.value(QStringLiteral("end"))))
        result.end = *end;
    return result;
}

QLinearGradient AppLinearGradient::toQGradient(const QRectF &box) const
{
    // Maps a unit point into the box: for a box at (10, 20) sized 200 by 100, (1, 0) becomes (210,
    // 20) and (0, 1) becomes (10, 120).
    const auto at = [&box](QPointF unit) {
        return QPointF(box.left() + unit.x() * box.width(), box.top() + unit.y() * box.height());
    };
    QLinearGradient result(at(begin), at(end));
    // With equal stops the second call replaces the first, and the whole box gets the end colour.
    result.setColorAt(startStop, QColor::fromRgba(startColor));
    result.setColorAt(endStop, QColor::fromRgba(endColor));
    return result;
}

QRgb ColorSwatch::shade(int key) const
{
    const auto it = shades.find(key);
    return it == shades.end() ? primary : it->second;
}

UIThemes::UIThemes(Brightness brightness) : brightness_(brightness) {}

UIThemes UIThemes::of(const AppTheme &theme)
{
    // Only the colour scheme's brightness is read; the theme's own brightness field and its
    // colours play no part.
    return UIThemes(theme.colorScheme.brightness);
}

// Looked up on each call instead of being stored, so a UIThemes can be built before the config is
// filled. Reading a set that is still unassigned makes AssignOnce throw std::logic_error.
const ColorsModeInterface &UIThemes::c() const
{
    return brightness_ == Brightness::dark ? AppPlatformConfig::darkModeColors() : AppPlatformConfig::lightModeColors();
}

// Defines one getter per use. The expression is expanded inside a member function, which is why it
// can call the private c(), and fromRgba keeps the alpha that withOpacity puts in.
#define ORLIX_THEME_COLOR(getter, expression)                                                                          \
    QColor UIThemes::getter() const                                                                                    \
    {                                                                                                                  \
        return QColor::fromRgba(expression);                                                                           \
    }

// Several getters can share one source: activeBlue() feeds blueText and activeSwitchColor,
// redDark() feeds redDarkColor and textColorDeactivedState. Changing such a colour in the set
// changes every use of it.
ORLIX_THEME_COLOR(darkBlue, c().darkBlue())
ORLIX_THEME_COLOR(extraDarkBlue, c().extraDarkBlue())
ORLIX_THEME_COLOR(blueGrey, c().blueGrey())
ORLIX_THEME_COLOR(buttonPrimaryBackgroundIcon, c().backgroundPrimaryIconButton())
ORLIX_THEME_COLOR(pendingBackgroundColor, c().deactiveLinearGradientEnd())
ORLIX_THEME_COLOR(pendingLinearGradientStart, c().bgGradientStart())
ORLIX_THEME_COLOR(pendingLinearGradientEnd, c().bgGradientEnd())
ORLIX_THEME_COLOR(circleGradientStart, c().circleGradientStart())
ORLIX_THEME_COLOR(circleGradientEnd, c().circleGradientEnd())
ORLIX_THEME_COLOR(optionButtonIconGradientStart, c().blueGradientStart())
ORLIX_THEME_COLOR(optionButtonIconGradientEnd, c().blueGradientEnd())
ORLIX_THEME_COLOR(textFieldHintGrey, c().greyTextFieldHintColor())
ORLIX_THEME_COLOR(hintTextColor, c().hintTextColor())
ORLIX_THEME_COLOR(textFieldBlack, c().textFieldBlack())
ORLIX_THEME_COLOR(textBlack, c().textBlack())
ORLIX_THEME_COLOR(greyTextColor, c().greyTextColor())
ORLIX_THEME_COLOR(greyLightColor, c().greyLight())
ORLIX_THEME_COLOR(buttonBackgroundDisable, c().greyExtraLight())
ORLIX_THEME_COLOR(dividerColor, c().divider())
ORLIX_THEME_COLOR(trackScrollbar, c().purple())
ORLIX_THEME_COLOR(secondaryIconColor, c().secondaryIconColor())
ORLIX_THEME_COLOR(connectionHistoryPeriodRangeColor, c().connectionHistoryPeriodRangeColor())
ORLIX_THEME_COLOR(blueText, c().activeBlue())
ORLIX_THEME_COLOR(activeSwitchColor, c().activeBlue())
ORLIX_THEME_COLOR(inactiveSwitchColor, c().inactiveSwitchColor())
ORLIX_THEME_COLOR(inactiveText, withOpacity(c().inactiveText(), 0.63))
ORLIX_THEME_COLOR(redAccentColor, c().redAccent())
ORLIX_THEME_COLOR(redDarkColor, c().redDark())
ORLIX_THEME_COLOR(textColorDeactivedState, c().redDark())
ORLIX_THEME_COLOR(textColorPendingState, c().yellow())
ORLIX_THEME_COLOR(textColorActiveState, c().greenDark())
ORLIX_THEME_COLOR(greenLightColor, c().greenLight())
ORLIX_THEME_COLOR(navigationBarSelectedItemColor, c().navigationBarSelectedItem())
ORLIX_THEME_COLOR(trafficProgressColor, c().trafficProgress())
ORLIX_THEME_COLOR(trafficProgressBackgroundColor, c().trafficProgressBackground())
ORLIX_THEME_COLOR(connectionHistoryProblemColor, c().connectionHistoryProblem())
ORLIX_THEME_COLOR(connectionHistorySuccessColor, c().connectionHistorySuccess())
ORLIX_THEME_COLOR(connectionHistoryPeriodTextColor, c().connectionHistoryPeriodText())
ORLIX_THEME_COLOR(connectionHistoryPeriodSelectedColor, c().connectionHistoryPeriodSelected())
ORLIX_THEME_COLOR(greetingCircleAccent, withOpacity(c().white(), 0.1))
ORLIX_THEME_COLOR(greetingCircleBackground, withOpacity(c().white(), 0.05))

#undef ORLIX_THEME_COLOR

ColorSwatch UIThemes::colorWhite() const
{
    return swatch(c(), c().white(), true);
}

ColorSwatch UIThemes::colorBlack() const
{
    return swatch(c(), c().black(), false);
}

AppLinearGradient UIThemes::mainBackgroundLinearGradient() const
{
    return gradient(c().bgGradientStart(), c().bgGradientEnd(), topRight, bottomLeft);
}

AppLinearGradient UIThemes::connectButtonLinearGradient() const
{
    // With the end stop at 0.75 the end colour is reached three quarters of the way to the top
    // right corner and fills the rest, since QLinearGradient pads beyond its last stop.
    return gradient(c().deactiveLinearGradientStart(), c().deactiveLinearGradientEnd(), bottomLeft, topRight, 0.0,
                    0.75);
}

AppLinearGradient UIThemes::connectButtonCircleGradient() const
{
    return gradient(c().circleGradientStart(), c().circleGradientEnd(), topLeft, bottomRight);
}

AppLinearGradient UIThemes::circleGradient() const
{
    // The same two colours as connectButtonCircleGradient, but running up from the bottom left
    // instead of down from the top left.
    return gradient(c().circleGradientStart(), c().circleGradientEnd(), bottomLeft, topRight);
}

AppLinearGradient UIThemes::buttonGradientPrimary() const
{
    return gradient(c().greenGradientStart(), c().greenGradientEnd(), topCenter, bottomCenter);
}

AppLinearGradient UIThemes::buttonGradientSecondary() const
{
    return gradient(c().orangeGradientStart(), c().orangeGradientEnd(), topCenter, bottomCenter);
}

AppLinearGradient UIThemes::buttonGradientBlue() const
{
    return gradient(c().blueGradientStart(), c().blueGradientEnd(), topCenter, bottomCenter);
}

AppTextStyle UIThemes::textStyle(TypographyToken token)
{
    AppTextStyle style;
    style.family = QString::fromLatin1(montserratFamily);
    style.weight = weightOfToken(token);
    // Fields not set here keep the defaults of AppTextStyle; a style that needs a fixed line
    // height adds it afterwards, as navigationBarItemText does.
    style.fontSize = TypographyConfig::resolve(token).fontSize;
    return style;
}

AppTextStyle UIThemes::navigationBarItemText()
{
    // Borrows size and weight from the token and swaps only the family, so a change to
    // headline11Regular also changes the navigation bar.
    AppTextStyle style = textStyle(TypographyToken::headline11Regular);
    style.family = QString::fromLatin1(sourceSansProFamily);
    return withLineHeight(style, 15);
}

const std::vector<TypographyToken> &UIThemes::tokensWithGetter()
{
    using enum TypographyToken;
    // Kept by hand: a token that gains or loses a getter has to be changed here too. Built on the
    // first call, and the reference stays valid from then on.
    static const std::vector<TypographyToken> tokens{
        title24Bold,       title20Bold,      title18SemiBold,  title16Bold,    title16SemiBold,    headline19Medium,
        headline16Medium,  headline14Medium, headline12Medium, headline11Bold, headline11SemiBold, headline11Medium,
        headline11Regular, headline8Medium,  body16Regular,    body14Bold,     body14SemiBold,     body14Medium,
        body14Regular,     body13Bold,       body13SemiBold,   body12Bold,     body12Medium,       caption12Bold,
        caption12Semibold, caption12Medium,  caption10Regular,
    };
    return tokens;
}

AppTheme UIThemes::lightTheme()
{
    // darkTheme() starts from this function, so it needs both colour sets assigned, not only the
    // dark one.
    const ColorsModeInterface &colors = AppPlatformConfig::lightModeColors();
    AppTheme theme;
    theme.brightness = Brightness::dark;
    // Alpha 0 is fully transparent, so what lies behind the scaffold stays visible.
    theme.scaffoldBackground = 0x00000000;
    theme.dividerColor = 0x00000000;
    // Filled by position: brightness, primary, onPrimary, secondary, onSecondary, error, onError,
    // surface, background, onSurface, onBackground. All but the first are QRgb, so two swapped
    // values would still compile.
    theme.colorScheme = AppColorScheme{
        Brightness::dark, colors.white(), 0xFF000000, 0xFF03DAC6, 0xFFFFFFFF, 0xFFCF6679,
        0xFF000000,       0xFF121212,     0xFF121212, 0xFFFFFFFF, 0xFFFFFFFF,
    };
    theme.cursorColor = colors.greyTextFieldHintColor();
    theme.selectionHandleColor = colors.greyTextFieldHintColor();
    theme.selectionColor = withOpacity(colors.greyTextFieldHintColor(), 0.3);
    theme.appBarBackground = 0x00000000;
    theme.appBarElevation = 0;
    // Black with alpha 26, as 0.1 of 255 is 25.5 and rounds up.
    theme.appBarShadow = withOpacity(0xFF000000, 0.1);
    theme.appBarCentersTitle = true;
    return theme;
}

AppTheme UIThemes::darkTheme()
{
    // The two themes hold the same content; the dark one reads the dark set.
    AppTheme theme = lightTheme();
    theme.colorScheme.primary = AppPlatformConfig::darkModeColors().white();
    theme.cursorColor = AppPlatformConfig::darkModeColors().greyTextFieldHintColor();
    return theme;
}

} // namespace orlix
