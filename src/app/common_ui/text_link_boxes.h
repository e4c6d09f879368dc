#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

namespace orlix::kit {

// A link of a styled or rich text with where its words are drawn: one box a
// line, in the text item's coordinates.
struct TextLink {
    QString href;
    QString text;
    QList<QRectF> boxes;
};

struct TextLayoutOptions {
    QFont font;
    double width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The links in reading order (those without words left out), laid out as a
// text item of that font, width and alignment lays them out with word wrap.
QList<TextLink> textLinkBoxes(const QString &text, const TextLayoutOptions &options);

} // namespace orlix::kit
