/*
 * Splits the in-memory log into engine and application lines and decides how they are copied and
 * coloured.
 */
#include "app/dev/dev_log_lines.h"

namespace orlix::devlogs {

bool isEngineLine(const LogEntry &entry)
{
    // An entry without a name counts as an application line.
    return entry.name && *entry.name == QLatin1String(kEngineLogName);
}

QList<LogEntry> linesOf(const QList<LogEntry> &buffer, bool engine)
{
    QList<LogEntry> lines;
    // Comparing with the flag lets one test serve both screens: an entry lands in exactly one of
    // the two lists, in buffer order.
    for (const LogEntry &entry : buffer)
        if (isEngineLine(entry) == engine)
            lines.append(entry);
    return lines;
}

QString copiedText(const QList<LogEntry> &lines)
{
    QStringList texts;
    for (const LogEntry &entry : lines)
        texts << entry.formatted();
    // No line feed follows the last line; an empty list gives an empty text.
    return texts.join(u'\n');
}

LineLook lineLook(LogLevel level)
{
    switch (level) {
    case LogLevel::error:
        return {QColor::fromRgba(0xFFE57373), QStringLiteral("assets/icons/log_error.svg")}; // red 300
    case LogLevel::warning:
        return {QColor::fromRgba(0xFFFFB74D), QStringLiteral("assets/icons/log_warning.svg")}; // orange 300
    // Both levels leave the switch for the shared look below.
    case LogLevel::debug:
    case LogLevel::info:
        break;
    }
    return {QColor::fromRgba(0xFF40C4FF), QStringLiteral("assets/icons/log_info.svg")}; // light-blue accent
}

QColor engineLineColor()
{
    return QColor::fromRgba(0xFF69F0AE); // light-green accent
}

} // namespace orlix::devlogs
