/*
 * Typed reads and writes over one JSON object held in memory. Getters check the stored JSON type
 * before converting, so a wrong type is not mistaken for a default such as an empty string or
 * false. Setters replace whatever the key held before, even a value of another type.
 */
#include "data/preference/preference_values.h"

#include <QJsonArray>

namespace orlix {

std::optional<QString> PreferenceValues::getString(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    // A missing key yields an undefined value, which fails this check too.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> PreferenceValues::getBool(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> PreferenceValues::getInt(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // toInteger answers its fallback for a fraction or a value out of range;
    // two different fallbacks tell that apart from a stored integer.
    const qint64 first = value.toInteger(0);
    // A stored 2.5 gives 0, then 1, so nothing is returned; a stored 0 gives 0 both times and is
    // returned.
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

std::optional<QStringList> PreferenceValues::getStringList(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One element of another type rejects the whole list; an empty array still gives an empty
        // list.
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

void PreferenceValues::setString(const QString &key, const QString &value)
{
    values_.insert(key, value);
}

void PreferenceValues::setBool(const QString &key, bool value)
{
    values_.insert(key, value);
}

void PreferenceValues::setInt(const QString &key, qint64 value)
{
    values_.insert(key, value);
}

void PreferenceValues::setStringList(const QString &key, const QStringList &value)
{
    values_.insert(key, QJsonArray::fromStringList(value));
}

} // namespace orlix
