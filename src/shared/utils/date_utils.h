#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orlix {

// Reads a backend ISO 8601 date-time and answers it in local time. A text
// without a zone designator ("Z", "+05:30", "+0530") is taken as UTC, since
// that is what the backend sends. Blank or unreadable texts, and dates without
// a time, answer nothing.
std::optional<QDateTime> tryParseISODateToLocal(const QString &text);

} // namespace orlix
