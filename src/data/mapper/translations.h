#pragma once

#include "shared/utils/display_text.h"

#include <QMap>
#include <QString>

namespace orlix {

// {"EN": en, "RU": ru}, the plain text standing in for an empty variant.
inline QMap<QString, QString> translationsOf(const QString &en, const QString &ru, const QString &plain)
{
    return {{QStringLiteral("EN"), en.isEmpty() ? plain : en}, {QStringLiteral("RU"), ru.isEmpty() ? plain : ru}};
}

// Each translation made fit to show (displayText).
inline QMap<QString, QString> shownTranslations(const QMap<QString, QString> &translations, qsizetype maxChars,
                                                TextLines lines = TextLines::single)
{
    QMap<QString, QString> shown;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it)
        shown.insert(it.key(), displayText(it.value(), maxChars, lines));
    return shown;
}

} // namespace orlix
