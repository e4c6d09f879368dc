#include "data/client/errors/credential_mask.h"

#include "shared/utils/secret_mask.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace orlix {

namespace {

constexpr std::array<QLatin1StringView, 6> kCredentialWords = {
    QLatin1StringView("password"), QLatin1StringView("passwd"),        QLatin1StringView("token"),
    QLatin1StringView("secret"),   QLatin1StringView("authorization"), QLatin1StringView("cookie"),
};

// Even the tail that maskSecret keeps readable would tell too much of a
// password, and its length would too.
const QString kPasswordMask = QStringLiteral("********");

bool namesPassword(const QString &name)
{
    return name.contains(QLatin1StringView("passw"), Qt::CaseInsensitive);
}

QString maskedValue(const QString &name, const QString &value)
{
    return namesPassword(name) ? kPasswordMask : maskSecret(value);
}

Json maskAll(const QString &name, const Json &value)
{
    if (value.is_string())
        return toJson(maskedValue(name, jsonString(value)));
    if (value.is_number())
        return toJson(maskedValue(name, jsonText(value)));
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

// Replaces capture group `valueGroup` of every match by its mask; the name
// the mask is chosen by is capture group `nameGroup`.
QString maskMatches(const QString &text, const QRegularExpression &pattern, int nameGroup, int valueGroup)
{
    QString result;
    qsizetype done = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(done, match.capturedStart(valueGroup) - done);
        result += maskedValue(match.captured(nameGroup), match.captured(valueGroup));
        done = match.capturedEnd(valueGroup);
    }
    result += QStringView(text).mid(done);
    return result;
}

} // namespace

bool isCredentialName(const QString &name)
{
    for (const auto word : kCredentialWords) {
        if (name.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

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
    if (name.compare(QLatin1StringView("authorization"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1StringView("proxy-authorization"), Qt::CaseInsensitive) == 0)
        return maskAuthorizationHeader(value);
    if (isCredentialName(name))
        return maskedValue(name, value);
    return value;
}

QString maskUrl(const QUrl &url)
{
    QString text = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                       .toString(QUrl::FullyEncoded);
    if (!url.hasQuery())
        return text;
    QStringList parts;
    for (const QString &part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding(part.left(equals < 0 ? part.size() : equals).toUtf8());
        if (equals < 0 || !isCredentialName(name)) {
            parts << part;
            continue;
        }
        const QString value = QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8());
        parts << part.left(equals + 1) + QString::fromLatin1(QUrl::toPercentEncoding(maskedValue(name, value), "*"));
    }
    return text + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

QString maskCredentialsInText(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral(R"(\b(Bearer|Basic)[ \t]+([^\s,;"']+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pair(
        QStringLiteral(R"(([A-Za-z0-9_.%-]*(?:passw|token|secret)[A-Za-z0-9_.%-]*)=([^&\s#,;"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(
        QStringLiteral(R"re("([^"]*(?:passw|token|secret)[^"]*)"\s*:\s*"((?:[^"\\]|\\.)+)")re"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = maskMatches(text, scheme, 1, 2);
    masked = maskMatches(masked, pair, 1, 2);
    return maskMatches(masked, quoted, 1, 2);
}

QString maskedHeadersText(const HttpHeaders &headers)
{
    QStringList parts;
    for (const auto &[name, value] : headers.entries())
        parts << name + QStringLiteral(": ") + maskHeaderValue(name, value);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace orlix
