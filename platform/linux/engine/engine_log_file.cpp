/*
 * Creates, trims and searches the engine's log at one path. Each method opens the file anew, so no
 * handle or position is held between calls while the engine goes on writing. The searches read
 * only the end of the log through tail and strip the colour codes before matching.
 */
#include "platform/linux/engine/engine_log_file.h"

#include "platform/linux/engine/engine_state_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace orlix::platform {

namespace {

constexpr qint64 kTailBytes = 64 * 1024;

} // namespace

bool EngineLogFile::create() const
{
    return writeOwnerOnlyFile(path_, {});
}

void EngineLogFile::enforceCap(qint64 maxBytes) const
{
    QFile file(path_);
    if (file.size() <= maxBytes || !file.open(QIODevice::ReadWrite))
        return;
    const qint64 size = file.size();
    // With a cap of 2 MiB and a file of 2.5 MiB, reading starts at 1.5 MiB and the last 1 MiB is
    // kept.
    file.seek(size - maxBytes / 2);
    QByteArray kept = file.readAll();
    // The seek can land inside a line, so the bytes up to the first newline go too; without a
    // newline all of it is kept.
    const qsizetype lineStart = kept.indexOf('\n');
    if (lineStart >= 0)
        kept.remove(0, lineStart + 1);
    // The engine appends (O_APPEND): after the cut its lines land at the new end.
    if (!file.resize(0))
        return;
    file.seek(0);
    file.write(kept);
}

QByteArray EngineLogFile::tail(qint64 bytes) const
{
    QFile log(path_);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    if (log.size() > bytes)
        log.seek(log.size() - bytes);
    return log.readAll();
}

QString EngineLogFile::lastErrorLine() const
{
    return errorLineOf(tail(kTailBytes));
}

bool EngineLogFile::saysStarted() const
{
    static const QRegularExpression started(QStringLiteral("(?:^|\\s)sing-box started"));
    return started.match(QString::fromUtf8(withoutColours(tail(kTailBytes)))).hasMatch();
}

QByteArray EngineLogFile::withoutColours(const QByteArray &output)
{
    static const QRegularExpression colours(QStringLiteral("\x1b\\[[0-9;]*m"));
    return QString::fromUtf8(output).remove(colours).toUtf8();
}

QString EngineLogFile::errorLineOf(const QByteArray &output)
{
    static const QRegularExpression level(
        QStringLiteral("(?:FATAL|ERROR)(?:\\[\\d+\\])?\\s*(?:\\[[^\\]]*\\]\\s*)?(.*)"));
    const QStringList lines = QString::fromUtf8(withoutColours(output)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString first;
    QString last;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = level.match(line);
        if (!match.hasMatch())
            continue;
        // `ERROR[0003] [12 5ms] dns: timeout` gives `dns: timeout`.
        last = match.captured(1).trimmed().left(500);
        if (first.isEmpty())
            first = last;
    }
    if (first.isEmpty())
        return lines.isEmpty() ? QString() : lines.last().trimmed().left(500);
    return last == first ? first : first + QStringLiteral("; ") + last;
}

} // namespace orlix::platform
