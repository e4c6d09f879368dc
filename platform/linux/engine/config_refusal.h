#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orlix::platform::config_refusal {

// The checks of a downloaded engine configuration answer a refusal text, or
// none. A refusal names the key path and why, never the value: the
// configuration carries credentials.
using Refusal = std::optional<QString>;

inline QString refusal(const QString &path, const char *why)
{
    return QStringLiteral("config refused: %1 %2").arg(path, QLatin1String(why));
}

inline bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A list of objects, or nothing; anything else the engine would refuse too.
inline Refusal requireListOfObjects(const QJsonObject &parent, const QString &key, const QString &path)
{
    const QJsonValue value = parent.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isArray())
        return QStringLiteral("decode config: %1 is not a list").arg(path);
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            return QStringLiteral("decode config: %1 holds an item that is not an object").arg(path);
    }
    return std::nullopt;
}

} // namespace orlix::platform::config_refusal
