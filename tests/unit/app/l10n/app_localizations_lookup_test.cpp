/*
 * Checks how a translation table is found: by language code, by QLocale, and from an object in a
 * QML or QObject tree. The code lookup returns null for an unknown language, whereas the locale
 * lookup returns a reference and throws. The other two lead to the same table instances as the
 * code lookup, which is why several checks compare addresses.
 */
#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/localized_texts.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace orlix {
namespace {

TEST(AppLocalizationsLookup, SupportedLanguagesInOfferedOrder)
{
    // The comparison includes the order, so a new language has to be inserted here at its offered
    // position.
    const QStringList expected = {"de", "en", "es", "fr", "ru", "tr"};
    EXPECT_EQ(AppLocalizations::supportedLanguages(), expected);
    for (const QString &code : expected) {
        const AppLocalizations *table = AppLocalizations::forLanguage(code);
        ASSERT_NE(table, nullptr) << code.toStdString();
        EXPECT_EQ(table->localeName(), code);
    }
}

TEST(AppLocalizationsLookup, ForLanguageTakesTheLanguagePartOnly)
{
    struct Case {
        const char16_t *code;
        const char16_t *table; // nullptr: no table
    };
    // The language is the part before the first separator, in either case, and must be exactly two
    // letters: de-AT gives de, while d, deu and _de give nothing. Codes that are well formed but
    // have no table, such as it, also give null.
    const Case cases[] = {
        {u"de", u"de"},   {u"DE", u"de"},         {u"de_AT", u"de"}, {u"de-AT", u"de"}, {u"ru_RU.UTF-8", u"ru"},
        {u"Tr", u"tr"},   {u"fr_CA@euro", u"fr"}, {u"", nullptr},    {u"d", nullptr},   {u"deu", nullptr},
        {u"it", nullptr}, {u"pt_BR", nullptr},    {u"iw", nullptr},  {u"_de", nullptr}, {u"d\u00e9", nullptr},
    };
    for (const auto &c : cases) {
        const AppLocalizations *table = AppLocalizations::forLanguage(c.code);
        const auto code = QString::fromUtf16(c.code).toStdString();
        if (!c.table) {
            EXPECT_EQ(table, nullptr) << code;
            // Skips the name check, which would dereference the null table.
            continue;
        }
        ASSERT_NE(table, nullptr) << code;
        EXPECT_EQ(table->localeName(), QString::fromUtf16(c.table)) << code;
    }
}

TEST(AppLocalizationsLookup, LocaleSupportFollowsTheLanguage)
{
    EXPECT_TRUE(isSupportedLocale(QLocale(QLocale::German, QLocale::Austria)));
    EXPECT_TRUE(isSupportedLocale(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_TRUE(isSupportedLocale(QLocale(QLocale::Russian, QLocale::Ukraine)));
    EXPECT_TRUE(isSupportedLocale(QLocale(QLocale::Turkish)));
    EXPECT_FALSE(isSupportedLocale(QLocale(QLocale::Italian)));
    EXPECT_FALSE(isSupportedLocale(QLocale(QStringLiteral("iw"))));
    EXPECT_FALSE(isSupportedLocale(QLocale::c()));

    const AppLocalizations &austrian = lookupAppLocalizations(QLocale(QLocale::German, QLocale::Austria));
    EXPECT_EQ(austrian.localeName(), u"de");
    // Equal addresses show that the country is ignored and that the shared table is returned, not
    // a copy.
    EXPECT_EQ(&austrian, AppLocalizations::forLanguage(u"de"));
    EXPECT_EQ(lookupAppLocalizations(QLocale(QLocale::Spanish, QLocale::Mexico)).localeName(), u"es");
}

TEST(AppLocalizationsLookup, UnsupportedLocaleRaisesTheFixedError)
{
    try {
        lookupAppLocalizations(QLocale(QLocale::Portuguese));
        // Reached only if the lookup did not throw; FAIL records the failure and leaves the test.
        FAIL() << "no error for Portuguese";
    } catch (const UnsupportedLocaleError &e) {
        const std::string message = e.what();
        const std::string fixed = "AppLocalizations.delegate failed to load unsupported locale \"pt\". This is "
                                  "likely an issue with the localizations generation tool.";
        // Only the fixed beginning is compared, so the request that follows may be reworded as
        // long as it is there.
        EXPECT_EQ(message.substr(0, fixed.size()), fixed);
        EXPECT_GT(message.size(), fixed.size() + 1); // and a request to report it
    }
}

TEST(AppLocalizationsLookup, OfFindsTheNearestTexts)
{
    EXPECT_EQ(AppLocalizations::of(nullptr), nullptr);
    QObject orphan;
    EXPECT_EQ(AppLocalizations::of(&orphan), nullptr);

    LocalizedTexts texts;
    ASSERT_TRUE(texts.setLanguage(u"fr"));
    QObject child(&texts);
    QObject grandChild(&child);
    EXPECT_EQ(AppLocalizations::of(&texts), AppLocalizations::forLanguage(u"fr"));
    // The search climbs the parents, here from grandChild over child to texts.
    EXPECT_EQ(AppLocalizations::of(&grandChild), AppLocalizations::forLanguage(u"fr"));

    // A view object finds the texts of the engine that made it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { property QtObject inner: QtObject {} }", QUrl());
    // Created before the texts are exposed to the engine, so the lookup must find nothing. Both
    // created objects are declared after the engine and are therefore destroyed before it.
    std::unique_ptr<QObject> bare(component.create());
    ASSERT_TRUE(bare) << component.errorString().toStdString();
    EXPECT_EQ(AppLocalizations::of(bare.get()), nullptr);

    texts.exposeTo(engine);
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view);
    auto *inner = view->property("inner").value<QObject *>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(AppLocalizations::of(inner), AppLocalizations::forLanguage(u"fr"));
    // The object found the French table a moment ago and now gets the Turkish one without a second
    // exposeTo(), so the language is looked up at each call and not stored with the object.
    texts.setLanguage(u"tr");
    EXPECT_EQ(AppLocalizations::of(inner), AppLocalizations::forLanguage(u"tr"));
}

} // namespace
} // namespace orlix
