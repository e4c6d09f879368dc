#pragma once

#include "shared/json/json.h"
#include "shared/record/record.h"

#include <limits>

// The JSON half of the record kernel: the reader and the writer of every kind
// of value and of whole records. Only the files that read or write records
// include it; the rest of a record (equality, hash, text form) needs no JSON
// library and lives in record.h.
namespace orlix::record {

using orlix::jsonTypeName;

inline bool ValueRules<bool>::read(const Json &value, const Path &path)
{
    if (!value.is_boolean())
        throwWrongType(path, value, "a boolean");
    return value.get<bool>();
}

inline Json ValueRules<bool>::write(bool value)
{
    return Json(value);
}

template <WholeNumber T>
T ValueRules<T>::read(const Json &value, const Path &path)
{
    return static_cast<T>(
        readWholeNumber(value, path, qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max())));
}

template <WholeNumber T>
Json ValueRules<T>::write(T value)
{
    return Json(value);
}

inline double ValueRules<double>::read(const Json &value, const Path &path)
{
    return readRealNumber(value, path);
}

inline Json ValueRules<double>::write(double value)
{
    return Json(value);
}

inline QString ValueRules<QString>::read(const Json &value, const Path &path)
{
    if (!value.is_string())
        throwWrongType(path, value, "a text");
    return jsonString(value);
}

inline Json ValueRules<QString>::write(const QString &value)
{
    return Json(value.toStdString());
}

template <typename T>
std::optional<T> ValueRules<std::optional<T>>::read(const Json &value, const Path &path)
{
    if (value.is_null())
        return std::nullopt;
    return ValueRules<T>::read(value, path);
}

template <typename T>
Json ValueRules<std::optional<T>>::write(const std::optional<T> &value)
{
    return value ? ValueRules<T>::write(*value) : Json(nullptr);
}

template <typename T>
QList<T> ValueRules<QList<T>>::read(const Json &value, const Path &path)
{
    if (!value.is_array())
        throwWrongType(path, value, "a list");
    QList<T> list;
    list.reserve(qsizetype(value.size()));
    qsizetype index = 0;
    for (const Json &element : value) {
        list.append(ValueRules<T>::read(element, path.element(index)));
        ++index;
    }
    return list;
}

template <typename T>
Json ValueRules<QList<T>>::write(const QList<T> &list)
{
    Json array = Json::array();
    for (const T &element : list)
        array.push_back(ValueRules<T>::write(element));
    return array;
}

template <typename T>
QMap<QString, T> ValueRules<QMap<QString, T>>::read(const Json &value, const Path &path)
{
    if (!value.is_object())
        throwWrongType(path, value, "an object");
    QMap<QString, T> map;
    for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.key()), ValueRules<T>::read(it.value(), path.member(it.key())));
    return map;
}

template <typename T>
Json ValueRules<QMap<QString, T>>::write(const QMap<QString, T> &map)
{
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[it.key().toStdString()] = ValueRules<T>::write(it.value());
    return object;
}

namespace detail {

template <typename R, typename T>
void readField(R &record, const Json &object, const Field<R, T> &row, const Path &path)
{
    const auto found = object.find(row.key);
    if (found == object.end() || found->is_null())
        return;
    record.*row.member = row.reader ? row.reader(*found) : ValueRules<T>::read(*found, path.member(row.key));
}

} // namespace detail

// Reads a JSON object by R's table; anything but an object throws TypeError.
template <Record R>
R read(const Json &json, const Path &path)
{
    if (!json.is_object())
        throwWrongType(path, json, "an object");
    R record{};
    detail::forEachField<R>([&](const auto &row) { detail::readField(record, json, row, path); });
    return record;
}

template <Record R>
R read(const Json &json)
{
    return read<R>(json, Path{nullptr, {}, -1, R::typeName()});
}

// Every field under its key, in table order; an absent value as null.
template <Record R>
Json write(const R &record)
{
    Json object = Json::object();
    detail::forEachField<R>([&](const auto &row) {
        using T = typename std::decay_t<decltype(row)>::Value;
        object[row.key] = ValueRules<T>::write(record.*row.member);
    });
    return object;
}

template <Record R>
R ValueRules<R>::read(const Json &value, const Path &path)
{
    return record::read<R>(value, path);
}

template <Record R>
Json ValueRules<R>::write(const R &value)
{
    return record::write(value);
}

} // namespace orlix::record

// clang-format off
// A record that is also read from and written to JSON.
#define ORLIX_JSON_RECORD(R)                                                                                           \
    ORLIX_RECORD(R)                                                                                                    \
    static R fromJson(const ::orlix::Json &json) { return ::orlix::record::read<R>(json); }                            \
    ::orlix::Json toJson() const { return ::orlix::record::write(*this); }

// The reader and the writer of a record declared with ORLIX_JSON_RECORD_DECLARED,
// made once in the record's own source file.
#define ORLIX_JSON_RECORD_DEFINITIONS(R)                                                                               \
    R R::fromJson(const ::orlix::Json &json) { return ::orlix::record::read<R>(json); }                                \
    ::orlix::Json R::toJson() const { return ::orlix::record::write(*this); }
// clang-format on
