#include "app/onboarding/document_markup.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace orlix {

namespace {

// Where Qt's reader puts an element: its own lists of block, table and
// hidden elements; every other element it knows runs inline.
enum class Display { inlined, block, table, hidden };

// The elements whose nesting the rewrite needs to tell apart.
enum class Kind { other, p, li, dt, dd, td, th, tr, thead, tbody, tfoot, table, ul, ol, div, head, body, pre, style };

struct Element {
    Display display = Display::inlined;
    Kind kind = Kind::other;
    bool isVoid = false; // closed at once (Qt gives it no children)
};

// The elements of Qt's reader (Qt 6.4); what it does not know is left out.
const QHash<QString, Element> &knownElements()
{
    static const QHash<QString, Element> known = [] {
        QHash<QString, Element> table;
        for (const char *name :
             {"a",    "address", "b",    "big",   "cite", "code",   "dfn", "em",  "font", "html", "i",  "kbd",
              "nobr", "s",       "samp", "small", "span", "strong", "sub", "sup", "tt",   "u",    "var"})
            table.insert(QLatin1String(name), Element{});
        for (const char *name : {"blockquote", "caption", "center", "h1", "h2", "h3", "h4", "h5", "h6", "qt"})
            table.insert(QLatin1String(name), Element{Display::block});
        for (const char *name : {"script", "title"})
            table.insert(QLatin1String(name), Element{Display::hidden});
        table.insert(QStringLiteral("br"), Element{Display::inlined, Kind::other, true});
        table.insert(QStringLiteral("img"), Element{Display::inlined, Kind::other, true});
        table.insert(QStringLiteral("hr"), Element{Display::block, Kind::other, true});
        table.insert(QStringLiteral("link"), Element{Display::hidden, Kind::other, true});
        table.insert(QStringLiteral("meta"), Element{Display::hidden, Kind::other, true});
        const std::pair<const char *, Element> kinds[] = {
            {"p", {Display::block, Kind::p}},
            {"li", {Display::block, Kind::li}},
            {"dt", {Display::block, Kind::dt}},
            {"dd", {Display::block, Kind::dd}},
            {"dl", {Display::block}},
            {"td", {Display::block, Kind::td}},
            {"th", {Display::block, Kind::th}},
            {"tr", {Display::table, Kind::tr}},
            {"thead", {Display::table, Kind::thead}},
            {"tbody", {Display::table, Kind::tbody}},
            {"tfoot", {Display::table, Kind::tfoot}},
            {"table", {Display::table, Kind::table}},
            {"ul", {Display::block, Kind::ul}},
            {"ol", {Display::block, Kind::ol}},
            {"div", {Display::block, Kind::div}},
            {"head", {Display::hidden, Kind::head}},
            {"body", {Display::block, Kind::body}},
            {"pre", {Display::block, Kind::pre}},
            {"style", {Display::hidden, Kind::style}},
        };
        for (const auto &[name, element] : kinds)
            table.insert(QLatin1String(name), element);
        return table;
    }();
    return known;
}

bool isList(Kind kind)
{
    return kind == Kind::ul || kind == Kind::ol;
}

bool isTablePart(Kind kind)
{
    return kind == Kind::tr || kind == Kind::td || kind == Kind::th || kind == Kind::thead || kind == Kind::tbody ||
           kind == Kind::tfoot;
}

// Attributes beyond these many on one element are left out; Qt reads a few.
constexpr int kMaxAttributes = 32;

// A word of Qt's reader as it stands in the text: a tag's name, an
// attribute's name or value.
struct Word {
    QStringView raw;
    QChar quote; // '"', '\'' or none
};

struct Attribute {
    Word name;
    std::optional<Word> value;
};

struct OpenElement {
    QString name;
    Element element;
    QString openingTag; // to open a list again
    int items = 0;      // of a list
    bool leftOut = false;
};

class Rewriter {
public:
    explicit Rewriter(const QString &html) : txt_(html), len_(html.size()) { out_.reserve(html.size() + 1024); }

