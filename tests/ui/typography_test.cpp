/*
 * Holds the typography tokens to their own names: the digits in a name must be the font size on
 * desktop and phone, and the last word must give the weight. It then follows the tokens into the
 * text styles UIThemes builds and checks how a line height in pixels becomes a factor of the font
 * size. Tests that go through UIThemes call AppPlatformConfig::init() first.
 */
#include "app/common_ui/app_themes.h"
#include "app/common_ui/typography.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace orlix {
namespace {

// Joins all digits of the name and reads them as one number: "title24Bold" gives "24", then 24. A
// name with two groups of digits would run them together, and one with none makes std::stod throw,
// which fails the test.
double numberInName(std::string_view name)
{
    std::string digits;
    for (char c : name) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    return std::stod(digits);
}

TEST(Typography, EveryTokenHasTheSizeInItsNameOnBothFormFactors)
{
    ASSERT_EQ(typographyTokens().size(), 42u);
    for (const TypographyTokenName &entry : typographyTokens()) {
        SCOPED_TRACE(std::string(entry.name));
        const double expected = numberInName(entry.name);
        EXPECT_DOUBLE_EQ(TypographyConfig::metrics(AppFormFactor::desktop, entry.token).fontSize, expected);
        EXPECT_DOUBLE_EQ(TypographyConfig::metrics(AppFormFactor::phone, entry.token).fontSize, expected);
    }
}

TEST(Typography, TheLastWordOfATokenNamesItsWeight)
{
    const struct {
        TypographyToken token;
        int weight;
    } cases[] = {
        {TypographyToken::body16Regular, 400},   {TypographyToken::headline12Medium, 500},
        {TypographyToken::title18SemiBold, 600}, {TypographyToken::caption12Semibold, 600},
        {TypographyToken::title24Bold, 700},     {TypographyToken::title22ExtraBold, 800},
    };
    for (const auto &c : cases)
        EXPECT_EQ(weightOfToken(c.token), c.weight);
}

TEST(Typography, TwentySevenTokensHaveAGetterAndTheStyleIsMontserrat)
{
    AppPlatformConfig::init();
    const auto &tokens = UIThemes::tokensWithGetter();
    EXPECT_EQ(tokens.size(), 27u);
    // The set drops duplicates, so an equal size proves that no token is listed twice.
    EXPECT_EQ(std::set<TypographyToken>(tokens.begin(), tokens.end()).size(), 27u);
    for (TypographyToken token : tokens) {
        const AppTextStyle style = UIThemes::textStyle(token);
        EXPECT_EQ(style.family, QStringLiteral("Montserrat"));
        EXPECT_FALSE(style.height.has_value());
    }
}

TEST(Typography, WithLineHeightSetsPixelsOverSizeAndLeavesSizelessStylesAlone)
{
    AppTextStyle sized{QStringLiteral("Montserrat"), 400, 11.0, std::nullopt};
    const AppTextStyle tall = withLineHeight(sized, 15);
    ASSERT_TRUE(tall.height.has_value());
    // The height is a factor, not pixels: 15 / 11 = 1.3636, and times the size 11 it is 15 again.
    EXPECT_DOUBLE_EQ(*tall.height, 15.0 / 11.0);
    EXPECT_DOUBLE_EQ(tall.lineHeightPixels(), 15);

    // With no size there is nothing to divide by, so the style must come back unchanged.
    const AppTextStyle sizeless{QStringLiteral("Montserrat"), 400, std::nullopt, std::nullopt};
    EXPECT_EQ(withLineHeight(sizeless, 15), sizeless);
}

TEST(Typography, TheNavigationBarTextIsSourceSansProElevenOnFifteen)
{
    AppPlatformConfig::init();
    const AppTextStyle style = UIThemes::navigationBarItemText();
    EXPECT_EQ(style.family, QStringLiteral("Source Sans Pro"));
    EXPECT_EQ(style.weight, 400);
    EXPECT_DOUBLE_EQ(*style.fontSize, 11);
    EXPECT_DOUBLE_EQ(*style.height, 15.0 / 11.0);
}

} // namespace
} // namespace orlix
