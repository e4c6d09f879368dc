/*
 * Turns the shared table of language entries into rows for the language page and into single
 * values for QML. Languages cross into QML as plain integers, and numbers coming back are looked
 * up in the same table, with English as the fallback.
 */
#include "app/settings/language_rows.h"

#include <QVariantMap>

namespace orlix {

namespace {

// Compares as integers, so an unknown number is never cast to the enum: a value that no entry has
// ends at English.
const LanguageFlagInfo &infoOrEnglish(int language)
{
    for (const LanguageFlagInfo &entry : languageFlagInfos())
        if (int(entry.language) == language)
            return entry;
    return info(LanguageFlags::English);
}

} // namespace

QList<LanguageRow> languageRows()
{
    QList<LanguageRow> rows;
    for (const LanguageFlagInfo &entry : languageFlagInfos())
        rows.append({entry.language, fetchName(entry.language), QString::fromLatin1(entry.flagCode)});
    return rows;
}

QVariantList LanguageRows::rows() const
{
    QVariantList list;
    // The integer under "language" is the one code() and flagCode() accept back.
    for (const LanguageRow &row : languageRows())
        list.append(QVariantMap{{QStringLiteral("language"), int(row.language)},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("flagCode"), row.flagCode}});
    return list;
}

QString LanguageRows::code(int language) const
{
    return QString::fromLatin1(infoOrEnglish(language).code);
}

QString LanguageRows::flagCode(int language) const
{
    return QString::fromLatin1(infoOrEnglish(language).flagCode);
}

} // namespace orlix
