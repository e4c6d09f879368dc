#pragma once

#include "app/common_ui/colors_mode.h"
#include "app/common_ui/typography.h"

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <QVariantMap>

#include <map>
#include <optional>

namespace orlix {

enum class Brightness { dark, light };

// A two-colour linear gradient between two points of the unit square
// ((0, 0) top left, (1, 1) bottom right), as the box it fills stretches it.
struct AppLinearGradient {
    QRgb startColor = 0;
    QRgb endColor = 0;
    QPointF begin;
    QPointF end;
    double startStop = 0;
    double endStop = 1;

    // {colors: [start, end], stops: [a, b], begin: point, end: point}, the
    // shape QML hands to GradientBox and the image provider.
    QVariantMap toVariant() const;
    // Answers nothing for anything that is not such a map with two valid colours.
    static std::optional<AppLinearGradient> fromVariant(const QVariant &value);
    QLinearGradient toQGradient(const QRectF &box) const;
    bool operator==(const AppLinearGradient &) const = default;
};

// A primary colour and its shades 50, 100, 200 … 900.
struct ColorSwatch {
    QRgb primary = 0;
    std::map<int, QRgb> shades;
    // An unknown shade answers the primary colour.
    QRgb shade(int key) const;
};

struct AppColorScheme {
    Brightness brightness = Brightness::dark;
    QRgb primary = 0;
    QRgb onPrimary = 0;
    QRgb secondary = 0;
    QRgb onSecondary = 0;
    QRgb error = 0;
    QRgb onError = 0;
    QRgb surface = 0;
    QRgb background = 0;
    QRgb onSurface = 0;
    QRgb onBackground = 0;
};

// The application theme the root view hands to the views.
struct AppTheme {
    Brightness brightness = Brightness::dark;
    QRgb scaffoldBackground = 0;
    QRgb dividerColor = 0;
    AppColorScheme colorScheme;
    QRgb cursorColor = 0;
    QRgb selectionHandleColor = 0;
    QRgb selectionColor = 0;
    QRgb appBarBackground = 0;
    double appBarElevation = 0;
    QRgb appBarShadow = 0;
    bool appBarCentersTitle = true;
};

// Colours, gradients and text styles of the views, read from the colour set
// AppPlatformConfig chose, dark or light by the theme's brightness.
class UIThemes {
public:
    explicit UIThemes(Brightness brightness = Brightness::dark);
    // The accessor for a view built under the given theme.
    static UIThemes of(const AppTheme &theme);

    Brightness brightness() const { return brightness_; }

    QColor darkBlue() const;
    QColor extraDarkBlue() const;
    QColor blueGrey() const;
    QColor buttonPrimaryBackgroundIcon() const;
    QColor pendingBackgroundColor() const;
    QColor pendingLinearGradientStart() const;
    QColor pendingLinearGradientEnd() const;
    QColor circleGradientStart() const;
    QColor circleGradientEnd() const;
    QColor optionButtonIconGradientStart() const;
    QColor optionButtonIconGradientEnd() const;
    QColor textFieldHintGrey() const;
    QColor hintTextColor() const;
    QColor textFieldBlack() const;
    QColor textBlack() const;
    QColor greyTextColor() const;
    QColor greyLightColor() const;
    QColor buttonBackgroundDisable() const;
    QColor dividerColor() const;
    QColor trackScrollbar() const;
    QColor secondaryIconColor() const;
    QColor connectionHistoryPeriodRangeColor() const;
    QColor blueText() const;
    QColor activeSwitchColor() const;
    QColor inactiveSwitchColor() const;
    QColor inactiveText() const;
    QColor redAccentColor() const;
    QColor redDarkColor() const;
    QColor textColorDeactivedState() const;
    QColor textColorPendingState() const;
    QColor textColorActiveState() const;
    QColor greenLightColor() const;
    QColor navigationBarSelectedItemColor() const;
    QColor trafficProgressColor() const;
    QColor trafficProgressBackgroundColor() const;
    QColor connectionHistoryProblemColor() const;
    QColor connectionHistorySuccessColor() const;
    QColor connectionHistoryPeriodTextColor() const;
    QColor connectionHistoryPeriodSelectedColor() const;

    ColorSwatch colorWhite() const;
    ColorSwatch colorBlack() const;
    QColor greetingCircleAccent() const;
    QColor greetingCircleBackground() const;

    AppLinearGradient mainBackgroundLinearGradient() const;
    AppLinearGradient connectButtonLinearGradient() const;
    AppLinearGradient connectButtonCircleGradient() const;
    AppLinearGradient circleGradient() const;
    AppLinearGradient buttonGradientPrimary() const;
    AppLinearGradient buttonGradientSecondary() const;
    AppLinearGradient buttonGradientBlue() const;

    // Montserrat at the token's size and the weight its name ends in.
    static AppTextStyle textStyle(TypographyToken token);
    // Source Sans Pro 11 px with a 15 px line.
    static AppTextStyle navigationBarItemText();
    // The tokens that have a text-style getter of their own.
    static const std::vector<TypographyToken> &tokensWithGetter();

    static AppTheme lightTheme();
    static AppTheme darkTheme();

private:
    const ColorsModeInterface &c() const;

    Brightness brightness_;
};

inline constexpr const char *montserratFamily = "Montserrat";
inline constexpr const char *sourceSansProFamily = "Source Sans Pro";

// A colour at an opacity of 0..1, the alpha rounded to the nearest byte.
QRgb withOpacity(QRgb rgb, double opacity);

} // namespace orlix
