// The onboarding pages' rules: the picture slots, the consent sentence, and
// the legal documents made safe to show (nothing loaded, only https links).

#include "app/onboarding/document_content.h"
#include "app/onboarding/document_html.h"
#include "app/onboarding/document_markup.h"
#include "app/onboarding/inert_text_document.h"
#include "app/onboarding/onboarding_rules.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orlix {
namespace {

using namespace Qt::StringLiterals;

// One document's preparation in wall time: a generous bound for a busy
// machine of two cores. The sanitizers' build unwinds the whole stack at
// every allocation (scripts/test), which makes an allocation-heavy rewrite
// some twenty times slower; there the limit only catches a hang, and the
// work bounds the tests check are what holds the time.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kPreparationLimitMs = 120'000;
#else
// The limit holds for one case at a time, since the loops below start a new timer for each case.
constexpr qint64 kPreparationLimitMs = 5'000;
#endif

TEST(OnboardingSlots, AQuarterAtMost150AndThirtyPercentAtMost200)
{
    struct Case {
        double available;
        double greeting;
        double permission;
    };
    // At 400 the quarter is 100 and thirty percent is 120, both under their caps. At 600 the
    // quarter meets its cap of 150 exactly, while the other is 180. At 900 the plain results would
    // be 225 and 270, so both caps apply. Zero, negative, NaN and infinite space all give 0, so an
    // infinite height does not end up at the cap.
    const Case cases[] = {{400, 100, 120}, {600, 150, 180}, {900, 150, 200}, {0, 0, 0},
                          {-50, 0, 0},     {qQNaN(), 0, 0}, {qInf(), 0, 0}};
    for (const Case &c : cases) {
        // The comparison is exact, and NaN equals nothing, so a NaN that came through the
        // calculation would fail here.
        EXPECT_EQ(greetingSlotHeight(c.available), c.greeting) << c.available;
        EXPECT_EQ(permissionSlotHeight(c.available), c.permission) << c.available;
    }
}

TEST(ConsentText, JoinsThePiecesWithTheTwoDocumentLinks)
{
    // The two links carry the documents' keys, "terms" and "private-policy", not web addresses.
    // They are the same keys that documentTitle() takes below, so the sentence and the titles must
    // keep the same spelling.
    EXPECT_EQ(consentText(*AppLocalizations::forLanguage(u"en")),
              u"By clicking <b>\"Accept\"</b>, you confirm that you have fully read, understood, and agree to all. "
              "<a href=\"terms\"><b><u>Terms of Use</u></b></a> and "
              "<a href=\"private-policy\"><b><u>Privacy Policy</u></b></a>."_s);
    OnboardingRules rules;
    // The keys must come through unchanged in every supported language: a translation may change
    // the words around a link but not its target.
    for (const QString &language : AppLocalizations::supportedLanguages()) {
        const QString text = rules.consentText(language);
        EXPECT_TRUE(text.contains(u"href=\"terms\""_s)) << language.toStdString();
        EXPECT_TRUE(text.contains(u"href=\"private-policy\""_s)) << language.toStdString();
    }
    EXPECT_EQ(rules.documentTitle(u"en"_s, u"private-policy"_s), u"Privacy Policy"_s);
    EXPECT_EQ(rules.documentTitle(u"de"_s, u"terms"_s), u"Nutzungsbedingungen"_s);
}

TEST(SafeDocumentHtml, LoadsNothingAndKeepsOnlyHttpsLinks)
{
    struct Case {
        const char *name;
        QString html;
        QStringList mustNotContain;
        QStringList mustContain;
    };
    // A removed element takes its address with it, but the readable text around it has to stay.
    // For a dropped link the words between its tags remain as plain text. An unclosed script loses
    // its own content and leaves the paragraph before it. The list of required text is empty where
    // a case only demands that an address is gone.
    const Case cases[] = {
        {"remote picture",
         u"<p>Hi<img src=\"https://tracker.example/p.png\">there</p>"_s,
         {u"tracker"_s, u"<img"_s},
         {u"Hi"_s, u"there"_s}},
        {"unquoted local picture", u"<p>A<IMG SRC=file:///etc/passwd>B</p>"_s, {u"passwd"_s, u"<img"_s}, {u"A"_s}},
        {"style sheet",
         u"<html><head><link rel=stylesheet href=\"https://x.example/s.css\"></head><p>Text</p></html>"_s,
         {u"x.example"_s},
         {u"Text"_s}},
        // Qt's reader hides what follows a <link> left open in the body.
        {"style sheet in the body", u"<link rel=stylesheet href=\"https://x.example/s.css\">"_s, {u"x.example"_s}, {}},
        {"style element with an address",
         u"<style>p { background: url(https://x.example/b.png) }</style><p>Body</p>"_s,
         {u"x.example"_s},
         {u"Body"_s}},
        {"background attribute",
         u"<table background=\"https://x.example/t.png\"><tr><td>Cell</td></tr></table>"_s,
         {u"x.example"_s},
         {u"Cell"_s}},
        {"inline style address",
         u"<p style=\"background-image:url('https://x.example/i.png')\">Styled</p>"_s,
         {u"x.example"_s},
         {u"Styled"_s}},
        {"script", u"<p>Before</p><script>alert(1)</script><p>After</p>"_s, {u"alert"_s}, {u"Before"_s, u"After"_s}},
        {"frame", u"<iframe src=\"https://x.example/\"></iframe><p>Rest</p>"_s, {u"x.example"_s}, {u"Rest"_s}},
        {"unclosed script swallows nothing before it", u"<p>Kept</p><script>never closed"_s, {u"never"_s}, {u"Kept"_s}},
        {"https link kept",
         u"<p><a href=\"https://orlix.example/terms\">terms</a></p>"_s,
         {},
         {u"https://orlix.example/terms"_s}},
        {"plain http link dropped",
         u"<p><a href=\"http://orlix.example/\">site</a></p>"_s,
         {u"http://orlix"_s},
         {u"site"_s}},
        {"script link dropped", u"<p><a href=\"javascript:alert(1)\">click</a></p>"_s, {u"javascript"_s}, {u"click"_s}},
        {"link with user information dropped",
         u"<p><a href=\"https://me:pw@x.example/\">here</a></p>"_s,
         {u"pw@"_s},
         {u"here"_s}},
        {"file link dropped", u"<p><a href=\"file:///home/\">home</a></p>"_s, {u"file:"_s}, {u"home"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString safe = safeDocumentHtml(c.html);
        // Forbidden text is searched without regard to case, so `<IMG` counts as `<img`. Required
        // text below must match exactly.
        for (const QString &absent : c.mustNotContain)
            EXPECT_FALSE(safe.contains(absent, Qt::CaseInsensitive)) << absent.toStdString() << "\n"
                                                                     << safe.toStdString();
        for (const QString &present : c.mustContain)
            EXPECT_TRUE(safe.contains(present)) << present.toStdString() << "\n" << safe.toStdString();
    }
}

// The tags the cleaner may write, and their only attributes: a link's https
// address and the link colour. The output is the cleaner's own regular form
// (every '<' of the text is escaped), so a plain scan reads it exactly.
QString outsideWhitelist(const QString &html)
{
    // The link tag is left out of this list because it is allowed only with an address; both its
    // opening and its closing form are handled on their own below.
    static const QStringList bare = {u"p"_s,  u"br"_s, u"ul"_s, u"ol"_s, u"li"_s, u"b"_s,  u"i"_s,   u"u"_s,
                                     u"h1"_s, u"h2"_s, u"h3"_s, u"h4"_s, u"h5"_s, u"h6"_s, u"span"_s};
    qsizetype at = 0;
    // The scan stops at the first breach and returns a description of it, so a failed comparison
    // with the empty string prints the offending tag. An empty result means that every tag passed.
    while ((at = html.indexOf(u'<', at)) >= 0) {
        const qsizetype end = html.indexOf(u'>', at);
        if (end < 0)
            return u"an open tag at the end"_s;
        QString tag = html.sliced(at + 1, end - at - 1);
        at = end + 1;
        if (tag.startsWith(u'/')) {
            tag.remove(0, 1);
            if (!bare.contains(tag) && tag != u"a"_s)
                return u"a closing tag: "_s + tag;
            continue;
        }
        // A self-closed tag is reduced to its name: `<br />` gives "br /", then "br " without the
        // slash, then "br" after trimming.
        if (tag.endsWith(u'/'))
            tag.chop(1);
        tag = tag.trimmed();
        const qsizetype space = tag.indexOf(u' ');
        const QString name = space < 0 ? tag : tag.left(space);
        const QString attributes = space < 0 ? QString() : tag.sliced(space + 1);
        if (name == u"a"_s) {
            if (!attributes.startsWith(u"href=\"https://"_s) || attributes.count(u'"') != 2)
                return u"a link: "_s + tag;
            continue;
        }
        // The prefix is 14 characters long, so a total of 22 leaves eight for the colour and the
        // end of the attribute. A longer style, with more declarations in it, is reported. A span
        // with no attributes passes by the check below.
        if (name == u"span"_s && attributes.size() == 22 && attributes.startsWith(u"style=\"color:#"_s))
            continue;
        if (!bare.contains(name) || !attributes.isEmpty())
            return u"a tag: "_s + tag;
    }
    return {};
}

// Reads the cleaner's output as the page's rich text does and lays it out:
// what it asks to load (nothing, for a clean output).
QList<QUrl> resourcesAskedToShow(const QString &html)
{
    InertTextDocument shown;
    // Reading the HTML is not enough, because a text document can ask for its pictures as late as
    // the layout. Setting a width and asking for the document's size forces the layout before the
    // requests are read.
    shown.setHtml(html);
    shown.setTextWidth(400);
    (void)shown.documentLayout()->documentSize();
    // Looks at every fragment of every block, so a picture that stayed in the text as an image
    // format is noticed even if nothing was requested for it. The failure is reported here and the
    // function still returns its list.
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().isImageFormat()) << html.left(200).toStdString();
    }
    return shown.requestedResources();
}

TEST(SafeDocumentHtml, HostileMarkupNeitherCrashesNorLoadsAndKeepsToTheWhitelist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"hostname"_s);
    {
        // The inner scope closes the file, so its text is on disk before a case refers to it. The
        // word "secret" stands in the content but not in the path, so finding it in a result would
        // mean that the file had been read.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("secret-host-name\n");
    }
    // Opening a FIFO for reading blocks until a writer comes: a cleaner that
    // opened it would hang here, not fail.
    const QString fifo = dir.filePath(u"fifo"_s);
    // Asserted, because without a real FIFO at that path its case would pass without testing
    // anything.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case {
        const char *name;
        QString html;
        QStringList mustContain;
        QStringList mustNotContain;
    };
    // There is no space between `x="1"` and `background`, so a cleaner that separates attributes
    // by spaces alone would overlook the address.
    const auto cell = [](const QString &address) {
        return u"<table><tr><td x=\"1\"background=\""_s + address + u"\">Cell</td></tr></table>"_s;
    };
    // Each of the 200 levels names the device again, and none of the tables is ever closed. The
    // innermost text must still come out.
    QString nestedTables;
    for (int i = 0; i < 200; ++i)
        nestedTables += u"<table background=\"/dev/zero\"><tr><td>"_s;
    nestedTables += u"inner"_s;
    // Several expectations span the place where something was taken out. "AB" and "Read this now"
    // demand that no tag or gap is left behind, and "abcdefgh" that the two direction marks and
    // the bell vanish without splitting the word. In the row of links, the good address must
    // survive between two bad ones.
    const Case cases[] = {
        {"anchor without address, shortest form", u"a<a>h"_s, {u"a"_s, u"h"_s}, {u"href"_s}},
        {"empty address", u"<p>Read <a href=\"\">this</a> now</p>"_s, {u"Read this now"_s}, {u"href"_s}},
        {"links in a row, one good",
         u"<p><a href=\"\">x</a><a href=\"https://orlix.example/t\">y</a><a>z</a></p>"_s,
         {u"href=\"https://orlix.example/t\""_s, u"z"_s},
         {u"href=\"\""_s}},
        {"background of a file", cell(file), {u"Cell"_s}, {u"hostname"_s, u"secret"_s}},
        {"background of /dev/zero", cell(u"/dev/zero"_s), {u"Cell"_s}, {u"zero"_s}},
        {"background of a FIFO", cell(fifo), {u"Cell"_s}, {u"fifo"_s}},
        {"background of a file address", cell(QUrl::fromLocalFile(file).toString()), {u"Cell"_s}, {u"file:"_s}},
        {"background over http", cell(u"http://127.0.0.1:9/b.png"_s), {u"Cell"_s}, {u"127.0.0.1"_s}},
        {"background in qrc", cell(u"qrc:/orlix/assets/images/private_vpn.png"_s), {u"Cell"_s}, {u"qrc"_s}},
        {"picture of a file", u"<p>A<img src=\""_s + file + u"\" width=5 height=5>B</p>"_s, {u"AB"_s}, {u"img"_s}},
        {"style sheet link",
         u"<head><link rel=stylesheet href=\""_s + file + u"\"></head><p>T</p>"_s,
         {u"T"_s},
         {u"link"_s}},
        {"style import", u"<style>@import url(http://127.0.0.1:9/s.css);</style><p>S</p>"_s, {u"S"_s}, {u"import"_s}},
        {"nested tables", nestedTables, {u"inner"_s}, {u"table"_s, u"zero"_s}},
        {"whitelisted structure",
         u"<h2>Title</h2><p>One<br>two <b>bold</b> <i>it</i> <u>under</u></p><ul><li>a</li><ol><li>b</li></ol></ul>"_s,
         {u"<h2>"_s, u"<br />"_s, u"<b>bold</b>"_s, u"<i>it</i>"_s, u"<u>under</u>"_s, u"<ul>"_s, u"<ol>"_s,
          u"<li>a</li>"_s},
         {}},
        {"text that looks like markup stays text",
         u"<p>&lt;img src=x&gt; &amp; \"q\"</p>"_s,
         {u"&lt;img src=x&gt; &amp; &quot;q&quot;"_s},
         {u"<img"_s}},
        {"bidirectional override and bell", u"<p>abc\u202Edef\u0007g\u2066h</p>"_s, {u"abcdefgh"_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        QList<QUrl> refused;
        // With a colour given, the links may be written with a coloured span, the one styled tag
        // that outsideWhitelist() accepts.
        const QString safe = safeDocumentHtml(c.html, QColor(0x3D, 0x83, 0xFF), &refused);
        EXPECT_LT(timer.elapsed(), kPreparationLimitMs);
        for (const QString &present : c.mustContain)
            EXPECT_TRUE(safe.contains(present)) << present.toStdString() << "\n" << safe.toStdString();
        for (const QString &absent : c.mustNotContain)
            EXPECT_FALSE(safe.contains(absent, Qt::CaseInsensitive)) << absent.toStdString() << "\n"
                                                                     << safe.left(400).toStdString();
        EXPECT_EQ(outsideWhitelist(safe), QString()) << safe.left(400).toStdString();
        // The cleaned HTML is read a second time by a new document. This is a different check from
        // `refused`, which tells what the hostile source asked for while it was being cleaned.
        EXPECT_EQ(resourcesAskedToShow(safe), QList<QUrl>());
    }

    // The hostile addresses did reach the reading document, and were refused.
    QList<QUrl> refused;
    // Without this check the loop above could pass merely because the reader never noticed the
    // address. The second call reuses the same list and still expects one entry, so entries from
    // an earlier call must not remain in it.
    safeDocumentHtml(cell(u"/dev/zero"_s), QColor(), &refused);
    EXPECT_EQ(refused, QList<QUrl>{QUrl(u"/dev/zero"_s)});
    safeDocumentHtml(cell(fifo), QColor(), &refused);
    EXPECT_EQ(refused.size(), 1);

    // Ten megabytes of text, and a document just under the cap.
    EXPECT_EQ(safeDocumentHtml(QString(10 * 1024 * 1024, u'x')), QString());
    // A text over the cap gives an empty result and is not cut to fit, as the ten million
    // characters above show. This document therefore has to stay below the cap to be processed at
    // all.
    QString big;
    while (big.size() < kMaxDocumentChars - 64)
        big += u"<p>word <b>bold</b> <a href=\"https://orlix.example/\">link</a></p>"_s;
    // One unit is 65 characters, so the loop can overshoot its target by up to 64. Cutting back
    // gives the exact length, and the cut may fall inside a tag, so the cleaner also has to cope
    // with an unfinished end.
    big.truncate(kMaxDocumentChars - 64);
    const QString safe = safeDocumentHtml(big);
    EXPECT_TRUE(safe.contains(u"<b>bold</b>"_s));
    EXPECT_EQ(outsideWhitelist(safe), QString());
}

TEST(SafeDocumentHtml, HostileSizesAndNestingNeitherCrashNorHang)
{
    // The cap seen from both sides: one character too many gives an empty result, while ten below
    // it still gives text.
    EXPECT_EQ(safeDocumentHtml(QString(kMaxDocumentChars + 1, u'a')), QString());
    EXPECT_FALSE(safeDocumentHtml(QString(kMaxDocumentChars - 10, u'a')).isEmpty());
    QString nested;
    // 5,000 rounds open 10,000 elements that are never closed. The nesting may be flattened, but
    // the text at the bottom must not be lost with it.
    for (int i = 0; i < 5000; ++i)
        nested += u"<div><b>"_s;
    nested += u"deep"_s;
    EXPECT_TRUE(safeDocumentHtml(nested).contains(u"deep"_s));
    // A tag that never ends must not spill its attributes into the text, so even the bare word
    // "src" is forbidden.
    EXPECT_FALSE(safeDocumentHtml(u"<<<img <img src=x"_s).contains(u"src"_s));
    QString many;
    for (int i = 0; i < 20000; ++i)
        many += u"<script>"_s;
    EXPECT_FALSE(safeDocumentHtml(many).contains(u"script"_s));
}

QString repeated(const QString &unit, qsizetype times)
{
    QString text;
    // Reserving the full length first means that inputs of a million characters are built without
    // growing the string step by step.
    text.reserve(unit.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Nesting and repetition far beyond any real document, each under the size
// cap: Qt's reader gets them in a shape whose reading time its length bounds
// (the shape is the work bound; the time is only a generous check of it, for
// a busy machine of two cores).
TEST(SafeDocumentHtml, HostileNestingAndRepetitionReachQtsReaderBounded)
{
    struct Case {
        const char *name;
        QString html;
        QString shown;  // must be in the result
        QString hidden; // must not be
    };
    // The inputs stress different bounds: depth, number of elements, length of one list, and style
    // work. Some expectations show how an input is reduced: 100,000 nested pairs of bold and
    // italic come out as a single pair around "deep". In the style case 20,000 rules meet 40,000
    // paragraphs, which is 800 million pairs, and the expected `<p>w</p>` is not bold, so the
    // style sheet has no effect there.
    const Case cases[] = {
        {"100,000 nested lists", repeated(u"<ul><li>"_s, 100000) + u"deep"_s, u"deep"_s, {}},
        {"100,000 nested ordered lists", repeated(u"<ol><li>"_s, 100000) + u"deep"_s, u"deep"_s, {}},
        {"100,000 nested bold and italic", repeated(u"<b><i>"_s, 100000) + u"deep"_s, u"<b><i>deep</i></b>"_s, {}},
        {"60,000 nested tables", repeated(u"<table><tr><td>"_s, 60000) + u"deep"_s, u"deep"_s, {}},
        {"100,000 nested divs", repeated(u"<div>"_s, 100000) + u"deep"_s, u"deep"_s, {}},
        {"30,000 nested styled spans",
         repeated(u"<span style=\"font-style:italic\">"_s, 30000) + u"deep"_s,
         u"<i>deep</i>"_s,
         {}},
        {"100,000 nested scripts", u"<p>seen</p>"_s + repeated(u"<script>"_s, 100000) + u"unseen"_s, u"seen"_s,
         u"unseen"_s},
        {"100,000 items of one list", u"<ul>"_s + repeated(u"<li>w</li>"_s, 100000) + u"</ul>"_s, u"<li>w</li>"_s, {}},
        {"200,000 items never closed", u"<ol>"_s + repeated(u"<li>w"_s, 200000), u"<li>w</li>"_s, {}},
        {"200,000 cells never closed", u"<table><tr>"_s + repeated(u"<td>w"_s, 200000), u"w"_s, {}},
        {"100,000 paragraphs", repeated(u"<p>w</p>"_s, 100000) + u"<p>end</p>"_s, u"<p>w</p>"_s, {}},
        {"20,000 style rules over 40,000 paragraphs",
         u"<style>"_s + repeated(u".c{font-weight:bold}"_s, 20000) + u"</style>"_s +
             repeated(u"<p class=c>w</p>"_s, 40000),
         u"<p>w</p>"_s,
         {}},
        {"500,000 attributes", u"<p "_s + repeated(u"a "_s, 500000) + u">text</p>"_s, u"text"_s, {}},
        {"90,000 comments", repeated(u"<!-- c -->x"_s, 90000), u"x"_s, u"c"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case over the cap would come back empty and say nothing about nesting or repetition,
        // so it stops the test here.
        ASSERT_LE(c.html.size(), kMaxDocumentChars);
        DocumentMarkupShape shape;
        // Only the measured shape is wanted, so the rewritten markup is ignored. The shape is
        // checked against the limits before the timed run and does not depend on the speed of the
        // machine.
        boundedDocumentMarkup(c.html, &shape);
        EXPECT_LE(shape.deepest, kMaxDocumentDepth);
        EXPECT_LE(shape.elements, kMaxDocumentElements);
        EXPECT_LE(shape.longestList, kMaxListItems);
        // The style work counts only if the style sheets were kept. Once they are dropped, the
        // figure may be over the limit.
        EXPECT_TRUE(!shape.stylesKept || shape.styleWork <= kMaxStyleWork) << shape.styleWork;

        QElapsedTimer timer;
        timer.start();
        const QString safe = safeDocumentHtml(c.html);
        EXPECT_LT(timer.elapsed(), kPreparationLimitMs);
        EXPECT_TRUE(safe.contains(c.shown)) << safe.right(300).toStdString();
        // Every string contains the empty string, so without this condition each case with nothing
        // to hide would fail.
        if (!c.hidden.isEmpty()) {
            EXPECT_FALSE(safe.contains(c.hidden)) << safe.right(300).toStdString();
        }
        EXPECT_EQ(outsideWhitelist(safe), QString()) << safe.left(400).toStdString();
    }
}

// A void element left open no longer hides what follows it.
TEST(SafeDocumentHtml, VoidElementsHideNothingAfterThem)
{
    // The list mixes quoted and unquoted attributes and upper and lower case. Both paragraphs are
    // matched with their tags, so the one after the element must still be a paragraph of its own
    // and not just leftover text.
    for (const QString &element :
         {u"<link rel=stylesheet href=x>"_s, u"<LINK rel=\"stylesheet\" href=\"https://x.example/s.css\">"_s,
          u"<meta charset=utf-8>"_s, u"<meta name=qrichtext content=1>"_s, u"<base href=https://x.example/>"_s,
          u"<img src=x>"_s, u"<br>"_s, u"<hr>"_s, u"<input value=x>"_s, u"<col span=2>"_s, u"<area href=x>"_s,
          u"<embed src=x>"_s, u"<param name=x>"_s, u"<source src=x>"_s, u"<track src=x>"_s, u"<wbr>"_s}) {
        SCOPED_TRACE(element.toStdString());
        const QString safe = safeDocumentHtml(u"<p>P1</p>"_s + element + u"<p>P3</p>"_s);
        EXPECT_TRUE(safe.contains(u"<p>P1</p>"_s)) << safe.toStdString();
        EXPECT_TRUE(safe.contains(u"<p>P3</p>"_s)) << safe.toStdString();
    }
    // The rewrite puts the attribute values in quotes and closes the void element in place with
    // `/>`, so what follows is no longer taken for its content. The link itself is still there:
    // boundedDocumentMarkup() only changes the form, and taking the element out is left to
    // safeDocumentHtml().
    EXPECT_EQ(boundedDocumentMarkup(u"<p>P1</p><link rel=stylesheet href=x><p>P3</p>"_s),
              u"<p>P1</p><link rel=\"stylesheet\" href=\"x\" /><p>P3</p>"_s);
}

// Within the bounds the rewrite changes nothing Qt's reader sees: a document
// as a backend writes it (optional end tags, comments, entities, a style
// sheet, tables, a definition list) reads the same before and after it.
TEST(SafeDocumentHtml, ARealDocumentMeansTheSameToQtAfterTheRewrite)
{
    // The first document mixes many constructs, among them wrongly nested bold and italic and a
    // style sheet with two rules. The sheet is small, so it has to survive the rewrite: losing it
    // would change the formatting and fail the comparison. The shorter documents each try a few
    // forms alone, such as paragraphs without end tags or an unknown element.
    const QString documents[] = {
        u"<html><head><meta charset=\"utf-8\"><title>Terms</title>"_s
        "<style>.b{font-weight:bold} p + p {font-style:italic}</style></head><body>"
        "<h1>Terms of Use</h1><!-- updated --> <p>Intro <span class=b>bold</span> &amp; more &copy; 2024</p>"
        "<p>Second<br>line</p><ol><li>One<li>Two<ul><li>a<li>b</ul><li>Three</ol>"
        "<table border=1><tr><th>H<td>c1<td>c2<tr><td>r2</table>"
        "<p>Unclosed <b>bold <i>both</b> after</p><p>Link <a href='https://x.example/?a=1&amp;b=2'>here</a> and "
        "<a href=https://y.example/t>there</a>.<dl><dt>term<dd>def<dt>t2<dd>d2</dl><pre>  pre\n  text</pre>"
        "<blockquote>Quote</blockquote><div>Div <font color=red>red</font></div></body></html>",
        u"<p>a<p>b<p>c</p>"_s,
        u"<ul><li>x<li>y</ul><p>after"_s,
        u"text <b>b</b> <u>u</u> <em>em</em> <strong>s</strong> <section>unknown</section>"_s,
        u"<h2>A</h2><p style=\"font-weight:600\">styled</p><p align=center title='it\\'s'>c</p>"_s,
    };
    for (const QString &html : documents) {
        SCOPED_TRACE(html.left(60).toStdString());
        // Both sides go through the same reader and are compared by what it writes back, so
        // differences in quoting or closing tags do not count, while a difference in structure or
        // format does. boundedDocumentMarkup() is used because safeDocumentHtml() removes parts on
        // purpose.
        InertTextDocument original;
        original.setHtml(html);
        InertTextDocument rewritten;
        rewritten.setHtml(boundedDocumentMarkup(html));
        EXPECT_EQ(rewritten.toHtml(), original.toHtml());
    }
}

TEST(DocumentLinks, OnlyHttpsAddressesOpen)
{
    EXPECT_TRUE(openableDocumentLink(u"https://orlix.example/a?b=c"_s).has_value());
    // The https scheme alone is not enough. An address without a host, one with a user name and
    // one of 5,018 characters are refused too. So are the bare key "terms", which has no scheme,
    // and a null string.
    for (const QString &refused :
         {u"http://orlix.example/"_s, u"https://"_s, u"https://u@x.example/"_s, u"javascript:alert(1)"_s,
          u"file:///etc/passwd"_s, u"terms"_s, QString(), u"https://x.example/"_s + QString(5000, u'a')})
        EXPECT_FALSE(openableDocumentLink(refused).has_value()) << refused.left(40).toStdString();

    QStringList opened;
    // The source has no catalogue, so this content runs on the callback alone. Links must still
    // work, and the HTML must be empty without a crash.
    auto source = std::make_shared<DocumentSource>();
    source->openExternally = [&opened](const QUrl &url) { opened << url.toString(); };
    DocumentContent content(source);
    content.openLink(u"javascript:alert(1)"_s);
    content.openLink(u"https://orlix.example/terms"_s);
    // The list holds one entry after two calls, so the refused address never reached the callback.
    EXPECT_EQ(opened, QStringList{u"https://orlix.example/terms"_s});
    EXPECT_EQ(content.html(), QString()) << "no catalogue: an empty document";
}

} // namespace
} // namespace orlix
