/*
 * Gives a text without a zone at its end a Z before parsing, since Qt would otherwise read it as
 * local time, then converts the moment to local time.
 */
#include "shared/utils/date_utils.h"

#include <QRegularExpression>

namespace orlix {

std::optional<QDateTime> tryParseISODateToLocal(const QString &text)
{
    QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // \z rather than $: PCRE's $ also matches before a final newline.
    static const QRegularExpression zoneDesignator(QStringLiteral(R"((Z|[+-]\d{2}:?\d{2})\z)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    // A bare date such as 2024-05-01 gets the Z too and then fails to parse.
    if (!zoneDesignator.match(value).hasMatch())
        value += QLatin1Char('Z');
    const QDateTime parsed = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

} // namespace orlix
