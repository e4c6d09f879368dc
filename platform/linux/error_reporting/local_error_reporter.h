#pragma once

#include "platform/api/error_reporter.h"

#include <QString>

#include <mutex>

namespace orlix::platform {

// Keeps reports as JSON lines in a local file, since Linux builds have no
// error-reporting client. The file is bounded: when a report would take it
// past its size, it moves aside to "<file>.1" (replacing the older one) and a
// new file starts. Each text of a report is cut to a bounded length.
class LocalErrorReporter final : public ErrorReporter {
public:
    static constexpr qint64 kDefaultMaxBytes = 1024 * 1024;
    static constexpr int kMaxTextChars = 8 * 1024;

    // The file in the application's data folder.
    static QString defaultFilePath();

    explicit LocalErrorReporter(QString filePath, qint64 maxBytes = kDefaultMaxBytes);

    void init(const QString &dsn, const QString &environment) noexcept override;
    void capture(const ErrorReport &report) noexcept override;

    bool isEnabled() const;
    QString filePath() const { return filePath_; }

private:
    void append(const QByteArray &line);

    const QString filePath_;
    const qint64 maxBytes_;
    mutable std::mutex mutex_;
    bool enabled_ = false;
    QString environment_;
};

} // namespace orlix::platform
