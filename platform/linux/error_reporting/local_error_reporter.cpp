/*
 * Appends each captured report as one JSON line to a local file, keeping at most one older file
 * beside it. init() switches capturing on or off and sets the environment written into the lines;
 * before it runs, capture() drops everything. One mutex covers both the settings and the file
 * work, so captures from several threads neither mix their lines nor collide while the files are
 * swapped.
 */
#include "platform/linux/error_reporting/local_error_reporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace orlix::platform {

namespace {

// The limit counts UTF-16 units, not bytes: a text of 9000 units keeps its first 8192, which may
// take more bytes than that in the file.
QString bounded(const QString &text)
{
    return text.size() <= LocalErrorReporter::kMaxTextChars ? text : text.left(LocalErrorReporter::kMaxTextChars);
}

} // namespace

QString LocalErrorReporter::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/error-reports.jsonl");
}

LocalErrorReporter::LocalErrorReporter(QString filePath, qint64 maxBytes)
    : filePath_(std::move(filePath)), maxBytes_(maxBytes)
{
}

void LocalErrorReporter::init(const QString &dsn, const QString &environment) noexcept
{
    std::lock_guard lock(mutex_);
    // The DSN serves only as a switch: it is not stored, and an empty one turns capturing off.
    enabled_ = !dsn.isEmpty();
    environment_ = environment;
}

bool LocalErrorReporter::isEnabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

void LocalErrorReporter::capture(const ErrorReport &report) noexcept
{
    try {
        std::lock_guard lock(mutex_);
        if (!enabled_)
            return;
        QJsonObject line{
            {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
            {QStringLiteral("environment"), environment_},
            {QStringLiteral("level"), report.fatal ? QStringLiteral("fatal") : QStringLiteral("error")},
            {QStringLiteral("error"), bounded(report.error)},
            {QStringLiteral("stack"), bounded(report.stack)},
        };
        if (report.reason)
            line.insert(QStringLiteral("contexts"),
                        QJsonObject{{QStringLiteral("app_log"),
                                     QJsonObject{{QStringLiteral("reason"), bounded(*report.reason)}}}});
        // Compact JSON has no line breaks and escapes those inside strings, so a multi-line stack
        // still takes one line.
        append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    } catch (...) {
        // A report that cannot be kept is dropped (see the interface).
    }
}

// Runs with mutex_ held by capture().
void LocalErrorReporter::append(const QByteArray &line)
{
    QDir().mkpath(QFileInfo(filePath_).path());
    // With a limit of 1048576 and a file of 1048000 bytes, a line of 576 still fits and one of 577
    // moves the file aside. A line longer than the whole limit is still written, to a new file.
    if (QFileInfo(filePath_).size() + line.size() > maxBytes_ && QFileInfo::exists(filePath_)) {
        const QString previous = filePath_ + QStringLiteral(".1");
        // QFile::rename() does not replace an existing file, so the older one has to go first.
        QFile::remove(previous);
        QFile::rename(filePath_, previous);
    }
    QFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line);
}

} // namespace orlix::platform
