#include "data/preference/key_value_store.h"

#include "shared/json/json_limits.h"
#include "shared/log/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("KeyValueStore");

// A name beside the file that is not taken yet, so an earlier aside copy made
// in the same second is never overwritten.
QString asideName(const QString &filePath)
{
    const QString base = filePath + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Keeps an unreadable file for inspection instead of overwriting it with the
// next save.
void moveAside(const QString &filePath, const QString &problem)
{
    const QString aside = asideName(filePath);
    if (QFile::rename(filePath, aside)) {
        Log::e(QStringLiteral("Preference file %1 is unusable (%2); moved it to %3 and started empty")
                   .arg(filePath, problem, aside),
               kLogName, ErrorObject::fromText(problem), StackTrace::capture());
    } else {
        Log::e(QStringLiteral("Preference file %1 is unusable (%2) and could not be moved aside; started empty")
                   .arg(filePath, problem),
               kLogName, ErrorObject::fromText(problem), StackTrace::capture());
    }
}

} // namespace

std::shared_ptr<KeyValueStore> KeyValueStore::load(const QString &filePath)
{
    std::shared_ptr<KeyValueStore> store(new KeyValueStore(filePath));
    const QFileInfo info(filePath);
    if (!info.exists())
        return store;
    if (!info.isFile()) {
        Log::e(QStringLiteral("Preference path %1 is not a file; started empty").arg(filePath), kLogName,
               ErrorObject::fromText(QStringLiteral("not a file")), StackTrace::capture());
        return store;
    }

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(filePath, QStringLiteral("cannot be read: ") + file.errorString());
        return store;
    }
    const QByteArray content = file.readAll();
    file.close();

    if (jsonNestsDeeperThan(content)) {
        moveAside(filePath, QStringLiteral("nested deeper than %1 levels").arg(kMaxJsonDepth));
        return store;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        moveAside(filePath, QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
        return store;
    }
    if (!document.isObject()) {
        moveAside(filePath, QStringLiteral("not a JSON object"));
        return store;
    }
    store->values_ = document.object();
    return store;
}

QString KeyValueStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

bool KeyValueStore::contains(const QString &key) const
{
    return values_.contains(key);
}

QStringList KeyValueStore::keys() const
{
    return values_.keys();
}

std::optional<QString> KeyValueStore::getString(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> KeyValueStore::getBool(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> KeyValueStore::getInt(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // toInteger answers its fallback for a fraction or a value out of range;
    // two different fallbacks tell that apart from a stored integer.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

std::optional<QStringList> KeyValueStore::getStringList(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

bool KeyValueStore::setString(const QString &key, const QString &value)
{
    return put(key, QJsonValue(value));
}

bool KeyValueStore::setBool(const QString &key, bool value)
{
    return put(key, QJsonValue(value));
}

bool KeyValueStore::setInt(const QString &key, qint64 value)
{
    return put(key, QJsonValue(value));
}

bool KeyValueStore::setStringList(const QString &key, const QStringList &value)
{
    return put(key, QJsonValue(QJsonArray::fromStringList(value)));
}

bool KeyValueStore::remove(const QString &key)
{
    const auto previous = values_.constFind(key);
    if (previous == values_.constEnd())
        return true;
    const QJsonValue old = previous.value();
    values_.remove(key);
    if (save())
        return true;
    values_.insert(key, old);
    return false;
}

bool KeyValueStore::put(const QString &key, const QJsonValue &value)
{
    const auto previous = values_.constFind(key);
    const std::optional<QJsonValue> old =
        previous == values_.constEnd() ? std::nullopt : std::optional<QJsonValue>(previous.value());
    values_.insert(key, value);
    if (save())
        return true;
    if (old)
        values_.insert(key, *old);
    else
        values_.remove(key);
    return false;
}

bool KeyValueStore::save() const
{
    const QFileInfo info(filePath_);
    if (!QDir().mkpath(info.absolutePath())) {
        Log::w(QStringLiteral("Cannot create the folder of %1").arg(filePath_), kLogName);
        return false;
    }
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::w(QStringLiteral("Cannot write %1: %2").arg(filePath_, file.errorString()), kLogName);
        return false;
    }
    // The file holds the encrypted access token and its IVs: owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray content = QJsonDocument(values_).toJson(QJsonDocument::Indented);
    if (file.write(content) != content.size() || !file.commit()) {
        Log::w(QStringLiteral("Cannot save %1: %2").arg(filePath_, file.errorString()), kLogName);
        return false;
    }
    return true;
}

} // namespace orlix
