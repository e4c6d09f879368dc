/*
 * Lays a text out in a temporary QTextDocument and reads back where its links fall. textLinkBoxes
 * walks the blocks and their fragments in document order, gathers neighbouring fragments with the
 * same target into one link, and has addBoxes turn each fragment's character range into boxes.
 * Font, wrap mode, HTML and width all shape the lines, so they are set before any position is
 * read.
 */
#include "app/common_ui/text_link_boxes.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace orlix::kit {

namespace {

// The part [start, end) of the block's text, one box for each line it
// spans; parts of one line join into one box.
void addBoxes(const QTextBlock &block, const QRectF &blockBox, int start, int end, QList<QRectF> &boxes)
{
    const QTextLayout *layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int from = std::max(start, line.textStart());
        // Both ranges count from the start of the block, so their overlap is the part on this
        // line: 5 to 20 on a line holding 0 to 12 gives 5 to 12.
        const int to = std::min(end, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const double left = line.cursorToX(from);
        const double right = line.cursorToX(to);
        // In right-to-left text x falls as the position grows, so the smaller x is the left edge.
        const QRectF box(blockBox.x() + std::min(left, right), blockBox.y() + line.y(), std::abs(right - left),
                         line.height());
        if (!boxes.isEmpty() && std::abs(boxes.last().top() - box.top()) < 0.5)
            boxes.last() = boxes.last().united(box);
        else
            boxes << box;
    }
}

} // namespace

QList<TextLink> textLinkBoxes(const QString &text, const TextLayoutOptions &options)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(options.font);
    QTextOption wrap = document.defaultTextOption();
    wrap.setAlignment(options.alignment);
    wrap.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(wrap);
    document.setHtml(text);
    // A width of -1 sets no limit, so lines end only where the text itself breaks.
    document.setTextWidth(options.width > 0 ? options.width : -1);
    QAbstractTextDocumentLayout *layout = document.documentLayout();

    QList<TextLink> links;
    TextLink current;
    const auto flush = [&] {
        if (!current.href.isEmpty() && !current.text.simplified().isEmpty()) {
            current.text = current.text.simplified();
            links << current;
        }
        current = {};
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF blockBox = layout->blockBoundingRect(block);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            const QString target = part.charFormat().anchorHref();
            // Plain text has an empty target, so it ends a link too: two links to one target with
            // words between them stay two. The flush has to come before the new href is stored.
            if (target != current.href) {
                flush();
                current.href = target;
            }
            if (target.isEmpty())
                continue;
            current.text += part.text();
            // Fragment positions count from the start of the document, line positions from the
            // start of the block.
            const int start = part.position() - block.position();
            addBoxes(block, blockBox, start, start + part.length(), current.boxes);
        }
    }
    // A link that ends the text has no later fragment to close it.
    flush();
    return links;
}

} // namespace orlix::kit
