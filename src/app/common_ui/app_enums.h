#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>
#include <span>

// The enumerations that carry presentation data. Each lives in a namespace of
// its own so that QML reads `SidebarItems.Home`, `ButtonType.Primary`; QML wants
// the values capitalised, the text forms keep the lower-case names
// ("SettingsMenuItems.faq").
namespace orlix {

class AppLocalizations;

namespace sidebar_items {
Q_NAMESPACE
QML_NAMED_ELEMENT(SidebarItems)
enum class SidebarItems { Home, Servers, Settings, PersonalSettings };
Q_ENUM_NS(SidebarItems)
} // namespace sidebar_items
using sidebar_items::SidebarItems;

namespace settings_menu_items {
Q_NAMESPACE
QML_NAMED_ELEMENT(SettingsMenuItems)
enum class SettingsMenuItems {
    Settings,
    MoreActions,
    SettingsList,
    PersonalSettingsList,
    Faq,
    Contacts,
    Support,
    About,
    AppLogs,
    EngineLogs,
    Refferals,
    Devices,
    ConnectionHistory,
    Account,
    Exit,
};
Q_ENUM_NS(SettingsMenuItems)
} // namespace settings_menu_items
using settings_menu_items::SettingsMenuItems;

namespace active_dialog {
Q_NAMESPACE
QML_NAMED_ELEMENT(ActiveDialog)
enum class ActiveDialog { None, Logout, DeleteAccount, DeleteAccountEmailSent, Feedback };
Q_ENUM_NS(ActiveDialog)
} // namespace active_dialog
using active_dialog::ActiveDialog;

namespace language_flags {
Q_NAMESPACE
QML_NAMED_ELEMENT(LanguageFlags)
enum class LanguageFlags { Russia, English, French, German, Spanish, Turkish };
Q_ENUM_NS(LanguageFlags)
} // namespace language_flags
using language_flags::LanguageFlags;

namespace button_type {
Q_NAMESPACE
QML_NAMED_ELEMENT(ButtonType)
enum class ButtonType { Primary, Secondary, Transparent, Blue, Loading, Disable };
Q_ENUM_NS(ButtonType)
} // namespace button_type
using button_type::ButtonType;

namespace snack_bar_type {
Q_NAMESPACE
QML_NAMED_ELEMENT(SnackBarType)
enum class SnackBarType { Success, Error };
Q_ENUM_NS(SnackBarType)
} // namespace snack_bar_type
using snack_bar_type::SnackBarType;

namespace custom_ink_well_type {
Q_NAMESPACE
QML_NAMED_ELEMENT(CustomInkWellType)
enum class CustomInkWellType { InkWell, GestureDetector };
Q_ENUM_NS(CustomInkWellType)
} // namespace custom_ink_well_type
using custom_ink_well_type::CustomInkWellType;

struct SidebarItemInfo {
    SidebarItems item;
    const char *name; // as in the text form
    const char *iconPath;
    bool isMainGroup;
    bool showOnDesktop;
    bool showOnPhone;
    double phoneIconWidth; // 0: the icon's own size
    double phoneIconHeight;
    std::optional<double> desktopIconWidth; // absent or 0: the icon's own size
    std::optional<double> desktopIconHeight;
};

struct SettingsMenuItemInfo {
    SettingsMenuItems item;
    const char *name;
    const char *iconPath;
    const char *phonePushTag; // empty: the phone replaces the route
};

struct LanguageFlagInfo {
    LanguageFlags language;
    const char *name;
    const char *code;
    const char *flagCode;
    int languageId;
    const char *nativeName;
};

// Every value of each enumeration, in declaration order, with its data.
std::span<const SidebarItemInfo> sidebarItemInfos();
std::span<const SettingsMenuItemInfo> settingsMenuItemInfos();
std::span<const LanguageFlagInfo> languageFlagInfos();

const SidebarItemInfo &info(SidebarItems item);
const SettingsMenuItemInfo &info(SettingsMenuItems item);
const LanguageFlagInfo &info(LanguageFlags language);

// Display names in the language of `texts`.
QString fetchName(SidebarItems item, const AppLocalizations &texts);
QString fetchName(SettingsMenuItems item, const AppLocalizations &texts);
// The language's own name, the same in every interface language.
QString fetchName(LanguageFlags language);

// The first language whose code equals `code` regardless of case.
std::optional<LanguageFlags> languageByCode(QStringView code);

// "SidebarItems.home", "SettingsMenuItems.faq", "ActiveDialog.none", ...
QString toString(SidebarItems value);
QString toString(SettingsMenuItems value);
QString toString(ActiveDialog value);
QString toString(LanguageFlags value);
QString toString(ButtonType value);
QString toString(SnackBarType value);
QString toString(CustomInkWellType value);

// A path with "svg" in it is drawn as a vector icon, any other as a bitmap.
bool isVectorAssetPath(QStringView path);

} // namespace orlix
