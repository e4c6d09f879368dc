#include "shared/utils/text_utils.h"

namespace orlix {

QString capitalizeFirstLetter(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A letter outside the BMP takes two UTF-16 units; upper-case it whole.
    const qsizetype first = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

const QRegularExpression &StringValidator::strictEmailRegex()
{
    // anchoredPattern closes the match with \z: PCRE's own $ would also accept
    // the address followed by a newline.
    static const QRegularExpression regex(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(^(?!.*\.\.)[a-zA-Z0-9](?:[a-zA-Z0-9._%+-]{0,63}[a-zA-Z0-9])?@(?!-)[a-zA-Z0-9-]+(?<!-)(?:\.[a-zA-Z]{2,})+$)")));
    return regex;
}

bool StringValidator::validateEmail(const QString &text)
{
    return strictEmailRegex().match(text).hasMatch();
}

} // namespace orlix
