#pragma once

#include "app/common_ui/app_platform_config.h"

#include <QFont>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace orlix {

// The text sizes of the interface; the number in each name is its size.
enum class TypographyToken {
    title40Bold,
    title32Bold,
    title30Bold,
    title24Bold,
    title16Bold,
    title18Bold,
    title28Bold,
    title28SemiBold,
    title20SemiBold,
    title22Bold,
    title22ExtraBold,
    title20Bold,
    title18SemiBold,
    title16SemiBold,
    headline20Medium,
    headline19Medium,
    headline18Medium,
    headline18Bold,
    headline16Medium,
    headline12Medium,
    headline11Bold,
    headline11SemiBold,
    headline11Regular,
    headline11Medium,
    headline8Medium,
    headline14Medium,
    body16Regular,
    body16Medium,
    body18Regular,
    body14Regular,
    body14Medium,
    body12Bold,
    body12Medium,
    body13Bold,
    body13SemiBold,
    body14Bold,
    body14SemiBold,
    caption10Regular,
    caption12Regular,
    caption12Medium,
    caption12Bold,
    caption12Semibold,
};

inline constexpr int typographyTokenCount = 42;

// Every token in declaration order, with its name as written in code.
struct TypographyTokenName {
    TypographyToken token;
    std::string_view name;
};
const std::array<TypographyTokenName, typographyTokenCount> &typographyTokens();

struct AppFontMetrics {
    double fontSize = 0;
};

// Form factor → token → metrics. Both form factors share one table today.
class TypographyConfig {
public:
    static AppFontMetrics metrics(AppFormFactor formFactor, TypographyToken token);
    // The metrics of the token on the form factor in force.
    static AppFontMetrics resolve(TypographyToken token);
};

// A text style as views use it: family, weight and size, and the height
// factor that withLineHeight sets. Colour and spacing come from the use site.
struct AppTextStyle {
    QString family;
    int weight = 400;
    std::optional<double> fontSize;
    std::optional<double> height; // line height as a multiple of fontSize

    // The line height in pixels, or 0 when no height factor is set.
    double lineHeightPixels() const;
    QFont toFont() const;
    bool operator==(const AppTextStyle &) const = default;
};

// A copy whose height factor is pixels / fontSize; a style without a size is
// returned unchanged.
AppTextStyle withLineHeight(const AppTextStyle &style, double pixels);

inline constexpr int fontWeightRegular = 400;
inline constexpr int fontWeightMedium = 500;
inline constexpr int fontWeightSemiBold = 600;
inline constexpr int fontWeightBold = 700;
inline constexpr int fontWeightExtraBold = 800;

// The weight a token's last word names ("Semibold" counts as SemiBold).
int weightOfToken(TypographyToken token);

} // namespace orlix
