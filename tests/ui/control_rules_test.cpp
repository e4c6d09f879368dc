/*
 * Checks the rules behind the common controls as plain functions: values go in, an answer comes
 * back, and no window or scene is built. Rules with many combinations are kept as tables of inputs
 * and expected results, run through by a loop; the others are single calls. The tests share no
 * fixture, so each can run alone, and the one that needs a theme first calls
 * AppPlatformConfig::init itself.
 */
#include "app/common_ui/circle_flags.h"
#include "app/common_ui/control_rules.h"

#include <gtest/gtest.h>

namespace orlix::kit {
namespace {

// Each listed type is tried with and without an action. Loading and Disable stay off even when
// they have one.
TEST(AppButtonRules, OnlyAnActionAndATappableTypeEnableTheButton)
{
    const struct {
        ButtonType type;
        bool hasAction;
        bool enabled;
    } cases[] = {
        {ButtonType::Primary, true, true},       {ButtonType::Secondary, true, true},
        {ButtonType::Transparent, true, true},   {ButtonType::Blue, true, true},
        {ButtonType::Loading, true, false},      {ButtonType::Disable, true, false},
        {ButtonType::Primary, false, false},     {ButtonType::Secondary, false, false},
        {ButtonType::Transparent, false, false}, {ButtonType::Blue, false, false},
        {ButtonType::Loading, false, false},     {ButtonType::Disable, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(appButtonEnabled(c.type, c.hasAction), c.enabled) << toString(c.type).toStdString() << c.hasAction;
}

// With no gradient handed in, three types take theirs from the theme and three fall back to a flat
// colour. A gradient handed in is used for every row, Loading and Disable included.
TEST(AppButtonRules, TheTypeChoosesTheBackgroundAndAGivenGradientWins)
{
    AppPlatformConfig::init();
    const UIThemes theme(Brightness::dark);
    const AppLinearGradient given{0xFF112233, 0xFF445566, {0, 0}, {1, 1}};
    const struct {
        ButtonType type;
        std::optional<AppLinearGradient> gradient;
        // Read only in rows without a gradient; the 0 in the others is a filler.
        QRgb color;
    } cases[] = {
        {ButtonType::Primary, theme.buttonGradientPrimary(), 0},
        {ButtonType::Secondary, theme.buttonGradientSecondary(), 0},
        {ButtonType::Blue, theme.buttonGradientBlue(), 0},
        {ButtonType::Transparent, std::nullopt, 0x00000000},
        {ButtonType::Loading, std::nullopt, 0xFF236DDF},
        {ButtonType::Disable, std::nullopt, 0xFFAAAAAA},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.type).toStdString());
        const ButtonBackground own = appButtonBackground(c.type, std::nullopt, theme);
        EXPECT_EQ(own.gradient, c.gradient);
        if (!c.gradient) {
            EXPECT_EQ(own.color, c.color);
        }
        EXPECT_EQ(appButtonBackground(c.type, given, theme).gradient, given);
    }
}

// The optional second value overrides the first where it is set, and where it is empty the first
// decides. So (false, true) is enabled and (true, false) is not.
TEST(InkWellRules, EnabledAndCursorDefaults)
{
    EXPECT_TRUE(inkWellEnabled(true, std::nullopt));
    EXPECT_FALSE(inkWellEnabled(false, std::nullopt));
    EXPECT_FALSE(inkWellEnabled(true, false));
    EXPECT_TRUE(inkWellEnabled(false, true));
    EXPECT_TRUE(inkWellShowsClickCursor(true, std::nullopt));
    EXPECT_FALSE(inkWellShowsClickCursor(false, std::nullopt));
    EXPECT_TRUE(inkWellShowsClickCursor(false, true));
}

// An empty string means no icon at all. The last flag only picks the picture: true gives the
// closed eye, false the open one.
TEST(InputFieldRules, TheEyeShowsOnlyWithAToggleAndText)
{
    EXPECT_EQ(passwordEyeIcon(true, u"", true), QString());
    EXPECT_EQ(passwordEyeIcon(false, u"secret", true), QString());
    EXPECT_EQ(passwordEyeIcon(true, u"s", true), QStringLiteral("assets/desktop_icons/eye_closed.svg"));
    EXPECT_EQ(passwordEyeIcon(true, u"s", false), QStringLiteral("assets/desktop_icons/eye.svg"));
}

// The result is current plus delta, held between 0 and maxExtent: 200 + 100 = 300 becomes 250, and
// 50 - 100 = -50 becomes 0. Before layout the current offset comes back unchanged. The last row
// makes sure that a delta which is not a number does not get into the offset.
TEST(SegmentedRules, TheWheelScrollsWithinTheRangeAndOnlyOnceLaidOut)
{
    const struct {
        double current;
        double delta;
        double maxExtent;
        bool laidOut;
        double expected;
    } cases[] = {
        {0, 100, 0, true, 0}, // the row fits: nothing moves
        {0, -100, 0, true, 0},
        {0, 100, 250, true, 100},
        {200, 100, 250, true, 250}, // clamped at the end
        {50, -100, 250, true, 0},   // clamped at the start
        {40, 100, 250, false, 40},  // not laid out yet
        {0, std::numeric_limits<double>::quiet_NaN(), 250, true, 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(segmentedWheelOffset(c.current, c.delta, c.maxExtent, c.laidOut), c.expected);
}

// The pixel delta comes first, then the angle delta, which Qt counts as 120 per notch of a common
// wheel. The sign turns round because a turn towards the user is negative in Qt while the offset
// grows towards the end: -120 gives 100. With both present, -30 pixels give 30, not 100.
TEST(SegmentedRules, WheelNotchesBecomePixelsTowardsTheEnd)
{
    EXPECT_DOUBLE_EQ(wheelDeltaPixels(0, -120), 100); // one notch towards the user
    EXPECT_DOUBLE_EQ(wheelDeltaPixels(0, 120), -100);
    EXPECT_DOUBLE_EQ(wheelDeltaPixels(-30, -120), 30); // a touchpad's pixels win
}

// Equal numbers report nothing, and neither does -1 in second place, although it differs from 1.
TEST(SegmentedRules, OnlyAnotherItemReportsATap)
{
    EXPECT_FALSE(segmentedTapReports(1, 1));
    EXPECT_TRUE(segmentedTapReports(1, 0));
    EXPECT_FALSE(segmentedTapReports(1, -1));
}

// The whole code must match: "deu" and "../de" both contain "de" and still give nothing.
TEST(CircleFlagRules, CodesAreTrimmedAndLowerCasedAndUnknownOnesFallBack)
{
    // Pins the size of the set, so adding or dropping a flag means changing this number too.
    EXPECT_EQ(circleFlagCodes().size(), 246);
    const struct {
        const char *given;
        std::optional<QString> code;
    } cases[] = {
        {" DE ", QStringLiteral("de")}, {"fr", QStringLiteral("fr")}, {"Gb", QStringLiteral("gb")},
        {"XX", std::nullopt},           {"xx", std::nullopt},         {"", std::nullopt},
        {"zz", std::nullopt},           {"deu", std::nullopt},        {"../de", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeFlagCode(QString::fromLatin1(c.given)), c.code) << c.given;
}

// Covers a lone button, a pair on defaults and a pair with its own values. The text passed in
// beside the options is the default for cancel, while "Ok" comes from the rule itself.
TEST(AlertRules, DefaultTextsPaddingsAndAlignments)
{
    const QString no = QStringLiteral("No");
    AlertActionOptions single;
    single.singleAction = true;
    const AlertActions alone = alertActions(single, no);
    EXPECT_EQ(alone.okText, QStringLiteral("Ok"));
    EXPECT_EQ(alone.okAlignment, Qt::AlignCenter);
    EXPECT_DOUBLE_EQ(alone.okRightPadding, 0);
    EXPECT_FALSE(alone.hasCancel);

    AlertActionOptions two;
    two.hasCancel = true;
    const AlertActions pair = alertActions(two, no);
    EXPECT_EQ(pair.cancelText, no);
    // Tested by bit, so a vertical flag beside the horizontal one is accepted; the other
    // alignments here must match as a whole.
    EXPECT_TRUE(pair.okAlignment & Qt::AlignRight);
    EXPECT_TRUE(pair.cancelAlignment & Qt::AlignLeft);
    EXPECT_DOUBLE_EQ(pair.okRightPadding, 30);
    EXPECT_DOUBLE_EQ(pair.cancelLeftPadding, 30);

    // The same options are used again, with hasCancel still set, so only the given texts and
    // alignment differ from the pair above.
    two.okText = QStringLiteral("Delete");
    two.cancelText = QStringLiteral("Keep");
    two.okAlignment = Qt::AlignLeft;
    const AlertActions given = alertActions(two, no);
    EXPECT_EQ(given.okText, QStringLiteral("Delete"));
    EXPECT_EQ(given.cancelText, QStringLiteral("Keep"));
    EXPECT_EQ(given.okAlignment, Qt::AlignLeft);
}

TEST(ScreenRules, ErrorScreenPullToRefreshScrollbarAndAdaptiveChoice)
{
    EXPECT_TRUE(errorScreenShowsError(true, false));
    EXPECT_FALSE(errorScreenShowsError(true, true));
    EXPECT_FALSE(errorScreenShowsError(false, false));

    EXPECT_FALSE(pullToRefreshArmed(99, 600)); // a sixth of 600 is 100
    EXPECT_TRUE(pullToRefreshArmed(100, 600));
    // A sixth of 0 is 0, which any pull would reach, so an extent of 0 must not arm.
    EXPECT_FALSE(pullToRefreshArmed(100, 0));
    // Progress is the pull over the same sixth: 50 / 100 = 0.5, and 500 / 100 = 5 is capped at 1.
    // With the last flag set it is full even without a pull.
    EXPECT_DOUBLE_EQ(pullToRefreshProgress(50, 600, false), 0.5);
    EXPECT_DOUBLE_EQ(pullToRefreshProgress(500, 600, false), 1);
    EXPECT_DOUBLE_EQ(pullToRefreshProgress(0, 600, true), 1);

    EXPECT_TRUE(customScrollbarShown(false, false));
    EXPECT_FALSE(customScrollbarShown(true, false));
    EXPECT_TRUE(customScrollbarShown(true, true));

    EXPECT_EQ(adaptiveScreenChoice(AppFormFactor::desktop, true, true), AdaptiveChoice::desktop);
    EXPECT_EQ(adaptiveScreenChoice(AppFormFactor::phone, true, true), AdaptiveChoice::phone);
    // With the last flag false a desktop gets the fallback and not the phone choice, though the
    // flag before it is still true.
    EXPECT_EQ(adaptiveScreenChoice(AppFormFactor::desktop, true, false), AdaptiveChoice::fallback);
}

} // namespace
} // namespace orlix::kit
