#pragma once

#include <QString>

namespace orlix {

// The HTTP methods of REST calls. `delete_` because `delete` is a keyword.
enum class RestMethod { get, post, put, patch, delete_ };

inline QString restMethodName(RestMethod method)
{
    switch (method) {
    case RestMethod::get:
        return QStringLiteral("GET");
    case RestMethod::post:
        return QStringLiteral("POST");
    case RestMethod::put:
        return QStringLiteral("PUT");
    case RestMethod::patch:
        return QStringLiteral("PATCH");
    case RestMethod::delete_:
        return QStringLiteral("DELETE");
    }
    return QStringLiteral("GET");
}

} // namespace orlix
