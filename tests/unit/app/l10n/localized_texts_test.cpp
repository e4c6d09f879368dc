/*
 * Checks LocalizedTexts, which offers the texts of the language in force as properties and
 * callable messages to C++ and QML. setLanguage() switches the table and languageChanged tells
 * listeners, which is how QML bindings come to read the new texts. exposeTo() ties one object to
 * an engine and of() finds it again. The QML test therefore exposes its texts before it creates
 * the component.
 */
#include "app/common_ui/kit_setup.h"
#include "app/l10n/localized_texts.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

namespace orlix {
namespace {

TEST(LocalizedTexts, StartsInEnglish)
{
    LocalizedTexts texts;
    EXPECT_EQ(texts.localeName(), u"en");
    EXPECT_EQ(texts.property("localeName").toString(), u"en");
    EXPECT_EQ(texts.property("signIn").toString(), u"Sign in");
}

// Each property name must lead to its own key's text, in every language.
TEST(LocalizedTexts, EveryPlainKeyIsAPropertyOfTheTableInForce)
{
    LocalizedTexts texts;
    for (const QString &language : AppLocalizations::supportedLanguages()) {
        ASSERT_TRUE(texts.setLanguage(language));
        const AppLocalizations &table = *AppLocalizations::forLanguage(language);
        for (int i = 0; i < textKeyCount; ++i) {
            const auto key = static_cast<TextKey>(i);
            const std::string name(AppLocalizations::keyName(key));
            // property() looks the name up at run time and gives an invalid QVariant if there is
            // none. A property must thus be spelled exactly like its key, and a message key must
            // not be a property, since it needs an argument.
            const QVariant value = texts.property(name.c_str());
            if (AppLocalizations::isMessage(key)) {
                EXPECT_FALSE(value.isValid()) << name;
                continue;
            }
            ASSERT_TRUE(value.isValid()) << name;
            EXPECT_EQ(value.toString(), table.text(key)) << language.toStdString() << "." << name;
        }
    }
}

TEST(LocalizedTexts, MessagesAreCallable)
{
    LocalizedTexts texts;
    texts.setLanguage(u"fr");
    QString result;
    // Finds the method by name through the meta-object and returns false if it isn't invokable
    // there.
    ASSERT_TRUE(QMetaObject::invokeMethod(&texts, "firstConnectDialogMessage", Q_RETURN_ARG(QString, result),
                                          Q_ARG(QString, QStringLiteral("Lyon"))));
    EXPECT_EQ(result, QStringLiteral(u"Se connecter au serveur Lyon\u00a0?"));
}

TEST(LocalizedTexts, OnlyARealChangeNotifies)
{
    LocalizedTexts texts;
    QSignalSpy changes(&texts, &AppTextProperties::languageChanged);

    // True means the language is accepted, not that anything changed: English is already in force,
    // so no signal follows.
    EXPECT_TRUE(texts.setLanguage(u"en"));
    EXPECT_EQ(changes.count(), 0);

    EXPECT_TRUE(texts.setLanguage(u"ru"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(texts.property("activeStateTitle").toString(), u"Подключено");

    // Case doesn't matter, so this leads to the Russian table again and counts as no change.
    EXPECT_TRUE(texts.setLanguage(u"RU"));
    EXPECT_EQ(changes.count(), 1);

    // A refused language returns false, sends no signal and leaves Russian in force.
    EXPECT_FALSE(texts.setLanguage(u"it"));
    EXPECT_FALSE(texts.setLanguage(u""));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(texts.localeName(), u"ru");

    // A name with a region falls back to its language, so de_AT selects de.
    EXPECT_TRUE(texts.setLanguage(u"de_AT"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(texts.localeName(), u"de");
}

TEST(LocalizedTexts, QmlBindingsFollowALanguageChange)
{
    // Declared before the engine and so destroyed after it; the bindings can't outlive the texts
    // they read.
    LocalizedTexts texts;
    QQmlEngine engine;
    kit::installKit(engine);
    texts.exposeTo(engine);
    QQmlComponent component(&engine);
    // A method call alone gives a binding nothing to watch. The question binding reads
    // Texts.localeName first, so the change of that property makes it call the message again.
    component.setData(R"(
import QtQml
import Orlix.App
QtObject {
    property string label: Texts.signIn
    property string keyword: Texts.and
    property string question: Texts.localeName, Texts.firstConnectDialogMessage("Oslo")
}
)",
                      QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();

    const AppLocalizationsEn english;
    EXPECT_EQ(view->property("label").toString(), english.signIn());
    // "and" is an operator word in C++, hence the underscore in the C++ name, while QML uses the
    // plain key.
    EXPECT_EQ(view->property("keyword").toString(), english.and_());
    EXPECT_EQ(view->property("question").toString(), english.firstConnectDialogMessage("Oslo"));

    texts.setLanguage(u"tr");
    const AppLocalizationsTr turkish;
    EXPECT_EQ(view->property("label").toString(), turkish.signIn());
    EXPECT_EQ(view->property("keyword").toString(), turkish.and_());
    EXPECT_EQ(view->property("question").toString(), QStringLiteral(u"Oslo sunucusuna bağlanılsın mı?"));
}

// An engine whose texts nobody gave speaks English, and owns that object.
TEST(LocalizedTexts, AnEngineWithoutGivenTextsGetsEnglishOnes)
{
    QQmlEngine engine;
    kit::installKit(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Orlix.App\nQtObject { property string label: Texts.signIn }\n", QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("label").toString(), u"Sign in");
    ASSERT_NE(LocalizedTexts::of(&engine), nullptr);
    EXPECT_EQ(LocalizedTexts::of(&engine)->localeName(), u"en");
}

// Texts that die before their engine leave no dangling pointer behind.
TEST(LocalizedTexts, AnEngineForgetsTextsThatDied)
{
    QQmlEngine engine;
    {
        LocalizedTexts texts;
        texts.exposeTo(engine);
        EXPECT_EQ(LocalizedTexts::of(&engine), &texts);
    }
    EXPECT_EQ(LocalizedTexts::of(&engine), nullptr);
    // A null engine is allowed and also yields null.
    EXPECT_EQ(LocalizedTexts::of(nullptr), nullptr);
}

} // namespace
} // namespace orlix
