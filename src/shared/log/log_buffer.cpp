/*
 * Keeps the newest entries in memory and hands out copies, optionally for one name.
 */
#include "shared/log/log_buffer.h"

namespace orlix {

LogBuffer &LogBuffer::instance()
{
    static LogBuffer *buffer = new LogBuffer; // lives for the whole process
    return *buffer;
}

void LogBuffer::add(LogEntry entry)
{
    entries_.push_back(std::move(entry));
    // Entry 1001 drops the oldest.
    while (entries_.size() > static_cast<size_t>(kCapacity))
        entries_.pop_front();
    // Raised after the entries change, so a reader woken by the signal sees the new content.
    revision_ = revision_ + 1;
}

QList<LogEntry> LogBuffer::snapshot(const QString &tag) const
{
    QList<LogEntry> out;
    out.reserve(static_cast<qsizetype>(entries_.size()));
    for (const auto &entry : entries_) {
        if (tag.isEmpty() || (entry.name && *entry.name == tag))
            out.push_back(entry);
    }
    return out;
}

void LogBuffer::clear()
{
    entries_.clear();
    revision_ = revision_ + 1;
}

} // namespace orlix
