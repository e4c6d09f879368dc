#include "app/onboarding/document_html.h"

#include "app/logic/services/main/outside_links.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace orlix {

namespace {

// Elements whose content is never text, and elements that only load things.
const QRegularExpression &droppedElements()
{
    static const QRegularExpression pattern(
        QStringLiteral("<(script|style|iframe|object|embed|svg|math|head|template)\\b.*?(</\\1\\s*>|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression &loadingTags()
{
    static const QRegularExpression pattern(QStringLiteral("<(img|image|link|meta|base|source|video|audio)\\b[^>]*>?"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Attributes that name a resource, and style sheet addresses.
const QRegularExpression &resourceAttributes()
{
    static const QRegularExpression pattern(
        QStringLiteral(
            "\\s(src|background|srcset|style|dynsrc|lowsrc|poster|data)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Takes every picture out, and every link whose address may not be opened;
// the text takes the page's colour and the links the given one.
void cleanFragments(QTextDocument &document, const QColor &linkColor)
{
    QList<QPair<int, int>> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                pictures.append({fragment.position(), fragment.length()});
                continue;
            }
            QTextCharFormat shown = format;
            if (format.isAnchor() && openableDocumentLink(format.anchorHref())) {
                shown.setForeground(linkColor);
            } else {
                shown.setAnchor(false);
                shown.setAnchorHref(QString());
                shown.setFontUnderline(false);
                shown.clearForeground();
            }
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(shown);
        }
    }
    // From the end, so earlier positions stay valid.
    for (auto it = pictures.crbegin(); it != pictures.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

} // namespace

QString safeDocumentHtml(const QString &html, const QColor &linkColor)
{
    if (html.size() > kMaxDocumentChars)
        return {};
    QString text = html;
    text.remove(droppedElements());
    text.remove(loadingTags());
    text.remove(resourceAttributes());
    text.replace(QRegularExpression(QStringLiteral("url\\s*\\("), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("("));
    QTextDocument document;
    document.setHtml(text);
    cleanFragments(document, linkColor);
    // The page's own font, not the one the document's export names.
    QString safe = document.toHtml();
    safe.replace(QRegularExpression(QStringLiteral("<body style=\"[^\"]*\">")), QStringLiteral("<body>"));
    return safe;
}

std::optional<QUrl> openableDocumentLink(const QString &link)
{
    if (link.size() > 4096)
        return std::nullopt;
    return acceptableHttpsLink(link);
}

} // namespace orlix
