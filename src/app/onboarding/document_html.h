#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

namespace orlix {

// The legal documents come from the backend as HTML and are shown as rich
// text. What is shown loads nothing: pictures, style sheets, scripts,
// frames and every resource address are dropped, and a link stays a link
// only when it is an https address with a host and without user
// information (drawn in `linkColor`; other text keeps the page's colour and
// font). A document longer than kMaxDocumentChars shows nothing.
inline constexpr qsizetype kMaxDocumentChars = 1024 * 1024;

QString safeDocumentHtml(const QString &html, const QColor &linkColor = QColor(0x3D, 0x83, 0xFF));

// The address a tapped link of a document may open, or none.
std::optional<QUrl> openableDocumentLink(const QString &link);

} // namespace orlix
