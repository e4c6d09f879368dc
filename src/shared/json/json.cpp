/*
 * Turns text from outside into a Json value or a readable reason for refusal, and names a value's
 * type without showing its content.
 */
#include "shared/json/json.h"

namespace orlix {

std::expected<Json, QString> parseJson(QByteArrayView text)
{
    // Checked before parsing, so no tree that is too deep is built: 128 open brackets pass, the
    // 129th is refused.
    if (jsonNestsDeeperThan(text))
        return std::unexpected(QStringLiteral("the JSON nests deeper than %1 levels").arg(kMaxJsonDepth));
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, malformed text yields a discarded value instead of a throw.
    if (parsed.is_discarded())
        return std::unexpected(QStringLiteral("the text is not valid JSON"));
    return parsed;
}

QString jsonTypeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("a boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return QStringLiteral("a number");
    case Json::value_t::string:
        return QStringLiteral("a text");
    case Json::value_t::array:
        return QStringLiteral("a list");
    case Json::value_t::object:
        return QStringLiteral("an object");
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("an unknown value");
}

} // namespace orlix
