#pragma once

#include "shared/log/log_entry.h"

#include <QList>
#include <QObject>
#include <QProperty>

#include <deque>

namespace orlix {

// The process-wide in-memory developer log that the log screens show. Its
// revision grows by one on every change so that views know when to re-read.
class LogBuffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged BINDABLE bindableRevision)

public:
    static constexpr int kCapacity = 1000;

    static LogBuffer &instance();

    void add(LogEntry entry);
    // Oldest first; with a non-empty tag only the entries of that name.
    QList<LogEntry> snapshot(const QString &tag = {}) const;
    void clear();

    int revision() const { return revision_; }
    QBindable<int> bindableRevision() { return &revision_; }
    int size() const { return static_cast<int>(entries_.size()); }

Q_SIGNALS:
    void revisionChanged();

private:
    explicit LogBuffer(QObject *parent = nullptr) : QObject(parent) {}

    std::deque<LogEntry> entries_;
    Q_OBJECT_BINDABLE_PROPERTY(LogBuffer, int, revision_, &LogBuffer::revisionChanged)
};

} // namespace orlix