    QString run(DocumentMarkupShape *shape)
    {
        while (pos_ < len_) {
            qsizetype next = txt_.indexOf(u'<', pos_);
            if (next < 0)
                next = len_;
            if (next > pos_)
                text(QStringView(txt_).sliced(pos_, next - pos_));
            if (next >= len_)
                break;
            pos_ = next + 1;
            tag();
        }
        popTo(0);
        const qint64 work = qint64(braces_) * elements_;
        const bool keepStyles = work <= kMaxStyleWork;
        if (!keepStyles)
            dropStyleSheets();
        if (shape)
            *shape = DocumentMarkupShape{elements_, deepest_, longestList_, work, keepStyles};
        return std::move(out_);
    }

private:
    // Qt's reader, step by step: what it takes for a tag, a word, a space.
    bool hasPrefix(QChar c, qsizetype ahead = 0) const { return pos_ + ahead < len_ && txt_[pos_ + ahead] == c; }

    void eatSpace()
    {
        while (pos_ < len_ && txt_[pos_].isSpace() && txt_[pos_] != QChar::ParagraphSeparator)
            ++pos_;
    }

    Word word()
    {
        const qsizetype start = pos_;
        if (hasPrefix(u'"')) {
            ++pos_;
            const qsizetype end = txt_.indexOf(u'"', pos_);
            pos_ = end < 0 ? len_ : end + 1;
            return Word{QStringView(txt_).sliced(start + 1, (end < 0 ? len_ : end) - start - 1), u'"'};
        }
        if (hasPrefix(u'\'')) {
            ++pos_;
            while (pos_ < len_) {
                const QChar c = txt_[pos_++];
                // Qt's reader lets a backslash keep the quote in the word.
                if (c == u'\'' && txt_[pos_ - 2] != u'\\')
                    return Word{QStringView(txt_).sliced(start + 1, pos_ - start - 2), u'\''};
            }
            return Word{QStringView(txt_).sliced(start + 1, len_ - start - 1), u'\''};
        }
        while (pos_ < len_) {
            const QChar c = txt_[pos_];
            if (c == u'>' || (c == u'/' && hasPrefix(u'>', 1)) || c == u'<' || c == u'=' || c.isSpace())
                break;
            ++pos_;
        }
        return Word{QStringView(txt_).sliced(start, pos_ - start), QChar()};
    }

    std::vector<Attribute> attributes()
    {
        std::vector<Attribute> found;
        while (pos_ < len_) {
            eatSpace();
            if (hasPrefix(u'>') || hasPrefix(u'/'))
                break;
            Attribute attribute{word(), std::nullopt};
            if (attribute.name.raw.isEmpty())
                break;
            eatSpace();
            if (hasPrefix(u'=')) {
                ++pos_;
                eatSpace();
                attribute.value = word();
                // Qt's reader drops an attribute with an empty value.
                if (attribute.value->raw.isEmpty())
                    continue;
            }
            // Read to the end all the same, as Qt does, but not kept.
            if (found.size() < 2 * kMaxAttributes)
                found.push_back(attribute);
        }
        return found;
    }

    void skipPast(QChar end)
    {
        while (pos_ < len_ && txt_[pos_++] != end) {
        }
    }

    // After a "<".
    void tag()
    {
        eatSpace();
        if (hasPrefix(u'!')) {
            ++pos_;
            if (hasPrefix(u'-') && hasPrefix(u'-', 1)) {
                const qsizetype end = txt_.indexOf(QLatin1String("-->"), pos_ + 2);
                pos_ = end < 0 ? len_ : end + 3;
            } else {
                skipPast(u'>');
            }
            if (!insidePre())
                eatSpace();
            return;
        }
        if (hasPrefix(u'/')) {
            ++pos_;
            const QString name = nameOf(word()).trimmed();
            skipPast(u'>');
            close(name);
            return;
        }
        const QString name = nameOf(word());
        std::vector<Attribute> found;
        if (pos_ < len_ && txt_[pos_].isSpace())
            found = attributes();
        bool closed = false;
        while (pos_ < len_ && txt_[pos_] != u'>') {
            if (txt_[pos_] == u'/')
                closed = true;
            ++pos_;
        }
        ++pos_;
        open(name, found, closed);
    }

    // A name Qt would find in its list: read the same, lower case. One with an
    // entity in it is none of them to this rewrite (and so left out).
    static QString nameOf(const Word &word)
    {
        if (word.raw.contains(u'&'))
            return {};
        return word.raw.toString().toLower();
    }

