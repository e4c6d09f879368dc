/*
 * Checks how the platform settings are filled once and then read. The system passed to init
 * decides the form factor and, with it, the sets of sizes, colours and icons. Reading a field
 * before init throws a logic error that names the field, and so does setting a single field twice,
 * while a second init is quietly ignored. Most tests use their own PlatformConfigFields and so
 * don't affect each other; the last one goes through the static AppPlatformConfig.
 */
#include "app/common_ui/app_platform_config.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orlix {
namespace {

// Gives an empty string when nothing was thrown. A search for a field's name then finds nothing,
// so a missing error fails the test just as a wrong message does. Other kinds of exception pass
// through.
std::string messageOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const std::logic_error &error) {
        return error.what();
    }
    return {};
}

TEST(PlatformConfig, ReadingBeforeInitIsAnErrorNamingTheField)
{
    PlatformConfigFields fields;
    EXPECT_FALSE(fields.isInitialised());
    EXPECT_NE(messageOf([&] { (void)fields.formFactor(); }).find("formFactor"), std::string::npos);
    EXPECT_NE(messageOf([&] { (void)fields.os(); }).find("os"), std::string::npos);
    EXPECT_NE(messageOf([&] { (void)fields.buttonConstants(); }).find("buttonConstants"), std::string::npos);
    EXPECT_NE(messageOf([&] { (void)fields.darkModeColors(); }).find("darkModeColors"), std::string::npos);
}

TEST(PlatformConfig, SettingAFieldTwiceIsAnErrorNamingTheField)
{
    AssignOnce<int> field("generalConstants");
    field.set(1);
    EXPECT_NE(messageOf([&] { field.set(2); }).find("generalConstants"), std::string::npos);
    // The refused second value must leave the first in place.
    EXPECT_EQ(field.get(), 1);
}

TEST(PlatformConfig, ASecondInitKeepsTheFirstValues)
{
    PlatformConfigFields fields;
    fields.init(AppOS::linuxOS);
    const ButtonConstantsInterface *button = &fields.buttonConstants();
    // Android would turn the form factor to phone, so any part of the second init that took effect
    // would show below.
    EXPECT_NO_THROW(fields.init(AppOS::android));
    EXPECT_EQ(fields.os(), AppOS::linuxOS);
    EXPECT_TRUE(fields.isDesktop());
    // Comparing addresses also catches a set that was built anew with equal values.
    EXPECT_EQ(&fields.buttonConstants(), button);
}

TEST(PlatformConfig, TheSystemDecidesTheFormFactorAndTheSets)
{
    // The two orange values differ by one step in red and in blue (D8 and D9, 35 and 36), so only
    // an exact comparison tells the sets apart.
    const struct {
        AppOS os;
        bool desktop;
        double connectRadius;
        double outerPadding;
        QRgb lightOrangeStart;
        const char *arrow;
    } cases[] = {
        {AppOS::linuxOS, true, 250, 25, 0xFFD8AE35, "assets/desktop_icons/bold_arrow_right.svg"},
        {AppOS::macOS, true, 250, 25, 0xFFD8AE35, "assets/desktop_icons/bold_arrow_right.svg"},
        {AppOS::windows, true, 250, 25, 0xFFD8AE35, "assets/desktop_icons/bold_arrow_right.svg"},
        {AppOS::android, false, 198, 0, 0xFFD9AE36, "assets/icons/arrow_right.svg"},
        {AppOS::iOS, false, 198, 0, 0xFFD9AE36, "assets/icons/arrow_right.svg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.os).toStdString());
        PlatformConfigFields fields;
        fields.init(c.os);
        EXPECT_EQ(fields.isDesktop(), c.desktop);
        EXPECT_EQ(fields.isPhone(), !c.desktop);
        // The default button is 55 high on either form factor.
        EXPECT_DOUBLE_EQ(fields.buttonConstants().defaultHeight(), 55);
        EXPECT_DOUBLE_EQ(fields.buttonConstants().connectButtonRadius(), c.connectRadius);
        EXPECT_DOUBLE_EQ(fields.generalConstants().mainFlowPadding(), c.outerPadding);
        EXPECT_EQ(fields.lightModeColors().orangeGradientStart(), c.lightOrangeStart);
        // The switch colour depends on dark or light mode, not on the system, so it is not in the
        // table.
        EXPECT_EQ(fields.darkModeColors().inactiveSwitchColor(), 0xFF606875u);
        EXPECT_EQ(fields.lightModeColors().inactiveSwitchColor(), 0xFFD9D9D9u);
        EXPECT_EQ(fields.settingsMenuConstants().selectedRowArrow(), QString::fromLatin1(c.arrow));
        // Phones get the desktop home view set too; the cast gives null for any other type.
        EXPECT_NE(dynamic_cast<const DesktopHomeViewConstats *>(&fields.homeViewConstants()), nullptr);
    }
}

TEST(PlatformConfig, DesktopPicksTheDesktopColourSets)
{
    PlatformConfigFields fields;
    fields.init(AppOS::linuxOS);
    EXPECT_NE(dynamic_cast<const DarkDesktopModeColors *>(&fields.darkModeColors()), nullptr);
    EXPECT_NE(dynamic_cast<const LightDesktopModeColors *>(&fields.lightModeColors()), nullptr);
}

TEST(PlatformConfig, TheProcessRunsAsADesktopAndSaysSo)
{
    // Init finds the system by itself here, and the names expected below are those of Linux, so
    // the test holds only there. The second call must do no harm.
    AppPlatformConfig::init();
    AppPlatformConfig::init();
    EXPECT_TRUE(AppPlatformConfig::isDesktop());
    EXPECT_EQ(toString(AppPlatformConfig::os()), QStringLiteral("AppOS.linux"));
    EXPECT_EQ(toString(AppPlatformConfig::formFactor()), QStringLiteral("AppFormFactor.desktop"));
}

} // namespace
} // namespace orlix
