/*
 * Answers QML's questions about the platform by passing each getter on to AppPlatformConfig, which
 * picks the desktop or phone holder of layout numbers. The object stores nothing itself, so the
 * getters rely on the init call in the constructor having come first. To change a number, edit its
 * holder in the layout constants; to add one, extend the holder, then add a getter here and its
 * property in the class.
 */
#include "app/common_ui/platform_config_object.h"

#include "app/common_ui/app_platform_config.h"

namespace orlix {

PlatformConfigObject::PlatformConfigObject(QObject *parent) : QObject(parent)
{
    // Views may be built before start-up has run, as in tests; a second init
    // changes nothing.
    AppPlatformConfig::init();
}

bool PlatformConfigObject::isDesktop() const
{
    return AppPlatformConfig::isDesktop();
}
bool PlatformConfigObject::isPhone() const
{
    return AppPlatformConfig::isPhone();
}
QString PlatformConfigObject::os() const
{
    // The enumeration goes out as text, so views receive a string and not a number.
    return toString(AppPlatformConfig::os());
}
QString PlatformConfigObject::formFactor() const
{
    return toString(AppPlatformConfig::formFactor());
}
double PlatformConfigObject::buttonHeight() const
{
    // Neither button class overrides this, so both form factors give 55.
    return AppPlatformConfig::buttonConstants().defaultHeight();
}
double PlatformConfigObject::buttonRadius() const
{
    return AppPlatformConfig::buttonConstants().defaultRadius();
}
double PlatformConfigObject::connectButtonRadius() const
{
    // Differs by form factor: 250 for desktop, 198 for phone.
    return AppPlatformConfig::buttonConstants().connectButtonRadius();
}
double PlatformConfigObject::inputRadius() const
{
    return AppPlatformConfig::inputConstants().defaultRadius();
}
double PlatformConfigObject::inputHorizontalPadding() const
{
    return AppPlatformConfig::inputConstants().defaultHorizontalPadding();
}
double PlatformConfigObject::mainFlowPadding() const
{
    return AppPlatformConfig::generalConstants().mainFlowPadding();
}
double PlatformConfigObject::panelGap() const
{
    return AppPlatformConfig::generalConstants().panelGap();
}
double PlatformConfigObject::panelPaddingLeft() const
{
    // QML gets the four margins one by one. The desktop set is not symmetric: 17.5 on the left and
    // 10.25 on the right, with 25 above and below; the phone set is zero on every side.
    return AppPlatformConfig::generalConstants().panelContentPadding().left();
}
double PlatformConfigObject::panelPaddingTop() const
{
    return AppPlatformConfig::generalConstants().panelContentPadding().top();
}
double PlatformConfigObject::panelPaddingRight() const
{
    return AppPlatformConfig::generalConstants().panelContentPadding().right();
}
double PlatformConfigObject::panelPaddingBottom() const
{
    return AppPlatformConfig::generalConstants().panelContentPadding().bottom();
}
double PlatformConfigObject::serverListHorizontalPadding() const
{
    return AppPlatformConfig::generalConstants().serverListHorizontalPadding();
}
QString PlatformConfigObject::productSite() const
{
    return AppPlatformConfig::generalConstants().productSite();
}
QString PlatformConfigObject::settingsMenuSelectedArrow() const
{
    return AppPlatformConfig::settingsMenuConstants().selectedRowArrow();
}
double PlatformConfigObject::serversTabBarRadius() const
{
    return AppPlatformConfig::serversListConstants().tabBarRadius();
}
double PlatformConfigObject::serversTabRadius() const
{
    return AppPlatformConfig::serversListConstants().tabRadius();
}

} // namespace orlix
