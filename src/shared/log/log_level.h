#pragma once

#include <QString>

namespace orlix {

enum class LogLevel { debug, info, warning, error };

// The level's name in capitals, as log lines print it.
inline QString logLevelTitle(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("DEBUG");
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    case LogLevel::error:
        return QStringLiteral("ERROR");
    }
    return QStringLiteral("UNKNOWN");
}

} // namespace orlix
