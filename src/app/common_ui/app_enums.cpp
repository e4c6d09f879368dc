/*
 * Holds the constant tables behind the interface's enumerations and the functions that read them.
 * A table has its rows in enumerator order, so info() uses the value itself as the index, and
 * toString joins the type's name with the name in the row. Enumerations without a table take their
 * names from a local array or a comparison. Localised labels are looked up in the AppLocalizations
 * the caller passes in.
 */
#include "app/common_ui/app_enums.h"

#include "app/l10n/app_localizations.h"

#include <array>

namespace orlix {

namespace {

// Used for both width and height on the desktop; the phone sizes in the table are 0, which leaves
// the icon at its own size.
constexpr double sidebarIconSize = 24;

// Row order must match the enumerators, because lookup goes by position and does not compare the
// item field: with two rows swapped, each item would show the other's icon and name. The array's
// length is fixed, so a new enumerator needs both a new row and a larger count; a missing row
// would be zero-filled, with null strings.
const std::array<SidebarItemInfo, 4> sidebarInfos{{
    {SidebarItems::Home, "home", "assets/desktop_icons/home.svg", true, true, true, 0, 0, sidebarIconSize,
     sidebarIconSize},
    {SidebarItems::Servers, "servers", "assets/desktop_icons/servers.svg", true, true, true, 0, 0, sidebarIconSize,
     sidebarIconSize},
    {SidebarItems::Settings, "settings", "assets/desktop_icons/settings.svg", true, true, true, 0, 0, sidebarIconSize,
     sidebarIconSize},
    {SidebarItems::PersonalSettings, "personalSettings", "assets/desktop_icons/profile.svg", false, true, true, 0, 0,
     sidebarIconSize, sidebarIconSize},
}};

// The same order rule holds here. The last column decides how the phone opens an item: Faq has
// "push" and is pushed under that tag, while Exit has an empty string and replaces the route. The
// second column ends up in toString, so changing a name changes the text form.
const std::array<SettingsMenuItemInfo, 15> menuInfos{{
    {SettingsMenuItems::Settings, "settings", "assets/desktop_icons/menu_settings.svg", ""},
    {SettingsMenuItems::MoreActions, "moreActions", "assets/desktop_icons/menu_plans.svg", ""},
    {SettingsMenuItems::SettingsList, "settingsList", "assets/desktop_icons/menu_settings.svg", ""},
    {SettingsMenuItems::PersonalSettingsList, "personalSettingsList", "assets/desktop_icons/menu_settings.svg", ""},
    {SettingsMenuItems::Faq, "faq", "assets/desktop_icons/menu_faq.svg", "push"},
    {SettingsMenuItems::Contacts, "contacts", "assets/desktop_icons/menu_contacts.svg", "push"},
    {SettingsMenuItems::Support, "support", "assets/desktop_icons/support.svg", "push"},
    {SettingsMenuItems::About, "about", "assets/desktop_icons/menu_about.svg", "push"},
    {SettingsMenuItems::AppLogs, "appLogs", "assets/desktop_icons/menu_logs.svg", "push"},
    {SettingsMenuItems::EngineLogs, "engineLogs", "assets/desktop_icons/menu_engine_logs.svg", "push"},
    {SettingsMenuItems::Refferals, "refferals", "assets/desktop_icons/menu_referrals.svg", "push"},
    {SettingsMenuItems::Devices, "devices", "assets/desktop_icons/menu_devices.svg", "push"},
    {SettingsMenuItems::ConnectionHistory, "connectionHistory", "assets/desktop_icons/menu_history.svg", "push"},
    {SettingsMenuItems::Account, "account", "assets/desktop_icons/menu_account.svg", "push"},
    {SettingsMenuItems::Exit, "exit", "assets/desktop_icons/menu_exit.svg", ""},
}};

// The language identifiers are the client's own numbering until the backend
// names its values; the flag of English is the British one.
const std::array<LanguageFlagInfo, 6> languageInfos{{
    {LanguageFlags::Russia, "russia", "ru", "ru", 1, "Русский"},
    {LanguageFlags::English, "english", "en", "gb", 2, "English"},
    {LanguageFlags::French, "french", "fr", "fr", 3, "Français"},
    {LanguageFlags::German, "german", "de", "de", 4, "Deutsch"},
    {LanguageFlags::Spanish, "spanish", "es", "es", 5, "Español"},
    {LanguageFlags::Turkish, "turkish", "tr", "tr", 6, "Türkçe"},
}};

// Enumerators count from 0, so LanguageFlags::German is 3 and gives the "german" row. A number
// outside the table falls back to the first row: 9 cast to SidebarItems is not below 4 and gives
// Home. A negative number becomes a huge size_t and ends the same way. The returned reference
// points into a static table and stays valid.
template <typename Array, typename Enum>
const auto &lookup(const Array &infos, Enum value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < infos.size() ? infos[index] : infos[0];
}

// "SidebarItems" and "home" give "SidebarItems.home". Latin-1 is enough because type and value
// names are plain ASCII.
QString textForm(const char *type, const char *name)
{
    return QString::fromLatin1(type) + u'.' + QString::fromLatin1(name);
}

} // namespace

// The span views the static table without copying it, so callers may keep it.
std::span<const SidebarItemInfo> sidebarItemInfos()
{
    return sidebarInfos;
}

std::span<const SettingsMenuItemInfo> settingsMenuItemInfos()
{
    return menuInfos;
}

std::span<const LanguageFlagInfo> languageFlagInfos()
{
    return languageInfos;
}

const SidebarItemInfo &info(SidebarItems item)
{
    return lookup(sidebarInfos, item);
}

const SettingsMenuItemInfo &info(SettingsMenuItems item)
{
    return lookup(menuInfos, item);
}

const LanguageFlagInfo &info(LanguageFlags language)
{
    return lookup(languageInfos, language);
}

QString fetchName(SidebarItems item, const AppLocalizations &texts)
{
    // There is no default branch, which lets a compiler warn when a new enumerator has no label.
    // The empty string after the switch is for numbers that match no enumerator.
    switch (item) {
    case SidebarItems::Home:
        return texts.text(TextKey::navigationHome);
    case SidebarItems::Servers:
        return texts.text(TextKey::navigationServers);
    case SidebarItems::Settings:
        return texts.text(TextKey::navigationSettings);
    case SidebarItems::PersonalSettings:
        return texts.text(TextKey::navigationAccount);
    }
    return {};
}

QString fetchName(SettingsMenuItems item, const AppLocalizations &texts)
{
    switch (item) {
    // Three distinct menu values share one title, so a label cannot be mapped back to its item.
    case SettingsMenuItems::Settings:
    case SettingsMenuItems::SettingsList:
    case SettingsMenuItems::PersonalSettingsList:
        return texts.text(TextKey::settingsTitle);
    case SettingsMenuItems::MoreActions:
        return texts.text(TextKey::moreFeatures);
    case SettingsMenuItems::Faq:
        return texts.text(TextKey::faq);
    case SettingsMenuItems::Contacts:
        return texts.text(TextKey::contactTitle);
    case SettingsMenuItems::Support:
        return texts.text(TextKey::support);
    case SettingsMenuItems::About:
        return texts.text(TextKey::about);
    case SettingsMenuItems::AppLogs:
        return QStringLiteral("Логи приложения");
    case SettingsMenuItems::EngineLogs:
        return QStringLiteral("Логи ядра");
    case SettingsMenuItems::Refferals:
        return texts.text(TextKey::refferalTitle);
    case SettingsMenuItems::Devices:
        return texts.text(TextKey::myDevices);
    case SettingsMenuItems::ConnectionHistory:
        return texts.text(TextKey::connectionHistory);
    case SettingsMenuItems::Account:
        return texts.text(TextKey::account);
    case SettingsMenuItems::Exit:
        return texts.text(TextKey::logoutTitle);
    }
    return {};
}

QString fetchName(LanguageFlags language)
{
    // Native names hold characters outside Latin-1, such as those of "Русский", so they are
    // decoded as UTF-8, unlike the ASCII names above.
    return QString::fromUtf8(info(language).nativeName);
}

std::optional<LanguageFlags> languageByCode(QStringView code)
{
    for (const LanguageFlagInfo &entry : languageInfos) {
        // Compares the whole code: "EN" finds English, but "en-US" finds nothing, and neither does
        // "gb", which is a flag code. Empty input matches no row and also gives nullopt.
        if (code.compare(QLatin1StringView(entry.code), Qt::CaseInsensitive) == 0)
            return entry.language;
    }
    return std::nullopt;
}

QString toString(SidebarItems value)
{
    return textForm("SidebarItems", info(value).name);
}

QString toString(SettingsMenuItems value)
{
    return textForm("SettingsMenuItems", info(value).name);
}

QString toString(ActiveDialog value)
{
    // Indexed by the enumerator without a range check, so the value must be a declared one and the
    // names must keep the declaration order. DeleteAccountEmailSent is 3 and picks the fourth
    // name.
    static constexpr const char *names[] = {"none", "logout", "deleteAccount", "deleteAccountEmailSent", "feedback"};
    return textForm("ActiveDialog", names[static_cast<int>(value)]);
}

QString toString(LanguageFlags value)
{
    return textForm("LanguageFlags", info(value).name);
}

QString toString(ButtonType value)
{
    // Follows the same order as the enumeration: Loading is 4 and picks "loading". A new button
    // type needs its name added at the same position.
    static constexpr const char *names[] = {"primary", "secondary", "transparent", "blue", "loading", "disable"};
    return textForm("ButtonType", names[static_cast<int>(value)]);
}

QString toString(SnackBarType value)
{
    // Whatever is not Success reads as "error", so a third kind would need a branch of its own.
    return textForm("SnackBarType", value == SnackBarType::Success ? "success" : "error");
}

QString toString(CustomInkWellType value)
{
    return textForm("CustomInkWellType", value == CustomInkWellType::InkWell ? "inkWell" : "gestureDetector");
}

bool isVectorAssetPath(QStringView path)
{
    // Case counts and the position does not: "svg/logo.png" is taken as a vector, "logo.SVG" as a
    // bitmap.
    return path.contains(u"svg");
}

} // namespace orlix
