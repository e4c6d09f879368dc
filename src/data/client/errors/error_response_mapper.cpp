/*
 * Reduces an error reply's body, whatever its shape, to a JSON object of messages. messagesOf lets
 * fromType choose a mapper by shape and then runs it on the same body. The outcome is the body
 * wrapped under "error", the body itself, or an empty object.
 */
#include "data/client/errors/error_response_mapper.h"

namespace orlix {

namespace {

// The body as one JSON value: no body is null, raw bytes are read as UTF-8.
Json bodyAsJson(const ResponseBody &body)
{
    if (const auto *json = std::get_if<Json>(&body))
        return *json;
    if (const auto *text = std::get_if<QString>(&body))
        return toJson(*text);
    if (const auto *bytes = std::get_if<QByteArray>(&body))
        return toJson(QString::fromUtf8(*bytes));
    return nullptr;
}

// The text "Bad gateway" becomes {"error": "Bad gateway"}; an array is wrapped whole in the same
// way.
Json errorMessage(const ResponseBody &body)
{
    Json messages = Json::object();
    messages["error"] = bodyAsJson(body);
    return messages;
}

} // namespace

const BaseErrorResponseMapper &BaseErrorResponseMapper::fromType(const ResponseBody &body)
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid for callers.
    static const LineErrorMapper line;
    static const JsonObjectErrorMapper object;
    static const JsonArrayErrorMapper objectWithoutText;
    static const ArrayJsonErrorMapper array;
    static const EmptyErrorMapper empty;

    const auto *json = std::get_if<Json>(&body);
    // Only a body that holds nothing counts as missing here. A text or byte body of length zero
    // still goes to the line mapper.
    if (!json)
        return std::holds_alternative<std::monostate>(body) ? static_cast<const BaseErrorResponseMapper &>(empty)
                                                            : line;
    if (json->is_null())
        return empty;
    if (json->is_array())
        return array;
    if (json->is_object()) {
        if (json->empty())
            return empty;
        // The empty case is handled above because begin() of an empty object must not be
        // dereferenced. Only the first value decides: {"email": "taken", "code": 5} is passed on
        // whole, while {"code": 5, "email": "taken"} ends as an empty map.
        return json->begin()->is_string() ? static_cast<const BaseErrorResponseMapper &>(object) : objectWithoutText;
    }
    return line;
}

Json BaseErrorResponseMapper::messagesOf(const ResponseBody &body)
{
    return fromType(body).map(body);
}

Json LineErrorMapper::map(const ResponseBody &body) const
{
    return errorMessage(body);
}

Json JsonObjectErrorMapper::map(const ResponseBody &body) const
{
    const auto *json = std::get_if<Json>(&body);
    return json && json->is_object() ? *json : Json::object();
}

Json JsonArrayErrorMapper::map(const ResponseBody &) const
{
    return Json::object();
}

Json ArrayJsonErrorMapper::map(const ResponseBody &body) const
{
    return errorMessage(body);
}

Json EmptyErrorMapper::map(const ResponseBody &) const
{
    return Json::object();
}

} // namespace orlix
