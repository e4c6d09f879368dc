/*
 * Classifies a reply body or JSON member and words the TypeError raised when it has the wrong
 * type. The lookups hand back pointers into the caller's JSON rather than copies, so a result is
 * usable only while that JSON stays alive and unchanged.
 */
#include "data/client/envelopes/json_shape.h"

#include "shared/exceptions/error_categories.h"

namespace orlix::envelope_detail {

QString bodyTypeName(const ResponseBody &body)
{
    if (const auto *json = std::get_if<Json>(&body))
        return jsonTypeName(*json);
    if (std::holds_alternative<QString>(body))
        return QStringLiteral("a text");
    if (std::holds_alternative<QByteArray>(body))
        return QStringLiteral("raw bytes");
    return QStringLiteral("empty");
}

const Json *objectBody(const ResponseBody &body)
{
    const auto *json = std::get_if<Json>(&body);
    return json && json->is_object() ? json : nullptr;
}

const Json *presentMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // The end check comes before the dereference. A missing key and an explicit null both give
    // nullptr, so {"page": null} reads like {}.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

void throwTypeMismatch(const QString &what, const Json &actual, const QString &expected)
{
    throw TypeError(what + QStringLiteral(" is ") + jsonTypeName(actual) + QStringLiteral(", expected ") + expected);
}

void throwBodyMismatch(const ResponseBody &body, const QString &expected)
{
    throw TypeError(QStringLiteral("the reply body is ") + bodyTypeName(body) + QStringLiteral(", expected ") +
                    expected);
}

} // namespace orlix::envelope_detail
