/*
 * Checks the text tables of AppLocalizations against two JSON files read with readSourceJson: a
 * reference file of fixed wording and the data file under src. A table is reached by language
 * through forLanguage, a key by its name through keyFromName, and a text either through text() or
 * through the method named after the key. Expected texts get the same argument and build hosts
 * filled in before they are compared. The counts of keys and fixed texts are literals in the
 * tests, so adding a text means changing numbers here too.
 */
#include "app/l10n/app_localizations.h"
#include "shared/config/build_config.h"

#include "l10n_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace orlix {
namespace {

using test::visible;

// Keys that must have no text of their own in de, es, fr and tr. A text added there fails the data
// file test just as a missing one does elsewhere.
const std::set<std::string> trayKeys = {"trayOpenApp", "trayQuitApp", "trayErrorState"};

// Every text the product's own wording fixes (all of English and the given
// texts of the other five languages), kept apart from the data file so a slip
// in either one shows. Placeholders stand for the argument and the two hosts.
TEST(AppLocalizationsTexts, GivenTextsMatchTheTablesByteForByte)
{
    const auto reference = test::readSourceJson("tests/unit/app/l10n/reference_texts.json");
    // The equal sizes checked next and the at() lookup in the loop together force both sides to
    // hold the same six languages: a name unknown here makes at() throw, which fails the test.
    const std::map<std::string, std::size_t> givenCounts = {{"en", 233}, {"de", 48}, {"es", 48},
                                                            {"fr", 48},  {"ru", 51}, {"tr", 48}};
    ASSERT_EQ(reference.size(), givenCounts.size());

    // Characters that a careless substitution would mangle.
    const QString argument = QStringLiteral("Zürich-2 %1 {code} \\n");
    // The hosts come from the build configuration, so the reference file carries placeholders and
    // holds for whatever hosts the build is given.
    const QString productSite = QString::fromUtf8(build::productSiteHost);
    const QString accountPanel = QString::fromUtf8(build::accountPanelHost);
    int compared = 0;
    for (const auto &[language, texts] : reference.items()) {
        SCOPED_TRACE(language);
        EXPECT_EQ(texts.size(), givenCounts.at(language));
        const AppLocalizations *table = AppLocalizations::forLanguage(QString::fromStdString(language));
        ASSERT_NE(table, nullptr);
        for (const auto &[name, value] : texts.items()) {
            const auto key = AppLocalizations::keyFromName(name);
            ASSERT_TRUE(key.has_value()) << "no key " << name;
            // Each replace() scans the whole string, inserted text included. The argument holds
            // {code} but not <code>, so the last replacement can't touch what an earlier one put
            // in.
            QString expected = QString::fromStdString(value.get<std::string>());
            expected.replace(QStringLiteral("<product site>"), productSite)
                .replace(QStringLiteral("<account panel site>"), accountPanel)
                .replace(QStringLiteral("<server name>"), argument)
                .replace(QStringLiteral("<country name>"), argument)
                .replace(QStringLiteral("<code>"), argument);
            // The argument is passed for every key. Where the reference text has no placeholder
            // the expected string doesn't contain it, so text() must then leave it out.
            const QString actual = table->text(*key, argument);
            EXPECT_EQ(actual.toUtf8().toStdString(), expected.toUtf8().toStdString())
                << language << "." << name << ": got \"" << visible(actual) << "\", want \"" << visible(expected)
                << "\"";
            ++compared;
        }
    }
    // 233 + 192 + 51 = 476 comparisons. The sum shows that the loops really went through every
    // given text.
    EXPECT_EQ(compared, 233 + 4 * 48 + 51);
}

TEST(AppLocalizationsTexts, EveryLanguageHasATextForEveryKey)
{
    // The loop casts each number from 0 to textKeyCount - 1 to a TextKey, so the enum has to run
    // without gaps from zero.
    ASSERT_EQ(textKeyCount, 265);
    int messages = 0;
    for (int i = 0; i < textKeyCount; ++i) {
        const auto key = static_cast<TextKey>(i);
        const std::string name(AppLocalizations::keyName(key));
        ASSERT_FALSE(name.empty());
        // An empty optional is unequal to any key, so an unknown name fails as well as a wrong
        // one. Because each key must come back from its own name, two keys can't share a name.
        EXPECT_EQ(AppLocalizations::keyFromName(name), key) << name;
        messages += AppLocalizations::isMessage(key) ? 1 : 0;
        for (const QString &language : AppLocalizations::supportedLanguages()) {
            const AppLocalizations *table = AppLocalizations::forLanguage(language);
            ASSERT_NE(table, nullptr);
            EXPECT_FALSE(table->text(key, QStringLiteral("x")).isEmpty()) << language.toStdString() << "." << name;
        }
    }
    // Seven of the 265 keys are messages, which leaves 258 plain ones.
    EXPECT_EQ(messages, 7);
    EXPECT_FALSE(AppLocalizations::keyFromName("noSuchKey").has_value());
}

// The committed data file itself: six texts per key, and the tray keys only in
// English and Russian (the other tables show the English tray texts).
TEST(AppLocalizationsTexts, DataFileIsCompleteExceptTheTrayKeys)
{
    const auto data = test::readSourceJson("src/app/l10n/texts.json");
    const std::vector<std::string> languages = {"de", "en", "es", "fr", "ru", "tr"};
    // Vectors compare element by element, so the file must list the languages in exactly this
    // order.
    ASSERT_EQ(data.at("languages").get<std::vector<std::string>>(), languages);
    const auto &keys = data.at("keys");
    // The same number as textKeyCount above; a new key changes both.
    ASSERT_EQ(keys.size(), 265u);
    for (const auto &entry : keys) {
        const auto name = entry.at("key").get<std::string>();
        for (const auto &language : languages) {
            // For trayQuitApp, "de" gives true and the text must be absent, while "ru" gives false
            // and the text must be there and not empty.
            const bool trayOnly = trayKeys.contains(name) && language != "en" && language != "ru";
            if (trayOnly) {
                EXPECT_FALSE(entry.contains(language)) << name << " has a " << language << " text";
                continue;
            }
            // Stops the test here because at() below would throw on a missing language.
            ASSERT_TRUE(entry.contains(language)) << name << " lacks " << language;
            ASSERT_TRUE(entry.at(language).is_string()) << name << "." << language;
            EXPECT_FALSE(entry.at(language).get<std::string>().empty()) << name << "." << language;
        }
    }
}

TEST(AppLocalizationsTexts, TrayShowsEnglishOutsideRussian)
{
    const AppLocalizationsEn english;
    const AppLocalizationsRu russian;
    EXPECT_EQ(english.localeName(), u"en");
    EXPECT_EQ(russian.localeName(), u"ru");
    // Russian uses one wording for both texts, so editing either alone fails here.
    EXPECT_EQ(russian.trayQuitApp(), russian.logoutTitle());
    // Goes through forLanguage, so it checks the tray texts callers really receive in the four
    // languages without their own.
    for (const char16_t *language : {u"de", u"es", u"fr", u"tr"}) {
        const AppLocalizations *table = AppLocalizations::forLanguage(language);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->trayOpenApp(), english.trayOpenApp());
        EXPECT_EQ(table->trayQuitApp(), english.trayQuitApp());
        EXPECT_EQ(table->trayErrorState(), english.trayErrorState());
    }
}

