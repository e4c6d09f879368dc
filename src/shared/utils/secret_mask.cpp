#include "shared/utils/secret_mask.h"

#include <QList>
#include <QRegularExpression>

namespace orlix {

namespace {

constexpr qsizetype kVisibleTail = 4;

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
    static const QRegularExpression scheme(QStringLiteral(R"(\A([A-Za-z][A-Za-z0-9!#$%&'*+.^_`|~-]{0,19}[ \t]+)(.+)\z)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = scheme.match(value);
    if (!match.hasMatch())
        return maskSecret(value);
    return match.captured(1) + maskSecret(match.captured(2));
}

} // namespace orlix
