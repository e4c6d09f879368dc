/*
 * Type-checks the side keys of a data envelope and maps the replies whose data is not wanted. The
 * mapper insists on an object body first, then runs the key checks and returns an empty value.
 */
#include "data/client/envelopes/success_response_mappers.h"

namespace orlix {

namespace envelope_detail {

namespace {

// The expected type arrives as a pointer to one of the JSON class's own tests. {"success": 1}
// throws, since 1 is not a boolean.
void checkKey(const Json &object, const char *key, bool (Json::*isExpected)() const noexcept, const char *expected)
{
    const Json *value = presentMember(object, key);
    if (value && !(value->*isExpected)())
        throwTypeMismatch(QStringLiteral("\"%1\"").arg(QLatin1String(key)), *value, QLatin1String(expected));
}

} // namespace

void checkDataEnvelope(const Json &object)
{
    checkKey(object, "status", &Json::is_number, "a number");
    checkKey(object, "success", &Json::is_boolean, "a boolean");
    checkKey(object, "errors", &Json::is_string, "a text");
    checkKey(object, "message", &Json::is_string, "a text");
}

} // namespace envelope_detail

DataWithoutDataResponse DataJsonObjectWithoutDataResponseMapper::map(const ResponseBody &body)
{
    const Json *object = envelope_detail::objectBody(body);
    if (!object)
        envelope_detail::throwBodyMismatch(body, QStringLiteral("an object"));
    // Only types are checked, so "success": false passes.
    envelope_detail::checkDataEnvelope(*object);
    return {};
}

} // namespace orlix
