/*
 * Converts the build's text constants to QString and parses a build number strictly.
 */
#include "shared/config/client_platform.h"

#include "shared/config/build_config.h"

namespace orlix {

QString clientPlatformName()
{
    return QString::fromLatin1(build::clientPlatform);
}

QString appVersionText()
{
    return QString::fromUtf8(build::appVersion);
}

std::optional<qint64> appBuildNumber(const QString &text)
{
    // Digits only: no sign, no blanks, no hexadecimal.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // At most 18 digits get here, and 999999999999999999 fits in a qint64, so the conversion
    // cannot overflow.
    return text.toLongLong();
}

} // namespace orlix
