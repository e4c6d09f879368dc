/*
 * Writes private files and keeps the record of a running engine as a JSON object in one of them.
 * EngineStateRecord::write replaces the whole file through writeOwnerOnlyFile, and read gives a
 * record back only when the values needed to find the engine again are present. Both file writers
 * remove an incomplete file and answer false.
 */
#include "platform/linux/engine/engine_state_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

namespace orlix::platform {

bool writeOwnerOnlyFile(const QString &path, const QByteArray &data)
{
    // Created anew so that it never exists, even for a moment, with wider rights.
    QFile::remove(path);
    QFile file(path);
    // NewOnly fails if something has appeared at the path since the removal, so data never goes
    // into a file that already existed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool written = file.write(data) == data.size();
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

bool writeGroupReadableFile(const QString &path, const QByteArray &data, unsigned group)
{
    QFile::remove(path);
    QFile file(path);
    // Starts with the owner's rights alone; the -1 passed to fchown below leaves the owner
    // unchanged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // The group first, then its right to read, then the content.
    const bool written = ::fchown(file.handle(), uid_t(-1), gid_t(group)) == 0 &&
                         ::fchmod(file.handle(), S_IRUSR | S_IWUSR | S_IRGRP) == 0 && file.write(data) == data.size();
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

std::optional<EngineStateRecord> EngineStateRecord::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Broken JSON, including a file cut at the 64 KiB limit, gives an empty object, which the
    // checks below turn into no record.
    const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    EngineStateRecord record;
    record.pid = object.value(QStringLiteral("pid")).toInteger();
    // Kept as text because QJsonValue has no unsigned 64-bit integer.
    record.startTime = object.value(QStringLiteral("started")).toString().toULongLong();
    const qint64 port = object.value(QStringLiteral("port")).toInteger();
    // Checked before the cast: 70000 becomes 0 and is refused, where the cast alone would give
    // 4464.
    record.port = port > 0 && port < 65536 ? static_cast<quint16>(port) : 0;
    record.secret = object.value(QStringLiteral("secret")).toString().toLatin1();
    record.program = object.value(QStringLiteral("program")).toString();
    record.configPath = object.value(QStringLiteral("config")).toString();
    // The configuration path is not required, so a record without it is still returned.
    if (record.pid <= 0 || record.startTime == 0 || record.port == 0 || record.secret.isEmpty() ||
        record.program.isEmpty())
        return std::nullopt;
    return record;
}

bool EngineStateRecord::write(const QString &path) const
{
    const QJsonObject object{
        {QStringLiteral("pid"), pid},         {QStringLiteral("started"), QString::number(startTime)},
        {QStringLiteral("port"), port},       {QStringLiteral("secret"), QString::fromLatin1(secret)},
        {QStringLiteral("program"), program}, {QStringLiteral("config"), configPath}};
    return writeOwnerOnlyFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace orlix::platform
