/*
 * Finds the text table for a language, given a code, a QLocale or a QObject that belongs to a
 * view. Codes are first reduced to a lower-case language part, so "de_AT", "DE" and "de" lead to
 * the same table. The QLocale functions turn the locale into such a code and go through the same
 * search. An unknown language gives null from forLanguage(), but an UnsupportedLocaleError from
 * lookupAppLocalizations().
 */
#include "app/l10n/app_localizations_lookup.h"

#include "app/l10n/localized_texts.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace orlix {

namespace {

// The language part of a code or locale name, lower-case, with the deprecated
// codes replaced the way the locale machinery replaces them. Empty when the
// text does not start with a language code.
QString canonicalLanguage(QStringView code)
{
    qsizetype end = 0;
    while (end < code.size() && code[end] != u'_' && code[end] != u'-' && code[end] != u'.' && code[end] != u'@')
        ++end;
    const QStringView language = code.first(end);
    // Rejects an empty text, and also "C" and "POSIX", which are locale names without a language.
    if (language.size() < 2 || language.size() > 3)
        return {};
    for (QChar c : language) {
        // isLetter() alone would accept letters of other scripts, such as Cyrillic.
        if (c.unicode() > 0x7F || !c.isLetter())
            return {};
    }
    const QString lower = language.toString().toLower();
    if (lower == u"iw")
        return QStringLiteral("he");
    if (lower == u"in")
        return QStringLiteral("id");
    if (lower == u"ji")
        return QStringLiteral("yi");
    if (lower == u"jw")
        return QStringLiteral("jv");
    if (lower == u"mo")
        return QStringLiteral("ro");
    return lower;
}

QString languageCode(const QLocale &locale)
{
    return QLocale::languageToCode(locale.language());
}

} // namespace

// Not derived from the tables in forLanguage(): a new language has to be added in both places.
const QStringList &AppLocalizations::supportedLanguages()
{
    static const QStringList languages = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                          QStringLiteral("fr"), QStringLiteral("ru"), QStringLiteral("tr")};
    return languages;
}

const AppLocalizations *AppLocalizations::forLanguage(QStringView code)
{
    // Built on the first call and kept until the process ends, so callers may store the returned
    // pointer and compare pointers to detect a change of language, as
    // LocalizedTexts::setLanguage() does.
    static const AppLocalizationsDe de;
    static const AppLocalizationsEn en;
    static const AppLocalizationsEs es;
    static const AppLocalizationsFr fr;
    static const AppLocalizationsRu ru;
    static const AppLocalizationsTr tr;
    static const AppLocalizations *const tables[] = {&de, &en, &es, &fr, &ru, &tr};

    const QString language = canonicalLanguage(code);
    for (const AppLocalizations *table : tables) {
        if (table->localeName() == language)
            return table;
    }
    return nullptr;
}

const AppLocalizations *AppLocalizations::of(const QObject *context)
{
    // Starts at the object itself, so the nearest texts win over those of the engine. With a null
    // context the loop is skipped and the result is null.
    for (const QObject *object = context; object; object = object->parent()) {
        if (const auto *texts = qobject_cast<const LocalizedTexts *>(object))
            return &texts->table();
    }
    // A view finds the texts of the engine that made it.
    if (const LocalizedTexts *texts = LocalizedTexts::of(context ? qmlEngine(context) : nullptr))
        return &texts->table();
    return nullptr;
}

bool isSupportedLocale(const QLocale &locale)
{
    return AppLocalizations::forLanguage(languageCode(locale)) != nullptr;
}

const AppLocalizations &lookupAppLocalizations(const QLocale &locale)
{
    if (const AppLocalizations *table = AppLocalizations::forLanguage(languageCode(locale)))
        return *table;
    // QLocale gives the C locale the BCP 47 name "en", which would name a supported language in
    // the error. Other names get underscores: "pt-PT" is shown as "pt_PT".
    const QString shown = locale.language() == QLocale::C ? locale.name() : locale.bcp47Name().replace(u'-', u'_');
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". This is likely an "
                       "issue with the localizations generation tool. Please report it together with a small "
                       "app that shows the problem and the generator configuration that was used.")
            .arg(shown)
            .toStdString());
}

} // namespace orlix
