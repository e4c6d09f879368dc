/*
 * Turns the raw parts of a request into what route handlers need and builds the usual success and
 * error replies. The readers for the token, the JSON body and its text members give an empty
 * optional for absent or malformed input instead of throwing, so a handler tests the result and
 * answers with error().
 */
#include "api_exchange.h"

namespace orlix::devbackend {

QByteArray ApiRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // A missing header and one with an empty value look the same to the caller.
    return {};
}

std::optional<QString> ApiRequest::bearerToken() const
{
    const QByteArray value = header("Authorization").trimmed();
    const QByteArray scheme = "Bearer ";
    // After trimming, a bare "Bearer" has six characters against the scheme's seven and yields
    // none; "bearer abc" passes and gives "abc".
    if (value.size() <= scheme.size() || value.left(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray token = value.mid(scheme.size()).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(token);
}

std::optional<Json> ApiRequest::jsonObject() const
{
    // With exceptions off, bad or empty text comes back as a discarded value, so that must be
    // tested before use.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

ApiReply ApiReply::ok(Json body)
{
    return ApiReply{200, std::move(body), {}};
}

ApiReply ApiReply::error(int status, const QString &message)
{
    Json failure = Json::object();
    failure["code"] = status;
    failure["message"] = message.toStdString();
    Json body = Json::object();
    body["_status"] = "ERR";
    body["_error"] = std::move(failure);
    return ApiReply{status, std::move(body), {}};
}

std::optional<QString> textMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace orlix::devbackend
