#pragma once

#include <QMap>
#include <QString>

namespace orlix {

// {"EN": en, "RU": ru}, the plain text standing in for an empty variant.
inline QMap<QString, QString> translationsOf(const QString &en, const QString &ru, const QString &plain)
{
    return {{QStringLiteral("EN"), en.isEmpty() ? plain : en}, {QStringLiteral("RU"), ru.isEmpty() ? plain : ru}};
}

} // namespace orlix
