/*
 * Answers requests for fonts and colours out of UIThemes. A font goes from a token through a text
 * style to a QFont, and a swatch colour arrives as a packed ARGB value that becomes a QColor. No
 * method here changes theme_ once the constructor has set it.
 */
#include "app/common_ui/theme_object.h"

#include "app/common_ui/kit_setup.h"

namespace orlix {

ThemeObject::ThemeObject(QObject *parent) : QObject(parent), theme_(Brightness::dark) {}

QFont ThemeObject::font(TypographyToken token)
{
    return UIThemes::textStyle(token).toFont();
}

QFont ThemeObject::navigationBarItemText() const
{
    return UIThemes::navigationBarItemText().toFont();
}

double ThemeObject::navigationBarItemLineHeight() const
{
    return UIThemes::navigationBarItemText().lineHeightPixels();
}

QColor ThemeObject::white() const
{
    return QColor::fromRgba(theme_.colorWhite().primary);
}

QColor ThemeObject::black() const
{
    return QColor::fromRgba(theme_.colorBlack().primary);
}

QColor ThemeObject::cursorColor() const
{
    return QColor::fromRgba(UIThemes::darkTheme().cursorColor);
}

QColor ThemeObject::modalBarrierColor() const
{
    // Black at 54 %, the usual barrier under a dialog.
    return QColor::fromRgba(qRgba(0, 0, 0, 138));
}

QColor ThemeObject::colorWhite(int shade) const
{
    return QColor::fromRgba(theme_.colorWhite().shade(shade));
}

QColor ThemeObject::colorBlack(int shade) const
{
    return QColor::fromRgba(theme_.colorBlack().shade(shade));
}

QColor ThemeObject::withOpacity(const QColor &color, double opacity) const
{
    // The namespace has to be spelled out: inside the class the plain name finds this member, not
    // the free function.
    return QColor::fromRgba(orlix::withOpacity(color.rgba(), opacity));
}

QFont ThemeObject::withMaskFallback(const QFont &font) const
{
    QFont result = font;
    QStringList families = font.families();
    // The list set below replaces the font's own choice, so its family must come first in it, or
    // the mask family would draw all the text.
    if (families.isEmpty())
        families << font.family();
    families << QString::fromLatin1(kit::maskGlyphFontFamily);
    result.setFamilies(families);
    return result;
}

} // namespace orlix