    static bool plainName(const QString &name)
    {
        return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':' ||
                   c == u'.';
        });
    }

    // The attributes as Qt reads them, each value in double quotes.
    static QString attributeText(const std::vector<Attribute> &attributes)
    {
        QString written;
        int count = 0;
        for (const Attribute &attribute : attributes) {
            if (attribute.name.quote != QChar() || count == kMaxAttributes)
                continue;
            const QString name = nameOf(attribute.name);
            if (!plainName(name))
                continue;
            ++count;
            written += u' ' + name + QLatin1String("=\"");
            if (!attribute.value) {
                written += u'1';
            } else if (attribute.value->quote == u'"') {
                written += attribute.value->raw;
            } else {
                // Qt reads entities in unquoted words as in double quotes,
                // and none in single quotes.
                const bool literal = attribute.value->quote == u'\'';
                for (const QChar c : attribute.value->raw) {
                    if (c == u'"')
                        written += QLatin1String("&quot;");
                    else if (c == u'&' && literal)
                        written += QLatin1String("&amp;");
                    else
                        written += c;
                }
            }
            written += u'"';
        }
        return written;
    }

    bool insidePre() const
    {
        return std::any_of(open_.cbegin(), open_.cend(),
                           [](const OpenElement &e) { return e.element.kind == Kind::pre; });
    }

    void text(QStringView piece)
    {
        if (insideLeftOut())
            return;
        const qsizetype start = out_.size();
        out_ += piece;
        if (!open_.empty() && open_.back().element.kind == Kind::style) {
            styleRanges_.emplace_back(start, out_.size());
            braces_ += int(piece.count(u'{'));
        }
    }

    void open(const QString &name, const std::vector<Attribute> &attributes, bool closed)
    {
        const auto known = knownElements().constFind(name);
        if (known == knownElements().cend())
            return;
        const Element element = *known;
        const bool isVoid = element.isVoid || closed;
        // The parts of a table that was left out go with it; and past the
        // budget nothing ends the element the text goes on in.
        if ((isTablePart(element.kind) && !leftOutTables_.empty()) || elements_ >= kMaxDocumentElements) {
            leaveOut(name, element, isVoid);
            return;
        }
        closeImplied(element.kind);
        if (insideLeftOut())
            return;
        const int lists = int(
            std::count_if(open_.cbegin(), open_.cend(), [](const OpenElement &e) { return isList(e.element.kind); }));
        // A table needs room for a row and a cell in it: text in a table
        // outside its cells is not shown.
        const int room = element.kind == Kind::table ? 3 : 1;
        if (elements_ + room > kMaxDocumentElements || (!isVoid && int(open_.size()) + room > kMaxDocumentDepth) ||
            (!isVoid && isList(element.kind) && lists >= kMaxListNesting)) {
            leaveOut(name, element, isVoid);
            return;
        }
        const QString opening = u'<' + name + attributeText(attributes);
        ++elements_;
        if (isVoid) {
            out_ += opening + QLatin1String(" />");
            return;
        }
        if (element.kind == Kind::li)
            countItem();
        out_ += opening + u'>';
        open_.push_back(OpenElement{name, element, isList(element.kind) ? opening + u'>' : QString()});
        deepest_ = std::max(deepest_, int(open_.size()));
    }

    // A tag that is left out takes its text along into the element around
    // it; one that would have started a line leaves a space between words.
    // The text of a hidden element (a script, a style sheet, the head) stays
    // hidden: it is left out with the tag, up to the element's end.
    void leaveOut(const QString &name, const Element &element, bool isVoid)
    {
        if (element.kind == Kind::table && !isVoid)
            leftOutTables_.push_back(open_.size());
        if (element.display == Display::hidden) {
            if (!isVoid)
                open_.push_back(OpenElement{name, element, QString(), 0, true});
            return;
        }
        if (element.display == Display::inlined && !element.isVoid)
            return;
        if (!out_.isEmpty() && !out_.back().isSpace() && out_.back() != u'>')
            out_ += u' ';
    }

    // Nothing is written inside a hidden element that was left out; it is
    // always the innermost, since nothing opens inside it.
    bool insideLeftOut() const { return !open_.empty() && open_.back().leftOut; }

    // An item of a list that holds kMaxListItems already goes into the same
    // list opened anew.
    void countItem()
    {
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
            if (!isList(open_[i].element.kind))
                continue;
            if (open_[i].items >= kMaxListItems && elements_ < kMaxDocumentElements) {
                OpenElement list = open_[i];
                popTo(i);
                out_ += list.openingTag;
                list.items = 0;
                open_.push_back(std::move(list));
                ++elements_;
                i = qsizetype(open_.size()) - 1;
            }
            longestList_ = std::max(longestList_, ++open_[i].items);
            return;
        }
    }

    // What a new element ends by the reader's (and HTML's) rules: a paragraph
    // the open paragraph, an item the open item of its list, a cell, row or
    // table part the open one of its table, the body the head.
    void closeImplied(Kind kind)
    {
        switch (kind) {
        case Kind::p:
            for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
                if (open_[i].element.display != Display::block)
                    continue;
                if (open_[i].element.kind == Kind::p)
                    popTo(i);
                return;
            }
            return;
        case Kind::li:
            closeItem({Kind::li});
            return;
        case Kind::dt:
        case Kind::dd:
            closeItem({Kind::dt, Kind::dd});
            return;
        case Kind::td:
        case Kind::th:
            closeWithin({Kind::td, Kind::th}, {Kind::tr, Kind::table, Kind::thead, Kind::tbody, Kind::tfoot});
            return;
        case Kind::tr:
            closeWithin({Kind::tr}, {Kind::table, Kind::thead, Kind::tbody, Kind::tfoot});
            return;
        case Kind::thead:
        case Kind::tbody:
        case Kind::tfoot:
            closeWithin({Kind::thead, Kind::tbody, Kind::tfoot}, {Kind::table});
            return;
        case Kind::body:
            closeWithin({Kind::head}, {});
            return;
        default:
            return;
        }
    }

    void closeItem(std::initializer_list<Kind> items)
    {
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
            const Element &element = open_[i].element;
            if (std::find(items.begin(), items.end(), element.kind) != items.end()) {
                popTo(i);
                return;
            }
            if (element.display != Display::inlined && element.kind != Kind::div && element.kind != Kind::p)
                return;
        }
    }

    void closeWithin(std::initializer_list<Kind> items, std::initializer_list<Kind> bounds)
    {
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
            const Kind kind = open_[i].element.kind;
            if (std::find(items.begin(), items.end(), kind) != items.end()) {
                popTo(i);
                return;
            }
            if (std::find(bounds.begin(), bounds.end(), kind) != bounds.end())
                return;
        }
    }

    // An end tag closes the innermost open element of its name and what is
    // open inside it; one that matches nothing open is left out.
    void close(const QString &name)
    {
        const auto known = knownElements().constFind(name);
        if (!leftOutTables_.empty() && known != knownElements().cend()) {
            // The innermost open table is one left out: its end, and the ends
            // of its parts, are left out with it.
            if (known->kind == Kind::table) {
                leftOutTables_.pop_back();
                return;
            }
            if (isTablePart(known->kind))
                return;
        }
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
            if (open_[i].name == name) {
                popTo(i);
                return;
            }
        }
    }

    void popTo(qsizetype depth)
    {
        // A table left out inside an element that ends ends with it.
        while (!leftOutTables_.empty() && leftOutTables_.back() > std::size_t(depth))
            leftOutTables_.pop_back();
        while (qsizetype(open_.size()) > depth) {
            if (!open_.back().leftOut)
                out_ += QLatin1String("</") + open_.back().name + u'>';
            open_.pop_back();
        }
    }

    void dropStyleSheets()
    {
        QString kept;
        kept.reserve(out_.size());
        qsizetype from = 0;
        for (const auto &[start, end] : styleRanges_) {
            kept += QStringView(out_).sliced(from, start - from);
            from = end;
        }
        kept += QStringView(out_).sliced(from);
        out_ = std::move(kept);
    }

    const QString &txt_;
    const qsizetype len_;
    qsizetype pos_ = 0;
    QString out_;
    std::vector<OpenElement> open_;
    std::vector<std::pair<qsizetype, qsizetype>> styleRanges_;
    // Tables left out, by the number of elements open around each.
    std::vector<std::size_t> leftOutTables_;
    int braces_ = 0;
    int elements_ = 0;
    int deepest_ = 0;
    int longestList_ = 0;
};

} // namespace

QString boundedDocumentMarkup(const QString &html, DocumentMarkupShape *shape)
{
    return Rewriter(html).run(shape);
}

} // namespace orlix
