/*
 * Reads typed members of a JSON object for the endpoint records. Each reader looks its member up,
 * returns the default when there is none, and otherwise checks the JSON type before converting.
 * Callers run requireObject first: a lookup in an array or a text finds nothing, so such a value
 * would pass for a record of defaults.
 */
#include "data/endpoints/endpoint_json_fields.h"

#include "shared/exceptions/error_categories.h"

#include <limits>

namespace orlix::endpoint_json {

namespace {

QString typeName(const Json &value)
{
    return QString::fromLatin1(value.type_name());
}

[[noreturn]] void mismatch(const char *where, const char *key, const char *expected, const Json &value)
{
    throw TypeError(QStringLiteral("%1.%2: expected %3, got %4")
                        .arg(QLatin1String(where), QLatin1String(key), QLatin1String(expected), typeName(value)));
}

// The pointer leads into `object`, so it must not outlive it.
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

void requireObject(const Json &json, const char *record)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(record), typeName(json)));
}

QString text(const Json &object, const char *key, const char *where)
{
    const Json *value = member(object, key);
    if (!value)
        return {};
    if (!value->is_string())
        mismatch(where, key, "a text", *value);
    return jsonString(*value);
}

qint64 integer(const Json &object, const char *key, const char *where)
{
    const Json *value = member(object, key);
    if (!value)
        return 0;
    // Parsed numbers without a minus sign are stored unsigned: 3 comes this way, -3 goes on below.
    // Without the range check, 9223372036854775808 would turn negative in the cast.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            mismatch(where, key, "a 64-bit integer", *value);
        return static_cast<qint64>(number);
    }
    // Refuses 3.0 as well, since it is stored as a floating-point number.
    if (!value->is_number_integer())
        mismatch(where, key, "an integer", *value);
    return value->get<qint64>();
}

QStringList texts(const Json &object, const char *key, const char *where)
{
    const Json *value = member(object, key);
    if (!value)
        return {};
    if (!value->is_array())
        mismatch(where, key, "a list", *value);
    QStringList list;
    list.reserve(static_cast<qsizetype>(value->size()));
    for (const Json &element : *value) {
        // Stricter than for the member itself: a null list gives an empty one, but ["a", null]
        // throws.
        if (!element.is_string())
            mismatch(where, key, "a list of texts", element);
        list << jsonString(element);
    }
    return list;
}

Json toJson(const QStringList &list)
{
    Json array = Json::array();
    for (const QString &item : list)
        array.push_back(orlix::toJson(item));
    return array;
}

QString listText(const QStringList &list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace orlix::endpoint_json
