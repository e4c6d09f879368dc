/*
 * Pins the names, codes and icon paths that belong to the interface enums by comparing fetchName,
 * toString and the info tables with literals. Names that follow the language are read through an
 * AppLocalizations object, which the tests fetch by language code. A reworded text, a renamed
 * value or a reordered table fails here, so such a change has to be made in both places.
 */
#include "app/common_ui/app_enums.h"
#include "app/l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(InterfaceEnums, LogRowsKeepTheirRussianNamesInEveryLanguage)
{
    for (const QString &language : AppLocalizations::supportedLanguages()) {
        const AppLocalizations *texts = AppLocalizations::forLanguage(language);
        // Ends the test at a language without texts, because the lines below dereference the
        // pointer.
        ASSERT_NE(texts, nullptr) << language.toStdString();
        // The expected text is a Russian literal in each round of the loop, so translating these
        // two rows would fail for the other languages.
        EXPECT_EQ(fetchName(SettingsMenuItems::AppLogs, *texts), QStringLiteral("Логи приложения"));
        EXPECT_EQ(fetchName(SettingsMenuItems::EngineLogs, *texts), QStringLiteral("Логи ядра"));
        // The three settings rows share one title.
        const QString title = texts->text(TextKey::settingsTitle);
        EXPECT_EQ(fetchName(SettingsMenuItems::Settings, *texts), title);
        EXPECT_EQ(fetchName(SettingsMenuItems::SettingsList, *texts), title);
        EXPECT_EQ(fetchName(SettingsMenuItems::PersonalSettingsList, *texts), title);
    }
}

TEST(InterfaceEnums, EnglishNamesOfTheRowsAndBlocks)
{
    // Dereferenced without a check, so the English texts must exist for this test to run at all.
    const AppLocalizations &en = *AppLocalizations::forLanguage(u"en");
    const struct {
        SettingsMenuItems item;
        const char *name;
    } rows[] = {
        {SettingsMenuItems::MoreActions, "Go to website - Plans"},
        {SettingsMenuItems::Faq, "FAQ"},
        {SettingsMenuItems::Contacts, "Contacts"},
        {SettingsMenuItems::Support, "Support"},
        {SettingsMenuItems::About, "About us"},
        {SettingsMenuItems::Refferals, "Referral program"},
        {SettingsMenuItems::Devices, "My devices"},
        {SettingsMenuItems::ConnectionHistory, "Connection history"},
        {SettingsMenuItems::Account, "Account"},
        {SettingsMenuItems::Exit, "Log out"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(fetchName(row.item, en), QString::fromUtf8(row.name)) << toString(row.item).toStdString();
    EXPECT_EQ(fetchName(SidebarItems::Home, en), QStringLiteral("Home"));
    EXPECT_EQ(fetchName(SidebarItems::Servers, en), QStringLiteral("Servers"));
    EXPECT_EQ(fetchName(SidebarItems::PersonalSettings, en), QStringLiteral("Profile"));
}

TEST(InterfaceEnums, LanguagesKeepTheirOrderCodesAndOwnNames)
{
    // Both arrays run in step with the table and with the enum's numbers: index 3 is German, "de"
    // and "Deutsch".
    const char *codes[] = {"ru", "en", "fr", "de", "es", "tr"};
    const char *names[] = {"Русский", "English", "Français", "Deutsch", "Español", "Türkçe"};
    // Stops here if the size differs, since the loop would otherwise index past the end of a
    // shorter table.
    ASSERT_EQ(languageFlagInfos().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const LanguageFlagInfo &entry = languageFlagInfos()[i];
        // A language's number is also its place in the table, so a new one has to go to the same
        // position in both.
        EXPECT_EQ(static_cast<std::size_t>(entry.language), i);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(entry.code, codes[i]);
        EXPECT_EQ(fetchName(entry.language), QString::fromUtf8(names[i]));
    }
    // The same in every interface language: German stays "Deutsch" under Russian.
    EXPECT_EQ(fetchName(LanguageFlags::German), QStringLiteral("Deutsch"));
    // The lookup ignores case, and an unknown code gives no language instead of a default.
    EXPECT_EQ(languageByCode(u"DE"), LanguageFlags::German);
    EXPECT_EQ(languageByCode(u"pt"), std::nullopt);
}

// The form is the type's name, a dot and the value with only its first letter lowered:
// PersonalSettings becomes personalSettings.
TEST(InterfaceEnums, TextFormsNameTheTypeAndTheValue)
{
    EXPECT_EQ(toString(SettingsMenuItems::Faq), QStringLiteral("SettingsMenuItems.faq"));
    EXPECT_EQ(toString(SidebarItems::PersonalSettings), QStringLiteral("SidebarItems.personalSettings"));
    EXPECT_EQ(toString(ActiveDialog::DeleteAccountEmailSent), QStringLiteral("ActiveDialog.deleteAccountEmailSent"));
    EXPECT_EQ(toString(ButtonType::Disable), QStringLiteral("ButtonType.disable"));
    EXPECT_EQ(toString(SnackBarType::Success), QStringLiteral("SnackBarType.success"));
    EXPECT_EQ(toString(CustomInkWellType::GestureDetector), QStringLiteral("CustomInkWellType.gestureDetector"));
    EXPECT_EQ(toString(LanguageFlags::Turkish), QStringLiteral("LanguageFlags.turkish"));
}

TEST(InterfaceEnums, APathWithoutSvgIsABitmap)
{
    EXPECT_TRUE(isVectorAssetPath(u"assets/desktop_icons/home.svg"));
    EXPECT_FALSE(isVectorAssetPath(u"assets/images/empty_servers.png"));
    // The icons of both tables must count as vector images, so a bitmap path added to either fails
    // here with the entry's name.
    for (const SidebarItemInfo &item : sidebarItemInfos())
        EXPECT_TRUE(isVectorAssetPath(QString::fromLatin1(item.iconPath))) << item.name;
    for (const SettingsMenuItemInfo &row : settingsMenuItemInfos())
        EXPECT_TRUE(isVectorAssetPath(QString::fromLatin1(row.iconPath))) << row.name;
}

} // namespace
} // namespace orlix
