#include "shared/utils/secret_mask.h"

#include <QLatin1StringView>
#include <QList>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace orlix {

namespace {

constexpr qsizetype kVisibleTail = 4;

constexpr std::array<QLatin1StringView, 6> kCredentialWords = {
    QLatin1StringView("password"), QLatin1StringView("passwd"),        QLatin1StringView("token"),
    QLatin1StringView("secret"),   QLatin1StringView("authorization"), QLatin1StringView("cookie"),
};

// Every object the masks use lives until the process ends, never destroyed:
// a line may be logged by a destructor of another static object, or by
// another thread while the process exits, and it must still be masked.
template <typename T, typename... Arguments>
const T &immortal(Arguments &&...arguments)
{
    return *new T(std::forward<Arguments>(arguments)...);
}

// Even the tail that maskSecret keeps readable would tell too much of a
// password, and its length would too.
QString passwordMask()
{
    return QStringLiteral("********");
}

bool namesPassword(const QString &name)
{
    return name.contains(QLatin1StringView("passw"), Qt::CaseInsensitive);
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
        result += maskCredentialValue(match.captured(nameGroup), match.captured(valueGroup));
        done = match.capturedEnd(valueGroup);
    }
    result += QStringView(text).mid(done);
    return result;
}

} // namespace

QString maskSecret(const QString &secret)
{
    // Counted in code points, so a kept tail never starts with half of a
    // surrogate pair.
    QList<uint> codePoints = secret.toUcs4();
    const qsizetype masked = codePoints.size() > kVisibleTail ? codePoints.size() - kVisibleTail : codePoints.size();
    for (qsizetype i = 0; i < masked; ++i)
        codePoints[i] = '*';
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
}

QString maskAuthorizationHeader(const QString &value)
{
    // An auth-scheme is a short token (letters, digits and a few marks) and
    // blanks. A long first word is more likely part of the secret itself.
    static const QRegularExpression &scheme =
        immortal<QRegularExpression>(QStringLiteral(R"(\A([A-Za-z][A-Za-z0-9!#$%&'*+.^_`|~-]{0,19}[ \t]+)(.+)\z)"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = scheme.match(value);
    if (!match.hasMatch())
        return maskSecret(value);
    return match.captured(1) + maskSecret(match.captured(2));
}

bool isCredentialName(const QString &name)
{
    for (const auto word : kCredentialWords) {
        if (name.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString maskCredentialValue(const QString &name, const QString &value)
{
    return namesPassword(name) ? passwordMask() : maskSecret(value);
}

QString maskCredentialsInText(const QString &text)
{
    static const QRegularExpression &scheme = immortal<QRegularExpression>(
        QStringLiteral(R"(\b(Bearer|Basic)[ \t]+([^\s,;"']+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression &pair = immortal<QRegularExpression>(
        QStringLiteral(R"(([A-Za-z0-9_.%-]*(?:passw|token|secret)[A-Za-z0-9_.%-]*)=([^&\s#,;"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression &quoted = immortal<QRegularExpression>(
        QStringLiteral(R"re("([^"]*(?:passw|token|secret)[^"]*)"\s*:\s*"((?:[^"\\]|\\.)+)")re"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = maskMatches(text, scheme, 1, 2);
    masked = maskMatches(masked, pair, 1, 2);
    return maskMatches(masked, quoted, 1, 2);
}

} // namespace orlix