// One row of the message test. The member pointer lets a single loop call three different message
// methods, and the expected text already has the argument written in.
struct MessageCase {
    const char16_t *language;
    QString (AppLocalizations::*message)(const QString &) const;
    const char16_t *argument;
    const char16_t *expected; // {site} and {panel} stand for the two build hosts
};

TEST(AppLocalizationsTexts, MessagesPutTheirArgumentInPlace)
{
    using L = AppLocalizations;
    // Three messages in six languages, 18 rows. The argument's place differs by language: Turkish
    // starts the connect question with it, where English has it near the end. Spaces count too:
    // the French rows need the no-break space before the question mark and the colon.
    const MessageCase cases[] = {
        {u"en", &L::firstConnectDialogMessage, u"Oslo 3", u"Connect to server Oslo 3?"},
        {u"de", &L::firstConnectDialogMessage, u"Oslo 3", u"Mit Server Oslo 3 verbinden?"},
        {u"es", &L::firstConnectDialogMessage, u"Oslo 3", u"¿Conectarse al servidor Oslo 3?"},
        {u"fr", &L::firstConnectDialogMessage, u"Oslo 3", u"Se connecter au serveur Oslo 3\u00a0?"},
        {u"ru", &L::firstConnectDialogMessage, u"Oslo 3", u"Подключиться к серверу Oslo 3?"},
        {u"tr", &L::firstConnectDialogMessage, u"Oslo 3", u"Oslo 3 sunucusuna bağlanılsın mı?"},
        {u"en", &L::switchCountryDialogMessage, u"Norway", u"The selected country will be: Norway"},
        {u"de", &L::switchCountryDialogMessage, u"Norwegen", u"Das ausgewählte Land ist: Norwegen"},
        {u"es", &L::switchCountryDialogMessage, u"Noruega", u"El país seleccionado será: Noruega"},
        {u"fr", &L::switchCountryDialogMessage, u"Norvège", u"Le pays sélectionné sera\u00a0: Norvège"},
        {u"ru", &L::switchCountryDialogMessage, u"Норвегия", u"Будет выбрана страна: Норвегия"},
        {u"tr", &L::switchCountryDialogMessage, u"Norveç", u"Seçilen ülke şöyle olacaktır: Norveç"},
        {u"en", &L::partnerLinkText, u"K7",
         u"You can add your parameter ref=K7 or line=K7 to any public page of {site} or {panel}."},
        {u"de", &L::partnerLinkText, u"K7",
         u"Sie können Ihren Parameter ref=K7 oder line=K7 zu jeder öffentlichen Seite von {site} oder {panel} "
         u"hinzufügen."},
        {u"es", &L::partnerLinkText, u"K7",
         u"Puede agregar su parámetro ref=K7 o line=K7 a cualquier página pública de {site} o {panel}."},
        {u"fr", &L::partnerLinkText, u"K7",
         u"Vous pouvez ajouter votre paramètre ref=K7 ou line=K7 à n'importe quelle page publique de {site} ou "
         u"{panel}."},
        {u"ru", &L::partnerLinkText, u"K7",
         u"Вы можете добавить ваш параметр  ref=K7 или line=K7 к любой публичной странице {site} или {panel}."},
        {u"tr", &L::partnerLinkText, u"K7",
         u"Ref=K7 veya line=K7 parametrenizi {site} veya {panel}'un herhangi bir genel sayfasına ekleyebilirsiniz."},
    };
    for (const auto &c : cases) {
        const AppLocalizations *table = AppLocalizations::forLanguage(c.language);
        ASSERT_NE(table, nullptr);
        QString expected = QString::fromUtf16(c.expected);
        // Only the hosts are left to fill in, as the rows can't know what the build names.
        expected.replace(QStringLiteral("{site}"), QString::fromUtf8(build::productSiteHost))
            .replace(QStringLiteral("{panel}"), QString::fromUtf8(build::accountPanelHost));
        // The parentheses are needed because a call binds tighter than ->*.
        const QString actual = (table->*c.message)(QString::fromUtf16(c.argument));
        EXPECT_EQ(actual, expected) << "got \"" << visible(actual) << "\", want \"" << visible(expected) << "\"";
    }
}

TEST(AppLocalizationsTexts, MessageArgumentIsInsertedVerbatim)
{
    // Looks like placeholders on purpose. Filling it in with chained arg() calls, or searching the
    // result again for names in braces, would change it, and count() would then no longer find it
    // whole.
    const QString argument = QStringLiteral("%1 %2 {serverName} \\");
    for (const QString &language : AppLocalizations::supportedLanguages()) {
        const AppLocalizations *table = AppLocalizations::forLanguage(language);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->firstConnectDialogMessage(argument).count(argument), 1) << language.toStdString();
        EXPECT_EQ(table->switchCountryDialogMessage(argument).count(argument), 1) << language.toStdString();
        // The partner text shows the code twice, once after ref= and once after line=; the two
        // dialog messages show their argument exactly once.
        EXPECT_EQ(table->partnerLinkText(argument).count(argument), 2) << language.toStdString();
    }
}

} // namespace
} // namespace orlix
