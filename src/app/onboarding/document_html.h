#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orlix {

// The legal documents come from the backend as HTML and are shown as rich
// text. The HTML is read by a document that loads nothing (InertTextDocument)
// and a new one is written from what was read, with only paragraphs, line
// breaks, lists, headings, bold, italic, underline and links: no picture,
// table, style, frame or address of anything to load survives. A link stays
// a link only when it is an https address with a host and without user
// information (drawn in `linkColor`; other text keeps the page's colour and
// font). Invisible and bidirectional controls are taken out of the text. A
// document longer than kMaxDocumentChars shows nothing.
inline constexpr qsizetype kMaxDocumentChars = 1024 * 1024;

// `refusedResources`, when given, receives what the HTML asked to load while
// it was read (each answered with nothing).
QString safeDocumentHtml(const QString &html, const QColor &linkColor = QColor(0x3D, 0x83, 0xFF),
                         QList<QUrl> *refusedResources = nullptr);

// The address a tapped link of a document may open, or none.
std::optional<QUrl> openableDocumentLink(const QString &link);

} // namespace orlix
