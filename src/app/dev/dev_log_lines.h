#pragma once

#include "shared/log/log_entry.h"

#include <QColor>
#include <QList>
#include <QString>

namespace orlix::devlogs {

// The engine's lines are the in-memory log's entries of this name; every
// other entry is an application line.
inline constexpr auto kEngineLogName = "singbox";

bool isEngineLine(const LogEntry &entry);
// The screen's lines of the buffer, oldest first.
QList<LogEntry> linesOf(const QList<LogEntry> &buffer, bool engine);
// What the copy button puts on the clipboard: each line formatted, joined
// by line feeds.
QString copiedText(const QList<LogEntry> &lines);

// How an application line looks: its colour and icon by level.
struct LineLook {
    QColor color;
    QString icon;
};
LineLook lineLook(LogLevel level);
// The engine's lines are all of one colour.
QColor engineLineColor();

} // namespace orlix::devlogs
