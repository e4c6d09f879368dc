/*
 * Turns text into a form fit to show, in one pass over its UTF-16 units. Surrogate pairs count as
 * one character towards maxChars, unpaired surrogates and invisible controls are dropped without
 * being counted, and line breaks and tabs become spaces unless several lines are allowed.
 */
#include "shared/utils/display_text.h"

namespace orlix {

bool isInvisibleControl(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    switch (c) {
    case 0x061C: // Arabic letter mark
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0xFEFF: // byte order mark, zero-width no-break space
        return true;
    default:
        break;
    }
    // Embeddings, overrides and isolates can reorder the text around them. The zero-width joiner
    // U+200D is in no range here, so joined emoji stay whole.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x206F);
}

QString displayText(QStringView text, qsizetype maxChars, TextLines lines)
{
    const bool multi = lines == TextLines::multi;
    const qsizetype limit = qMax<qsizetype>(maxChars, 0);
    QString shown;
    shown.reserve(qMin(text.size(), limit) + 1);
    qsizetype count = 0;
    bool cut = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < size && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                units = 2;
            } else {
                continue;
            }
        } else if (QChar::isLowSurrogate(c)) {
            continue;
        }
        QChar replacement;
        if (c == u'\r') {
            if (i + 1 < size && text[i + 1] == u'\n')
                continue; // the LF that follows stands for both
            replacement = multi ? QChar(u'\n') : QChar(u' ');
        } else if (c == u'\n' || c == 0x2028 || c == 0x2029) {
            replacement = multi ? QChar(u'\n') : QChar(u' ');
        } else if (c == u'\t') {
            replacement = multi ? QChar(u'\t') : QChar(u' ');
        } else if (isInvisibleControl(c)) {
            i += units - 1;
            continue;
        }
        // Tested only once a further character is due, so a text of exactly the limit stays uncut:
        // with limit 3, "abc" stays and "abcd" becomes "ab…".
        if (count == limit) {
            cut = true;
            break;
        }
        // A null replacement means the original is kept; a real U+0000 was already dropped as a
        // control.
        if (!replacement.isNull())
            shown.append(replacement);
        else
            shown.append(text.sliced(i, units));
        ++count;
        i += units - 1;
    }
    // With a limit of zero, which negative limits also become, the result is empty and has no
    // ellipsis.
    if (cut && limit > 0) {
        // The last character gives its place to the ellipsis.
        const qsizetype last = shown.size() >= 2 && shown.at(shown.size() - 1).isLowSurrogate() ? 2 : 1;
        shown.chop(last);
        shown.append(QChar(0x2026));
    }
    return shown;
}

} // namespace orlix
