#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orlix {

// A moment as ISO 8601 in UTC with milliseconds: "2026-12-17T02:06:27.123Z".
// (A QDateTime holds no microseconds, so the three further digits the wire
// allows never appear.)
QString formatIsoTime(const QDateTime &moment);

// An ISO 8601 date-time in UTC; a text without a zone is taken as UTC.
// Nothing for a blank or unreadable text.
std::optional<QDateTime> parseIsoTime(const QString &text);

} // namespace orlix
