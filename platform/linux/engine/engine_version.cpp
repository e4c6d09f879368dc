/*
 * Turns the output of the engine's version command into an EngineVersion. The first line must
 * match as a whole or there is no result, while the tags are optional and come from the first
 * `Tags: ` line.
 */
#include "platform/linux/engine/engine_version.h"

#include <QRegularExpression>

namespace orlix::platform {

namespace {

// Far longer than the command's few lines; the rest is not read.
constexpr qsizetype kMaxOutput = 16 * 1024;

} // namespace

std::optional<EngineVersion> EngineVersion::parse(const QByteArray &output)
{
    static const QRegularExpression first(
        QStringLiteral("^sing-box version (([0-9]{1,4})\\.([0-9]{1,4})\\.([0-9]{1,6})([-+][0-9A-Za-z.+-]{1,64})?)$"));
    static const QRegularExpression tagName(QStringLiteral("^[0-9A-Za-z_.-]{1,64}$"));
    const QStringList lines = QString::fromUtf8(output.left(kMaxOutput)).split(QLatin1Char('\n'));
    const QRegularExpressionMatch match = first.match(lines.value(0).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    EngineVersion version;
    version.text = match.captured(1);
    // `1.12.0-beta.1` gives 1, 12 and 0; the suffix stays only in `text`. The pattern's digit
    // limits keep each number within an int.
    version.major = match.captured(2).toInt();
    version.minor = match.captured(3).toInt();
    version.patch = match.captured(4).toInt();
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("Tags: ")))
            continue;
        for (const QString &tag : line.mid(6).trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // A tag with other characters is skipped without refusing the version, and tags beyond
            // 64 are dropped.
            if (tagName.match(tag.trimmed()).hasMatch() && version.tags.size() < 64)
                version.tags << tag.trimmed();
        }
        break;
    }
    return version;
}

} // namespace orlix::platform
