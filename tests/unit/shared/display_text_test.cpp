// Text from outside made fit to show: invisible and bidirectional controls
// out, line breaks kept only where the field has lines, and a cap that
// never splits a character.
#include "shared/utils/display_text.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using namespace Qt::StringLiterals;

TEST(DisplayText, RemovesInvisibleControlsAndKeepsWhatIsWritten)
{
    struct Case {
        const char *name;
        QString given;
        TextLines lines;
        QString shown;
    };
    const QString flag = u"\U0001F1EA\U0001F1EA"_s;         // two regional indicators
    const QString family = u"\U0001F468\u200D\U0001F467"_s; // joined by ZWJ
    // Removed controls leave no gap, but a line break or tab on a single line becomes a space, and
    // \r\n counts as one break. Of an escape sequence just the escape character goes: its
    // printable rest, [31m, stays as text. With several lines, each kind of break becomes \n and
    // the tab is kept.
    const Case cases[] = {
        {"plain", u"Estonia"_s, TextLines::single, u"Estonia"_s},
        {"markup stays as written", u"<b>x</b> <img src=http://127.0.0.1/>"_s, TextLines::single,
         u"<b>x</b> <img src=http://127.0.0.1/>"_s},
        {"right-to-left override", u"abc\u202Etxt.exe"_s, TextLines::single, u"abctxt.exe"_s},
        {"embeddings and pop", u"\u202A\u202B\u202Cx\u202D"_s, TextLines::single, u"x"_s},
        {"isolates", u"\u2066a\u2067b\u2068c\u2069"_s, TextLines::single, u"abc"_s},
        {"marks", u"\u200Ea\u200Fb\u061Cc"_s, TextLines::single, u"abc"_s},
        {"bell, escape, NUL and DEL", u"a\u0007b\u001B[31mc"_s + QChar(0) + u"d\u007F"_s, TextLines::single,
         u"ab[31mcd"_s},
        {"C1 controls", u"a\u0085b\u009Bc"_s, TextLines::single, u"abc"_s},
        {"byte order mark and deprecated format", u"\uFEFFa\u206Ab"_s, TextLines::single, u"ab"_s},
        {"line breaks on one line", u"a\nb\r\nc\rd\u2028e\tf"_s, TextLines::single, u"a b c d e f"_s},
        {"line breaks kept", u"a\nb\r\nc\rd\u2029e\tf"_s, TextLines::multi, u"a\nb\nc\nd\ne\tf"_s},
        {"Arabic and Hebrew stay", u"مرحبا שלום"_s, TextLines::single, u"مرحبا שלום"_s},
        {"joiners stay", family + u"\u200Cx"_s, TextLines::single, family + u"\u200Cx"_s},
        {"astral characters", flag, TextLines::single, flag},
        {"unpaired surrogates", QString(QChar(0xD800)) + u"a"_s + QChar(0xDC00), TextLines::single, u"a"_s},
        {"empty", QString(), TextLines::single, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cap of 100 is longer than each text above, so the cleaning alone decides the
        // outcome.
        EXPECT_EQ(displayText(c.given, 100, c.lines), c.shown);
    }
}

TEST(DisplayText, TheCapCountsCharactersAndEndsInAnEllipsis)
{
    EXPECT_EQ(displayText(u"abcdef"_s, 6), u"abcdef"_s);
    // The ellipsis takes up a place within the cap: seven letters at a cap of 6 leave five letters
    // and the ellipsis.
    EXPECT_EQ(displayText(u"abcdefg"_s, 6), u"abcde\u2026"_s);
    EXPECT_EQ(displayText(u"a\u202Eb\u0007cdef"_s, 6), u"abcdef"_s) << "controls do not count";
    const QString astral = u"\U0001F600"_s;
    // The cap counts code points, not UTF-16 units: two emoji and the ellipsis are 3 characters
    // but 5 units.
    EXPECT_EQ(displayText(astral.repeated(4), 3), astral.repeated(2) + u"\u2026"_s) << "no half of a pair";
    EXPECT_EQ(displayText(u"abc"_s, 0), QString());
    // With a cap of zero or below there is no room even for the ellipsis.
    EXPECT_EQ(displayText(u"abc"_s, -5), QString());
    const QString huge(2 * 1024 * 1024, u'x');
    // Here size() can stand for the character count, since x and the ellipsis are one UTF-16 unit
    // each.
    EXPECT_EQ(displayText(huge, kMaxShownParagraph).size(), kMaxShownParagraph);
}

} // namespace
} // namespace orlix
