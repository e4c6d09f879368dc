/*
 * Converts moments to and from UTC text, leaving parsing to date_utils.
 */
#include "shared/utils/iso_time.h"

#include "shared/utils/date_utils.h"

namespace orlix {

QString formatIsoTime(const QDateTime &moment)
{
    // The appended 'Z' is fixed text, true only because toUTC() runs first.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

std::optional<QDateTime> parseIsoTime(const QString &text)
{
    const auto local = tryParseISODateToLocal(text);
    if (!local)
        return std::nullopt;
    return local->toUTC();
}

} // namespace orlix
