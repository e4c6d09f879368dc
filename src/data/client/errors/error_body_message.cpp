/*
 * Builds the text shown for a failed call out of the backend's JSON error body. jsonObjectBody
 * rethrows the failure to learn its type and copies the body out, errorText and issueTexts each
 * read one part of that copy, and errorBodyMessageText joins the two. A missing or oddly shaped
 * part counts as empty, so the other part still shows.
 */
#include "data/client/errors/error_body_message.h"

#include "data/client/http/http_request_error.h"
#include "shared/json/json.h"

#include <QStringList>

#include <optional>

namespace orlix {

namespace {

// The result points into `object` and is valid only as long as that value lives unchanged. Callers
// check beforehand that they pass an object.
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The backend sends texts; anything else is shown as its JSON.
QString asText(const Json &value)
{
    return value.is_string() ? jsonString(value) : jsonText(value);
}

// {"_error": {"message": {"name": "is required", "field": "email"}}} gives "email is required";
// without a name it gives "email Unknown error".
QString errorText(const Json &body)
{
    const Json *error = member(body, "_error");
    if (!error || !error->is_object())
        return {};
    const Json *message = member(*error, "message");
    if (!message)
        return {};
    if (message->is_string())
        return jsonString(*message);
    if (!message->is_object())
        return {};
    const Json *name = member(*message, "name");
    QString text = name && !name->is_null() ? asText(*name) : QStringLiteral("Unknown error");
    const Json *field = member(*message, "field");
    if (field && !field->is_null()) {
        const QString fieldText = asText(*field);
        if (!fieldText.isEmpty())
            text = fieldText + QLatin1Char(' ') + text;
    }
    return text;
}

// The non-null "_issues" values in order; nothing when there are none.
QStringList issueTexts(const Json &body)
{
    const Json *issues = member(body, "_issues");
    if (!issues || !issues->is_object())
        return {};
    QStringList parts;
    for (const auto &[key, value] : issues->items()) {
        if (!value.is_null())
            parts << asText(value);
    }
    return parts;
}

std::optional<Json> jsonObjectBody(std::exception_ptr failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so this test has to come first.
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpRequestError &transport) {
        const auto &response = transport.response();
        const Json *json = response ? response->json() : nullptr;
        if (json && json->is_object())
            return *json;
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QString errorBodyMessageText(std::exception_ptr failure)
{
    try {
        const std::optional<Json> body = jsonObjectBody(failure);
        if (!body)
            return {};
        QString text = errorText(*body);
        const QStringList issues = issueTexts(*body);
        if (!issues.isEmpty()) {
            const QString joined = issues.join(QStringLiteral(", "));
            // "email is required" with the issues "too short" and "too old" becomes "email is
            // required, too short, too old"; the separator is left out when there is no error
            // text.
            text = text.isEmpty() ? joined : text + QStringLiteral(", ") + joined;
        }
        return text;
    } catch (...) {
        return {};
    }
}

} // namespace orlix
