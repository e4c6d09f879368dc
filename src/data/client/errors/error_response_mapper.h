#pragma once

#include "data/client/http/http_response.h"
#include "shared/json/json.h"

namespace orlix {

// Turns the body of an error reply into the messages map of a ServerError.
// The mappers keep no state; fromType hands out shared instances.
class BaseErrorResponseMapper {
public:
    virtual ~BaseErrorResponseMapper() = default;

    // The messages map (a JSON object) for `body`.
    virtual Json map(const ResponseBody &body) const = 0;

    // The mapper for the body's shape: text, numbers and booleans go to
    // LineErrorMapper, arrays to ArrayJsonErrorMapper, objects by their first
    // value (document order) to JsonObjectErrorMapper or JsonArrayErrorMapper.
    // An empty object, or no body at all, has no messages: EmptyErrorMapper.
    static const BaseErrorResponseMapper &fromType(const ResponseBody &body);

    // fromType(body).map(body)
    static Json messagesOf(const ResponseBody &body);
};

// {"error": body}
class LineErrorMapper final : public BaseErrorResponseMapper {
public:
    Json map(const ResponseBody &body) const override;
};

// The object itself: the backend's messages are its values.
class JsonObjectErrorMapper final : public BaseErrorResponseMapper {
public:
    Json map(const ResponseBody &body) const override;
};

// An object whose first value is not a text carries no message we can show:
// an empty map.
class JsonArrayErrorMapper final : public BaseErrorResponseMapper {
public:
    Json map(const ResponseBody &body) const override;
};

// {"error": body} for an array body.
class ArrayJsonErrorMapper final : public BaseErrorResponseMapper {
public:
    Json map(const ResponseBody &body) const override;
};

// An empty map, for an empty object or a missing body.
class EmptyErrorMapper final : public BaseErrorResponseMapper {
public:
    Json map(const ResponseBody &body) const override;
};

} // namespace orlix
