#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orlix::platform {

// What the host remembers of a running engine, so that after a crash of the
// application the next run can find it: its process, its control API and the
// configuration it runs. Owner-only (0600): it holds the API secret.
struct EngineStateRecord {
    qint64 pid = 0;
    quint64 startTime = 0; // of the process, so that a reused process id is not taken for it
    quint16 port = 0;
    QByteArray secret;
    QString program;
    QString configPath;

    static std::optional<EngineStateRecord> read(const QString &path);
    bool write(const QString &path) const;
};

// Writes `data` to a new file readable and writable by the owner only.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data);
// The same, and readable (never writable) by one group as well: the engine's
// configuration, which the service writes and the engine's user reads.
bool writeGroupReadableFile(const QString &path, const QByteArray &data, unsigned group);

} // namespace orlix::platform
