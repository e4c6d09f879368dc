#pragma once

#include <QString>

namespace orlix {

// Qt's HTML reader takes time far worse than linear in how deeply elements
// nest (8,000 nested list items: seconds; 100,000: the window never draws
// again), in the items of one list and in style rules times elements. Before
// a document from the backend reaches it, the markup is written anew in a
// shape whose reading time is bounded by its length:
// - elements nested deeper than kMaxDocumentDepth, lists inside more than
//   kMaxListNesting lists, and every element after the first
//   kMaxDocumentElements lose their tags (their text stays, in the element
//   around them);
// - a list is closed and opened again after every kMaxListItems items (an
//   ordered list then counts from 1 again);
// - the document's style sheets are left out when their rules times its
//   elements pass kMaxStyleWork;
// - every element is closed, void ones (link, meta, img, br, hr, ...) at
//   once, so that none hides what follows it;
// - tags Qt does not know, comments and declarations are left out; the
//   remaining tags are written with the attributes Qt reads there, quoted.
// Tags, attributes and text are read as Qt's reader reads them, so what is
// kept means to it what it meant in the original.
inline constexpr int kMaxDocumentDepth = 32;
inline constexpr int kMaxListNesting = 8;
inline constexpr int kMaxListItems = 256;
inline constexpr int kMaxDocumentElements = 20000;
inline constexpr qint64 kMaxStyleWork = 1'000'000;

// What a rewritten document holds, for the bounds above.
struct DocumentMarkupShape {
    int elements = 0;     // tags written
    int deepest = 0;      // the most elements open at once
    int longestList = 0;  // the most items written into one list
    qint64 styleWork = 0; // style rules (their opening braces) times elements
    bool stylesKept = true;
};

QString boundedDocumentMarkup(const QString &html, DocumentMarkupShape *shape = nullptr);

} // namespace orlix
