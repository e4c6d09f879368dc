/*
 * Puts a UIThemes value within reach of QML as a singleton with read-only properties. Three macros
 * each write a property and its getter from a single name, so that name must match a member of
 * UIThemes or, for text styles, a TypographyToken. Colours and gradients are read from theme_,
 * while text styles go through the static font function. Each macro leaves the access at private,
 * which is why the hand-written getters need a public label of their own. All properties are
 * CONSTANT, so QML bindings get no signal to read them again.
 */
#pragma once

#include "app/common_ui/app_themes.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqml.h>

namespace orlix {

// UIThemes for QML: the colours, gradients and text styles of the theme in
// force (its colour scheme is dark, so the dark set of the form factor).
//     color: UIThemes.darkBlue;  font: UIThemes.body14Bold
//     GradientBox { gradient: UIThemes.buttonGradientPrimary }
class ThemeObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UIThemes)
    QML_SINGLETON

#define ORLIX_COLOR_PROPERTY(name)                                                                                     \
    Q_PROPERTY(QColor name READ name CONSTANT FINAL)                                                                   \
public:                                                                                                                \
    QColor name() const                                                                                                \
    {                                                                                                                  \
        return theme_.name();                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

    ORLIX_COLOR_PROPERTY(darkBlue)
    ORLIX_COLOR_PROPERTY(extraDarkBlue)
    ORLIX_COLOR_PROPERTY(blueGrey)
    ORLIX_COLOR_PROPERTY(buttonPrimaryBackgroundIcon)
    ORLIX_COLOR_PROPERTY(pendingBackgroundColor)
    ORLIX_COLOR_PROPERTY(pendingLinearGradientStart)
    ORLIX_COLOR_PROPERTY(pendingLinearGradientEnd)
    ORLIX_COLOR_PROPERTY(circleGradientStart)
    ORLIX_COLOR_PROPERTY(circleGradientEnd)
    ORLIX_COLOR_PROPERTY(optionButtonIconGradientStart)
    ORLIX_COLOR_PROPERTY(optionButtonIconGradientEnd)
    ORLIX_COLOR_PROPERTY(textFieldHintGrey)
    ORLIX_COLOR_PROPERTY(hintTextColor)
    ORLIX_COLOR_PROPERTY(textFieldBlack)
    ORLIX_COLOR_PROPERTY(textBlack)
    ORLIX_COLOR_PROPERTY(greyTextColor)
    ORLIX_COLOR_PROPERTY(greyLightColor)
    ORLIX_COLOR_PROPERTY(buttonBackgroundDisable)
    ORLIX_COLOR_PROPERTY(dividerColor)
    ORLIX_COLOR_PROPERTY(trackScrollbar)
    ORLIX_COLOR_PROPERTY(secondaryIconColor)
    ORLIX_COLOR_PROPERTY(connectionHistoryPeriodRangeColor)
    ORLIX_COLOR_PROPERTY(blueText)
    ORLIX_COLOR_PROPERTY(activeSwitchColor)
    ORLIX_COLOR_PROPERTY(inactiveSwitchColor)
    ORLIX_COLOR_PROPERTY(inactiveText)
    ORLIX_COLOR_PROPERTY(redAccentColor)
    ORLIX_COLOR_PROPERTY(redDarkColor)
    ORLIX_COLOR_PROPERTY(textColorDeactivedState)
    ORLIX_COLOR_PROPERTY(textColorPendingState)
    ORLIX_COLOR_PROPERTY(textColorActiveState)
    ORLIX_COLOR_PROPERTY(greenLightColor)
    ORLIX_COLOR_PROPERTY(navigationBarSelectedItemColor)
    ORLIX_COLOR_PROPERTY(trafficProgressColor)
    ORLIX_COLOR_PROPERTY(trafficProgressBackgroundColor)
    ORLIX_COLOR_PROPERTY(connectionHistoryProblemColor)
    ORLIX_COLOR_PROPERTY(connectionHistorySuccessColor)
    ORLIX_COLOR_PROPERTY(connectionHistoryPeriodTextColor)
    ORLIX_COLOR_PROPERTY(connectionHistoryPeriodSelectedColor)
    ORLIX_COLOR_PROPERTY(greetingCircleAccent)
    ORLIX_COLOR_PROPERTY(greetingCircleBackground)
#undef ORLIX_COLOR_PROPERTY

#define ORLIX_GRADIENT_PROPERTY(name)                                                                                  \
    Q_PROPERTY(QVariantMap name READ name CONSTANT FINAL)                                                              \
public:                                                                                                                \
    QVariantMap name() const                                                                                           \
    {                                                                                                                  \
        return theme_.name().toVariant();                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:

    ORLIX_GRADIENT_PROPERTY(mainBackgroundLinearGradient)
    ORLIX_GRADIENT_PROPERTY(connectButtonLinearGradient)
    ORLIX_GRADIENT_PROPERTY(connectButtonCircleGradient)
    ORLIX_GRADIENT_PROPERTY(circleGradient)
    ORLIX_GRADIENT_PROPERTY(buttonGradientPrimary)
    ORLIX_GRADIENT_PROPERTY(buttonGradientSecondary)
    ORLIX_GRADIENT_PROPERTY(buttonGradientBlue)
#undef ORLIX_GRADIENT_PROPERTY

#define ORLIX_TEXT_STYLE_PROPERTY(name)                                                                                \
    Q_PROPERTY(QFont name READ name CONSTANT FINAL)                                                                    \
public:                                                                                                                \
    QFont name() const                                                                                                 \
    {                                                                                                                  \
        return font(TypographyToken::name);                                                                            \
    }                                                                                                                  \
                                                                                                                       \
private:

    ORLIX_TEXT_STYLE_PROPERTY(title24Bold)
    ORLIX_TEXT_STYLE_PROPERTY(title20Bold)
    ORLIX_TEXT_STYLE_PROPERTY(title18SemiBold)
    ORLIX_TEXT_STYLE_PROPERTY(title16Bold)
    ORLIX_TEXT_STYLE_PROPERTY(title16SemiBold)
    ORLIX_TEXT_STYLE_PROPERTY(headline19Medium)
    ORLIX_TEXT_STYLE_PROPERTY(headline16Medium)
    ORLIX_TEXT_STYLE_PROPERTY(headline14Medium)
    ORLIX_TEXT_STYLE_PROPERTY(headline12Medium)
    ORLIX_TEXT_STYLE_PROPERTY(headline11Bold)
    ORLIX_TEXT_STYLE_PROPERTY(headline11SemiBold)
    ORLIX_TEXT_STYLE_PROPERTY(headline11Medium)
    ORLIX_TEXT_STYLE_PROPERTY(headline11Regular)
    ORLIX_TEXT_STYLE_PROPERTY(headline8Medium)
    ORLIX_TEXT_STYLE_PROPERTY(body16Regular)
    ORLIX_TEXT_STYLE_PROPERTY(body14Bold)
    ORLIX_TEXT_STYLE_PROPERTY(body14SemiBold)
    ORLIX_TEXT_STYLE_PROPERTY(body14Medium)
    ORLIX_TEXT_STYLE_PROPERTY(body14Regular)
    ORLIX_TEXT_STYLE_PROPERTY(body13Bold)
    ORLIX_TEXT_STYLE_PROPERTY(body13SemiBold)
    ORLIX_TEXT_STYLE_PROPERTY(body12Bold)
    ORLIX_TEXT_STYLE_PROPERTY(body12Medium)
    ORLIX_TEXT_STYLE_PROPERTY(caption12Bold)
    ORLIX_TEXT_STYLE_PROPERTY(caption12Semibold)
    ORLIX_TEXT_STYLE_PROPERTY(caption12Medium)
    ORLIX_TEXT_STYLE_PROPERTY(caption10Regular)
#undef ORLIX_TEXT_STYLE_PROPERTY

    Q_PROPERTY(QFont navigationBarItemText READ navigationBarItemText CONSTANT FINAL)
    Q_PROPERTY(double navigationBarItemLineHeight READ navigationBarItemLineHeight CONSTANT FINAL)
    Q_PROPERTY(QColor white READ white CONSTANT FINAL)
    Q_PROPERTY(QColor black READ black CONSTANT FINAL)
    // The text cursor of input fields.
    Q_PROPERTY(QColor cursorColor READ cursorColor CONSTANT FINAL)
    // What lies over the window behind a modal dialog.
    Q_PROPERTY(QColor modalBarrierColor READ modalBarrierColor CONSTANT FINAL)

public:
    // The default argument makes this a default constructor, which the QML engine needs to create
    // the singleton, as the class has no static create function. It starts theme_ with dark
    // brightness.
    explicit ThemeObject(QObject *parent = nullptr);

    // Written by hand because this style has no TypographyToken, which the text style macro would
    // need; it comes from a UIThemes function of its own. A QFont has no place for the style's
    // line height, so the next getter supplies that separately.
    QFont navigationBarItemText() const;
    // In pixels, worked out as the style's font size times its height factor: 12 with a factor of
    // 1.5 gives 18. The result is 0 when the style lacks either of them, so 0 means that no line
    // height is set.
    double navigationBarItemLineHeight() const;
    // The primary colour of the white swatch. The colour macro does not fit here, since it calls a
    // theme member with the property's own name, and the theme offers this colour as a swatch
    // under colorWhite. Use colorWhite to get another shade.
    QColor white() const;
    // The same for the black swatch. The packed value is converted with fromRgba, which keeps its
    // alpha; building a QColor straight from the number would make the colour opaque.
    QColor black() const;
    // Taken from the static dark theme and not from theme_, so starting theme_ with another
    // brightness in the constructor would leave this colour as it is.
    QColor cursorColor() const;
    // A fixed colour that takes nothing from the theme: black with an alpha of 138 out of 255,
    // about 0.54. The transparency is already in the colour, so an opacity on the item that shows
    // it multiplies with it: 0.5 would leave about 0.27.
    QColor modalBarrierColor() const;

    // The swatch shades 50 … 900 (900 is the plain colour).
    Q_INVOKABLE QColor colorWhite(int shade = 900) const;
    // The shade goes to the swatch as given, with no check here. As this is a method and not a
    // property, QML has to call it with brackets even for the default shade, whereas the property
    // black is read without them.
    Q_INVOKABLE QColor colorBlack(int shade = 900) const;
    // The colour at an opacity of 0..1.
    Q_INVOKABLE QColor withOpacity(const QColor &color, double opacity) const;
    // The font with the family that has the password mask glyph as fallback.
    Q_INVOKABLE QFont withMaskFallback(const QFont &font) const;

    // The font of a token (with or without a getter), for C++ callers too.
    static QFont font(TypographyToken token);

private:
    // Set by the constructor and only read afterwards, which is what the CONSTANT properties rely
    // on: if it were replaced later, QML would go on showing the old colours, as no notify signal
    // exists. The static font function cannot reach it and needs only static functions of
    // UIThemes.
    UIThemes theme_;
};

} // namespace orlix
