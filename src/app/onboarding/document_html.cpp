/*
 * Rebuilds a document from what Qt's rich text reader made of it, rather than filtering the
 * markup. safeDocumentHtml() bounds the markup, has an inert document read it and passes each
 * block to the Writer, which tracks the open lists and writes paragraphs, headings and items.
 * Their content comes from runHtml(), one run of equal format at a time. Text and addresses pass
 * through escapedRun(), so the tags in the result are those written here.
 */
#include "app/onboarding/document_html.h"

#include "app/onboarding/document_markup.h"
#include "app/onboarding/inert_text_document.h"
#include "app/services/main/outside_links.h"
#include "shared/utils/display_text.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFragment>
#include <QTextList>

#include <vector>

namespace orlix {

namespace {

bool isOrdered(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return true;
    // Bullets and any style not named above become an unordered list.
    default:
        return false;
    }
}

// The text of one run, escaped, with its line breaks as <br />.
QString escapedRun(const QString &text)
{
    const QString shown = displayText(text, text.size(), TextLines::multi);
    QString html;
    html.reserve(shown.size() + 16);
    for (const QChar c : shown) {
        switch (c.unicode()) {
        case u'<':
            html += QLatin1String("&lt;");
            break;
        case u'>':
            html += QLatin1String("&gt;");
            break;
        case u'&':
            html += QLatin1String("&amp;");
            break;
        case u'"':
            html += QLatin1String("&quot;");
            break;
        case u'\n':
            html += QLatin1String("<br />");
            break;
        // Qt puts this character where an embedded object stands; it is no text, so it is dropped.
        case QChar::ObjectReplacementCharacter:
            break;
        default:
            html += c;
        }
    }
    return html;
}

// One run of text with the formats the page keeps.
QString runHtml(const QTextFragment &fragment, const QString &linkColor)
{
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
        return {};
    QString text = escapedRun(fragment.text());
    if (text.isEmpty())
        return {};
    // A refused address leaves `link` empty, and the run is still written as plain text.
    const std::optional<QUrl> link =
        format.isAnchor() ? openableDocumentLink(format.anchorHref()) : std::optional<QUrl>();
    // An anchor's underline is not written, even when its address is refused and it ends up as
    // plain text.
    if (format.fontUnderline() && !format.isAnchor())
        text = QStringLiteral("<u>") + text + QStringLiteral("</u>");
    if (format.fontItalic())
        text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
    // Medium is 500, so DemiBold (600) and heavier become bold. Each wrap goes around the one
    // before, which keeps the tags properly nested.
    if (format.fontWeight() > QFont::Medium)
        text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
    if (link) {
        // Escaped as well, since an ampersand or quote in the address would otherwise be read as
        // markup inside the attribute.
        const QString href = escapedRun(link->toString(QUrl::FullyEncoded));
        text = QStringLiteral("<a href=\"") + href + QStringLiteral("\"><span style=\"color:") + linkColor +
               QStringLiteral(";\">") + text + QStringLiteral("</span></a>");
    }
    return text;
}

QString blockHtml(const QTextBlock &block, const QString &linkColor)
{
    QString html;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid())
            html += runHtml(fragment, linkColor);
    }
    return html;
}

// Writes the document's blocks anew; the lists that are open, innermost last.
class Writer {
public:
    explicit Writer(QString linkColor) : linkColor_(std::move(linkColor)) {}

    void add(const QTextBlock &block)
    {
        const QString content = blockHtml(block, linkColor_);
        const QTextList *list = block.textList();
        if (!list) {
            // The limit of -1 lies below the lists' indents, so they all close. This comes before
            // the test for empty content: even an empty plain block ends the lists.
            closeListsDeeperThan(-1);
            if (content.isEmpty())
                return;
            // Qt gives 0 for a block that is no heading; that and anything above 6 becomes a
            // paragraph.
            const int level = block.blockFormat().headingLevel();
            if (level >= 1 && level <= 6) {
                const QString tag = QStringLiteral("h") + QString::number(level);
                html_ += QStringLiteral("<") + tag + QStringLiteral(">") + content + QStringLiteral("</") + tag +
                         QStringLiteral(">\n");
            } else {
                html_ += QStringLiteral("<p>") + content + QStringLiteral("</p>\n");
            }
            return;
        }
        const int indent = list->format().indent();
        // Closes lists that the block's own list does not lie inside. With list A at indent 1 and
        // B at 2 open, a further item of A closes B and goes on in A; an item of a new list at
        // indent 1 closes both; an item of a new list at 3 closes neither.
        while (!open_.empty() && open_.back().list != list && open_.back().indent >= indent)
            closeInnermost();
        if (open_.empty() || open_.back().list != list) {
            const bool ordered = isOrdered(list->format().style());
            open_.push_back({list, indent, ordered});
            html_ += ordered ? QStringLiteral("<ol>\n") : QStringLiteral("<ul>\n");
        }
        // An empty item is left out, though its list has been opened by now.
        if (!content.isEmpty())
            html_ += QStringLiteral("<li>") + content + QStringLiteral("</li>\n");
    }

    // Moves the result out, so it is to be called once, after the last block.
    QString finish()
    {
        closeListsDeeperThan(-1);
        return std::move(html_);
    }

private:
    // `list` is borrowed from the read document and serves only to tell lists apart, so that
    // document must outlive the writer.
    struct OpenList {
        const QTextList *list;
        int indent;
        bool ordered;
    };

    void closeInnermost()
    {
        html_ += open_.back().ordered ? QStringLiteral("</ol>\n") : QStringLiteral("</ul>\n");
        open_.pop_back();
    }

    void closeListsDeeperThan(int indent)
    {
        while (!open_.empty() && open_.back().indent > indent)
            closeInnermost();
    }

    QString linkColor_;
    QString html_;
    std::vector<OpenList> open_;
};

} // namespace

QString safeDocumentHtml(const QString &html, const QColor &linkColor, QList<QUrl> *refusedResources)
{
    // Tested before any parsing; a document of exactly kMaxDocumentChars still passes.
    if (html.size() > kMaxDocumentChars)
        return {};
    InertTextDocument read;
    // Element count, nesting and list length are limited before Qt's reader sees the markup,
    // because they drive its work.
    read.setHtml(boundedDocumentMarkup(html));
    if (refusedResources)
        *refusedResources = read.requestedResources();
    // The read document is only read from here on: nothing of it changes
    // while its blocks and fragments are walked.
    Writer writer(linkColor.name(QColor::HexRgb));
    for (QTextBlock block = read.begin(); block.isValid(); block = block.next())
        writer.add(block);
    return writer.finish();
}

// Used both when a link is written and when one is tapped, so the same rule decides both times.
// The length limit counts UTF-16 units and comes before the address is examined.
std::optional<QUrl> openableDocumentLink(const QString &link)
{
    if (link.size() > 4096)
        return std::nullopt;
    return acceptableHttpsLink(link);
}

} // namespace orlix
