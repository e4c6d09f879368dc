#pragma once

#include "data/client/http/http_response.h"
#include "shared/json/json.h"

#include <QString>

#include <optional>

namespace orlix::envelope_detail {

// Shape checks shared by the envelope readers. Their messages name keys and
// types, never values: a reply may hold personal data.

using orlix::jsonTypeName;
// jsonTypeName of a JSON body; "empty", "a text" or "raw bytes" otherwise.
QString bodyTypeName(const ResponseBody &body);

// The JSON object of the body, or null when the body is anything else.
const Json *objectBody(const ResponseBody &body);

// The value of `key` in `object`; nothing when the key is missing or null.
const Json *presentMember(const Json &object, const char *key);

// Throws TypeError: "<what> is <actual type>, expected <expected>".
[[noreturn]] void throwTypeMismatch(const QString &what, const Json &actual, const QString &expected);
[[noreturn]] void throwBodyMismatch(const ResponseBody &body, const QString &expected);

} // namespace orlix::envelope_detail
