#pragma once

#include <QMarginsF>
#include <QString>

// The layout numbers of each form factor. Each holder is an interface with one
// desktop and one phone implementation; AppPlatformConfig picks one of each.
namespace orlix {

class ButtonConstantsInterface {
public:
    virtual ~ButtonConstantsInterface() = default;
    virtual double defaultHeight() const { return 55; }
    virtual double defaultRadius() const { return 10; }
    virtual double connectButtonRadius() const = 0;
};

class ButtonDesktopConstants final : public ButtonConstantsInterface {
public:
    double connectButtonRadius() const override { return 250; }
};

class ButtonPhoneConstants final : public ButtonConstantsInterface {
public:
    double connectButtonRadius() const override { return 198; }
};

class InputConstantsInterface {
public:
    virtual ~InputConstantsInterface() = default;
    virtual double defaultRadius() const { return 10; }
    virtual double defaultHorizontalPadding() const { return 24; }
};

class InputDesktopConstants final : public InputConstantsInterface {};
class InputPhoneConstants final : public InputConstantsInterface {};

class GeneralConstantsInterface {
public:
    virtual ~GeneralConstantsInterface() = default;
    virtual double mainFlowPadding() const = 0;
    virtual double panelGap() const = 0;
    // left, top, right, bottom
    virtual QMarginsF panelContentPadding() const = 0;
    virtual double serverListHorizontalPadding() const = 0;
    // The product web site, the fallback of the site link.
    QString productSite() const;
};

class GeneralDesktopConstants final : public GeneralConstantsInterface {
public:
    double mainFlowPadding() const override { return 25; }
    double panelGap() const override { return 16; }
    QMarginsF panelContentPadding() const override { return {17.5, 25, 10.25, 25}; }
    double serverListHorizontalPadding() const override { return 24; }
};

class GeneralPhoneConstants final : public GeneralConstantsInterface {
public:
    double mainFlowPadding() const override { return 0; }
    double panelGap() const override { return 0; }
    QMarginsF panelContentPadding() const override { return {0, 0, 0, 0}; }
    double serverListHorizontalPadding() const override { return 15; }
};

class SettingsMenuItemConstants {
public:
    virtual ~SettingsMenuItemConstants() = default;
    // The trailing arrow of the selected row.
    virtual QString selectedRowArrow() const = 0;
};

class SettingsDesktopMenuItemConstants final : public SettingsMenuItemConstants {
public:
    QString selectedRowArrow() const override { return QStringLiteral("assets/desktop_icons/bold_arrow_right.svg"); }
};

class SettingsPhoneMenuItemConstants final : public SettingsMenuItemConstants {
public:
    QString selectedRowArrow() const override { return QStringLiteral("assets/icons/arrow_right.svg"); }
};

class ServersListConstants {
public:
    virtual ~ServersListConstants() = default;
    virtual double tabBarRadius() const { return 14; }
    virtual double tabRadius() const { return 8; }
};

class DesktopServersListConstants final : public ServersListConstants {};
class PhoneServersListConstants final : public ServersListConstants {};

// The home view has no numbers of its own yet; the class keeps the place the
// home screen reads from.
class HomeViewConstats {
public:
    virtual ~HomeViewConstats() = default;
};

class DesktopHomeViewConstats final : public HomeViewConstats {};

} // namespace orlix
