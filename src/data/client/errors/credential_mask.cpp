/*
 * Builds printable copies of JSON, headers and addresses with the credential values masked,
 * leaving the inputs untouched. JSON is walked recursively until a key names a credential; from
 * there a second walk masks the strings and numbers below it. Headers and query parameters use the
 * same name test and value mask.
 */
#include "data/client/errors/credential_mask.h"

#include <QStringList>

namespace orlix {

namespace {

// `name` is the credential key that started this walk, and keys further down are not consulted. If
// "token" counts as a credential name, the 5 in {"token": {"id": 5}} is masked as a token.
Json maskAll(const QString &name, const Json &value)
{
    if (value.is_string())
        return toJson(maskCredentialValue(name, jsonString(value)));
    if (value.is_number())
        return toJson(maskCredentialValue(name, jsonText(value)));
    if (value.is_object()) {
        Json masked = Json::object();
        for (const auto &[key, item] : value.items())
            masked[key] = maskAll(name, item);
        return masked;
    }
    if (value.is_array()) {
        Json masked = Json::array();
        for (const auto &item : value)
            masked.push_back(maskAll(name, item));
        return masked;
    }
    return value;
}

} // namespace

Json maskCredentials(const Json &value)
{
    if (value.is_object()) {
        Json masked = Json::object();
        for (const auto &[key, item] : value.items()) {
            const QString name = QString::fromStdString(key);
            masked[key] = isCredentialName(name) ? maskAll(name, item) : maskCredentials(item);
        }
        return masked;
    }
    if (value.is_array()) {
        Json masked = Json::array();
        for (const auto &item : value)
            masked.push_back(maskCredentials(item));
        return masked;
    }
    return value;
}

QString maskHeaderValue(const QString &name, const QString &value)
{
    // These two names must be tested before isCredentialName, whose branch would mask the scheme
    // word as well.
    if (name.compare(QLatin1StringView("authorization"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1StringView("proxy-authorization"), Qt::CaseInsensitive) == 0)
        return maskAuthorizationHeader(value);
    if (isCredentialName(name))
        return maskCredentialValue(name, value);
    return value;
}

QString maskUrl(const QUrl &url)
{
    QString text =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    if (!url.hasQuery())
        return text;
    QStringList parts;
    for (const QString &part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // The name is decoded before the test, so "pass%77ord" is judged as "password".
        const QString name = QUrl::fromPercentEncoding(part.left(equals < 0 ? part.size() : equals).toUtf8());
        // A part without an equals sign has no value to mask and is kept as it came.
        if (equals < 0 || !isCredentialName(name)) {
            parts << part;
            continue;
        }
        // Only the first equals sign splits the part, so "a=b=c" has the value "b=c". The value is
        // masked in decoded form and encoded again afterwards; the "*" argument keeps asterisks
        // from turning into %2A.
        const QString value = QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8());
        parts << part.left(equals + 1) +
                     QString::fromLatin1(QUrl::toPercentEncoding(maskCredentialValue(name, value), "*"));
    }
    return text + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

QString maskedHeadersText(const HttpHeaders &headers)
{
    QStringList parts;
    for (const auto &[name, value] : headers.entries())
        parts << name + QStringLiteral(": ") + maskHeaderValue(name, value);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace orlix
