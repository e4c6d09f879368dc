/*
 * Converts log levels to texts and back through one table, whose order must follow the
 * ClientLogLevel enumerators.
 */
#include "domain/entity/client_log_level.h"

#include <array>

namespace orlix {

namespace {
constexpr std::array kNames{"debug", "info", "warn", "error"};
}

QString clientLogLevelName(ClientLogLevel level)
{
    return QLatin1String(kNames.at(std::size_t(level)));
}

std::optional<ClientLogLevel> clientLogLevelFromName(const QString &name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // The comparison is case-sensitive: "Warn" finds nothing.
        if (name == QLatin1String(kNames[i]))
            return ClientLogLevel(i);
    }
    return std::nullopt;
}

} // namespace orlix
