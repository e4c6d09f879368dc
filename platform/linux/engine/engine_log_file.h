#pragma once

#include <QByteArray>
#include <QString>

namespace orlix::platform {

// The engine's standard error, kept in the working folder: created owner-only
// (the engine may log addresses and credentials at a verbose level), opened
// by the engine for appending, and kept under a size cap by dropping its
// older half, whatever level the configuration asks for.
class EngineLogFile {
public:
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    explicit EngineLogFile(QString path) : path_(std::move(path)) {}

    const QString &path() const { return path_; }

    // A new, empty, owner-only file.
    bool create() const;
    // Drops the older half (from a line start) once the file passes `maxBytes`.
    // Lines the engine writes during the cut may be lost; the log is a
    // diagnostic, its bound is not.
    void enforceCap(qint64 maxBytes = kMaxBytes) const;
    // The engine's own words for why it failed, from the end of the log: see
    // errorLineOf.
    QString lastErrorLine() const;
    // Whether the engine wrote that it has started all its services.
    bool saysStarted() const;

    // The first FATAL or ERROR line, without colours and log prefix, and the
    // last one after it when that says something else: the engine names a
    // refused feature first ("legacy special outbounds is deprecated …") and
    // ends with a line that does not. The last line when there is none.
    static QString errorLineOf(const QByteArray &output);
    static QByteArray withoutColours(const QByteArray &output);

private:
    QByteArray tail(qint64 bytes) const;

    QString path_;
};

} // namespace orlix::platform
