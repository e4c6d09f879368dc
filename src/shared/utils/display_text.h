#pragma once

#include <QString>
#include <QStringView>

namespace orlix {

// Whether a shown text keeps its line breaks and tabs.
enum class TextLines { single, multi };

// Text from outside made fit to show as plain text. Removed: the C0 and C1
// controls (BEL, ESC, NUL...), the bidirectional marks, embeddings, overrides
// and isolates (U+200E/F, U+061C, U+202A-202E, U+2066-2069), the deprecated
// format characters U+206A-206F, the byte order mark and unpaired surrogate
// halves: none of them has a glyph, and the bidirectional ones reorder what
// follows them, so a name could pose as another. A multi-line text keeps its
// line breaks (CR LF and CR become LF, U+2028/2029 too) and tabs; a
// single-line text has them as spaces. Zero-width joiners stay: emoji
// sequences and several scripts need them. A text longer than `maxChars`
// characters is cut there (never inside a surrogate pair) and ends in "…".
QString displayText(QStringView text, qsizetype maxChars, TextLines lines = TextLines::single);

// Whether displayText would take the character out.
bool isInvisibleControl(char32_t c);

// Caps for the kinds of shown fields: a short label (an address, a code), a
// name on one line (a country, a device, a ticket's subject), a title that
// wraps (a question), a paragraph (a chat message, an answer).
inline constexpr qsizetype kMaxShownLabel = 128;
inline constexpr qsizetype kMaxShownName = 256;
inline constexpr qsizetype kMaxShownTitle = 1024;
inline constexpr qsizetype kMaxShownParagraph = 16 * 1024;

} // namespace orlix
