/*
 * Splits a label into what stands before and after a value, then joins the three; a blank label
 * adds nothing, so the value stands alone.
 */
#include "app/common_ui/labelled_text.h"

namespace orlix::kit {

namespace {

QStringView trimmedEnd(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.first(end);
}

} // namespace

LabelledParts labelledParts(QStringView label, QStringView language)
{
    if (trimmedEnd(label).isEmpty())
        return {};
    // The code must be exactly "tr", in either case. "Durum:" with "x" gives "Durum: x", while a
    // label without the colon follows the value after a space.
    const bool valueFirst = language.compare(u"tr", Qt::CaseInsensitive) == 0 && !trimmedEnd(label).endsWith(u':');
    if (valueFirst)
        return {QString(), u' ' + label.trimmed().toString()};
    // The text's own trailing space or line break is the separator it wants.
    if (label.back().isSpace())
        return {label.toString(), QString()};
    return {label.toString() + u' ', QString()};
}

QString labelled(QStringView label, QStringView value, QStringView language)
{
    const LabelledParts parts = labelledParts(label, language);
    return parts.before + value.toString() + parts.after;
}

} // namespace orlix::kit
