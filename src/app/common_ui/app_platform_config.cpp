/*
 * Chooses the interface constants and colour sets for the platform the program is compiled for.
 * The operating system decides the form factor, and that decides between the desktop and phone
 * classes stored in a PlatformConfigFields. AppPlatformConfig keeps one such object for the
 * process: init() fills it and fields() hands it out read-only. init() has to come first, since
 * fields() fills nothing itself.
 */
#include "app/common_ui/app_platform_config.h"

#include "shared/config/build_config.h"

#include <algorithm>

namespace orlix {

QString toString(AppOS os)
{
    switch (os) {
    case AppOS::android:
        return QStringLiteral("AppOS.android");
    case AppOS::iOS:
        return QStringLiteral("AppOS.iOS");
    case AppOS::macOS:
        return QStringLiteral("AppOS.macOS");
    case AppOS::windows:
        return QStringLiteral("AppOS.windows");
    case AppOS::linuxOS:
        return QStringLiteral("AppOS.linux");
    }
    // Reached only by a number that is none of the enumerators.
    return QStringLiteral("AppOS.unknown");
}

QString toString(AppFormFactor formFactor)
{
    return formFactor == AppFormFactor::phone ? QStringLiteral("AppFormFactor.phone")
                                              : QStringLiteral("AppFormFactor.desktop");
}

// Settled at compile time. Android is tested by name because it is also a Linux system and would
// otherwise end in the last branch, which takes every platform not listed.
AppOS currentAppOS()
{
#if defined(Q_OS_ANDROID)
    return AppOS::android;
#elif defined(Q_OS_IOS)
    return AppOS::iOS;
#elif defined(Q_OS_MACOS)
    return AppOS::macOS;
#elif defined(Q_OS_WIN)
    return AppOS::windows;
#else
    return AppOS::linuxOS;
#endif
}

AppFormFactor detectFormFactor(AppOS os)
{
    return os == AppOS::android || os == AppOS::iOS ? AppFormFactor::phone : AppFormFactor::desktop;
}

// Replaces the alpha of rgb, whatever it was, and keeps the three colour channels. Percentages
// outside 0 to 100 are clamped, so 150 gives a fully opaque colour.
QRgb ColorsModeInterface::withAlphaPercent(QRgb rgb, int percent)
{
    const int clamped = std::clamp(percent, 0, 100);
    // Integer arithmetic for percent * 255 / 100: the doubled numerator and the added 100, half
    // the divisor, do the rounding. For 50 it is (25500 + 100) / 200 = 128, where the exact value
    // is 127.5; for 100 it is 51100 / 200 = 255.
    const int alpha = (clamped * 255 * 2 + 100) / 200; // round half up
    return qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
}

QString GeneralConstantsInterface::productSite() const
{
    return QStringLiteral("https://") + QString::fromUtf8(build::productSiteHost);
}

void PlatformConfigFields::init(AppOS os)
{
    // The first call wins: a later one changes nothing, even with another operating system.
    if (initialised_)
        return;
    initialised_ = true;
    os_.set(os);
    formFactor_.set(detectFormFactor(os_.get()));
    const bool desktop = formFactor_.get() == AppFormFactor::desktop;
    if (desktop) {
        buttonConstants_.set(std::make_shared<ButtonDesktopConstants>());
        inputConstants_.set(std::make_shared<InputDesktopConstants>());
        generalConstants_.set(std::make_shared<GeneralDesktopConstants>());
    } else {
        buttonConstants_.set(std::make_shared<ButtonPhoneConstants>());
        inputConstants_.set(std::make_shared<InputPhoneConstants>());
        generalConstants_.set(std::make_shared<GeneralPhoneConstants>());
    }
    // fetchColorsMode reads formFactor_, so these two calls must stay below the line that sets it.
    lightModeColors_.set(fetchColorsMode(false));
    darkModeColors_.set(fetchColorsMode(true));
    if (desktop) {
        settingsMenuConstants_.set(std::make_shared<SettingsDesktopMenuItemConstants>());
        serversListConstants_.set(std::make_shared<DesktopServersListConstants>());
    } else {
        settingsMenuConstants_.set(std::make_shared<SettingsPhoneMenuItemConstants>());
        serversListConstants_.set(std::make_shared<PhoneServersListConstants>());
    }
    // Both form factors use the desktop home-view numbers.
    homeViewConstants_.set(std::make_shared<DesktopHomeViewConstats>());
}

std::unique_ptr<ColorsModeInterface> PlatformConfigFields::fetchColorsMode(bool dark) const
{
    const bool desktop = formFactor_.get() == AppFormFactor::desktop;
    // One arm of each conditional is converted to the base pointer explicitly, because unique_ptrs
    // to two sibling classes have no common type.
    if (desktop)
        return dark ? std::unique_ptr<ColorsModeInterface>(std::make_unique<DarkDesktopModeColors>())
                    : std::make_unique<LightDesktopModeColors>();
    return dark ? std::unique_ptr<ColorsModeInterface>(std::make_unique<DarkPhoneModeColors>())
                : std::make_unique<LightPhoneModeColors>();
}

namespace {

PlatformConfigFields &processFields()
{
    // Created on first use and shared by init() and fields(), so both see the same object.
    static PlatformConfigFields fields;
    return fields;
}

} // namespace

void AppPlatformConfig::init()
{
    processFields().init(currentAppOS());
}

const PlatformConfigFields &AppPlatformConfig::fields()
{
    return processFields();
}

} // namespace orlix
