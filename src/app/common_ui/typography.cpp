/*
 * Turns a text size token into the numbers and the QFont that a view draws with. The token's
 * integer value indexes both tables here, so their rows must follow the order of the enum and grow
 * together with it and with typographyTokenCount. The size comes from one table, the weight from
 * the ending of the name in the other, and AppTextStyle carries such values with a family until
 * toFont is called.
 */
#include "app/common_ui/typography.h"

#include <cmath>

namespace orlix {

namespace {

using enum TypographyToken;

// A row out of place would give its token another one's name, and through weightOfToken perhaps
// another weight.
constexpr std::array<TypographyTokenName, typographyTokenCount> tokenNames{{
    {title40Bold, "title40Bold"},
    {title32Bold, "title32Bold"},
    {title30Bold, "title30Bold"},
    {title24Bold, "title24Bold"},
    {title16Bold, "title16Bold"},
    {title18Bold, "title18Bold"},
    {title28Bold, "title28Bold"},
    {title28SemiBold, "title28SemiBold"},
    {title20SemiBold, "title20SemiBold"},
    {title22Bold, "title22Bold"},
    {title22ExtraBold, "title22ExtraBold"},
    {title20Bold, "title20Bold"},
    {title18SemiBold, "title18SemiBold"},
    {title16SemiBold, "title16SemiBold"},
    {headline20Medium, "headline20Medium"},
    {headline19Medium, "headline19Medium"},
    {headline18Medium, "headline18Medium"},
    {headline18Bold, "headline18Bold"},
    {headline16Medium, "headline16Medium"},
    {headline12Medium, "headline12Medium"},
    {headline11Bold, "headline11Bold"},
    {headline11SemiBold, "headline11SemiBold"},
    {headline11Regular, "headline11Regular"},
    {headline11Medium, "headline11Medium"},
    {headline8Medium, "headline8Medium"},
    {headline14Medium, "headline14Medium"},
    {body16Regular, "body16Regular"},
    {body16Medium, "body16Medium"},
    {body18Regular, "body18Regular"},
    {body14Regular, "body14Regular"},
    {body14Medium, "body14Medium"},
    {body12Bold, "body12Bold"},
    {body12Medium, "body12Medium"},
    {body13Bold, "body13Bold"},
    {body13SemiBold, "body13SemiBold"},
    {body14Bold, "body14Bold"},
    {body14SemiBold, "body14SemiBold"},
    {caption10Regular, "caption10Regular"},
    {caption12Regular, "caption12Regular"},
    {caption12Medium, "caption12Medium"},
    {caption12Bold, "caption12Bold"},
    {caption12Semibold, "caption12Semibold"},
}};

// The shared desktop and phone table: the size is the number in the name.
constexpr std::array<double, typographyTokenCount> fontSizes{
    40, 32, 30, 24, 16, 18, 28, 28, 20, 22, 22, 20, 18, 16, 20, 19, 18, 18, 16, 12, 11,
    11, 11, 11, 8,  14, 16, 16, 18, 14, 14, 12, 12, 13, 13, 14, 14, 10, 12, 12, 12, 12,
};

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The sizes are unsigned, so without the first test a text shorter than the suffix would wrap
    // the difference round and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

const std::array<TypographyTokenName, typographyTokenCount> &typographyTokens()
{
    return tokenNames;
}

AppFontMetrics TypographyConfig::metrics(AppFormFactor, TypographyToken token)
{
    // The form factor is left unnamed because it has no effect on the result. The index is not
    // checked, so the token must be a declared one.
    return {fontSizes[static_cast<std::size_t>(token)]};
}

AppFontMetrics TypographyConfig::resolve(TypographyToken token)
{
    const AppFormFactor formFactor = AppPlatformConfig::isDesktop() ? AppFormFactor::desktop : AppFormFactor::phone;
    return metrics(formFactor, token);
}

double AppTextStyle::lineHeightPixels() const
{
    // This tests for a missing value, not for zero. A size of 16 with a factor of 1.5 gives 24.
    if (!fontSize || !height)
        return 0;
    return *fontSize * *height;
}

QFont AppTextStyle::toFont() const
{
    QFont font(family);
    font.setWeight(static_cast<QFont::Weight>(weight));
    // Pixel sizes are whole numbers, so 13.5 becomes 14. A style without a size leaves the font at
    // its default size.
    if (fontSize)
        font.setPixelSize(static_cast<int>(std::lround(*fontSize)));
    return font;
}

AppTextStyle withLineHeight(const AppTextStyle &style, double pixels)
{
    // Keeps the division below from meeting zero. For a size of 16, 24 pixels give a factor of
    // 1.5.
    if (!style.fontSize || *style.fontSize <= 0)
        return style;
    AppTextStyle copy = style;
    copy.height = pixels / *style.fontSize;
    return copy;
}

int weightOfToken(TypographyToken token)
{
    const std::string_view name = tokenNames[static_cast<std::size_t>(token)].name;
    // The longer endings must be tested first: "title22ExtraBold" also ends with "Bold" and would
    // get 700 instead of 800.
    if (endsWith(name, "ExtraBold"))
        return fontWeightExtraBold;
    if (endsWith(name, "SemiBold") || endsWith(name, "Semibold"))
        return fontWeightSemiBold;
    if (endsWith(name, "Bold"))
        return fontWeightBold;
    if (endsWith(name, "Medium"))
        return fontWeightMedium;
    return fontWeightRegular;
}

} // namespace orlix
