// The onboarding pages' rules: the picture slots, the consent sentence, and
// the legal documents made safe to show (nothing loaded, only https links).

#include "app/onboarding/document_content.h"
#include "app/onboarding/document_html.h"
#include "app/onboarding/onboarding_rules.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using namespace Qt::StringLiterals;

TEST(OnboardingSlots, AQuarterAtMost150AndThirtyPercentAtMost200)
{
    struct Case {
        double available;
        double greeting;
        double permission;
    };
    const Case cases[] = {{400, 100, 120}, {600, 150, 180}, {900, 150, 200}, {0, 0, 0},
                          {-50, 0, 0},     {qQNaN(), 0, 0}, {qInf(), 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(greetingSlotHeight(c.available), c.greeting) << c.available;
        EXPECT_EQ(permissionSlotHeight(c.available), c.permission) << c.available;
    }
}

TEST(ConsentText, JoinsThePiecesWithTheTwoDocumentLinks)
{
    EXPECT_EQ(consentText(*AppLocalizations::forLanguage(u"en")),
              u"By clicking <b>\"Accept\"</b>, you confirm that you have fully read, understood, and agree to all. "
              "<a href=\"terms\"><b><u>Terms of Use</u></b></a> and "
              "<a href=\"private-policy\"><b><u>Privacy Policy</u></b></a>."_s);
    OnboardingRules rules;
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
    const Case cases[] = {
        {"remote picture",
         u"<p>Hi<img src=\"https://tracker.example/p.png\">there</p>"_s,
         {u"tracker"_s, u"<img"_s},
         {u"Hi"_s, u"there"_s}},
        {"unquoted local picture", u"<p>A<IMG SRC=file:///etc/passwd>B</p>"_s, {u"passwd"_s, u"<img"_s}, {u"A"_s}},
        {"style sheet",
         u"<link rel=stylesheet href=\"https://x.example/s.css\"><p>Text</p>"_s,
         {u"x.example"_s},
         {u"Text"_s}},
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
        for (const QString &absent : c.mustNotContain)
            EXPECT_FALSE(safe.contains(absent, Qt::CaseInsensitive)) << absent.toStdString() << "\n"
                                                                     << safe.toStdString();
        for (const QString &present : c.mustContain)
            EXPECT_TRUE(safe.contains(present)) << present.toStdString() << "\n" << safe.toStdString();
    }
}

TEST(SafeDocumentHtml, HostileSizesAndNestingNeitherCrashNorHang)
{
    EXPECT_EQ(safeDocumentHtml(QString(kMaxDocumentChars + 1, u'a')), QString());
    EXPECT_FALSE(safeDocumentHtml(QString(kMaxDocumentChars - 10, u'a')).isEmpty());
    QString nested;
    for (int i = 0; i < 5000; ++i)
        nested += u"<div><b>"_s;
    nested += u"deep"_s;
    EXPECT_TRUE(safeDocumentHtml(nested).contains(u"deep"_s));
    EXPECT_FALSE(safeDocumentHtml(u"<<<img <img src=x"_s).contains(u"src"_s));
    QString many;
    for (int i = 0; i < 20000; ++i)
        many += u"<script>"_s;
    EXPECT_FALSE(safeDocumentHtml(many).contains(u"script"_s));
}

TEST(DocumentLinks, OnlyHttpsAddressesOpen)
{
    EXPECT_TRUE(openableDocumentLink(u"https://orlix.example/a?b=c"_s).has_value());
    for (const QString &refused :
         {u"http://orlix.example/"_s, u"https://"_s, u"https://u@x.example/"_s, u"javascript:alert(1)"_s,
          u"file:///etc/passwd"_s, u"terms"_s, QString(), u"https://x.example/"_s + QString(5000, u'a')})
        EXPECT_FALSE(openableDocumentLink(refused).has_value()) << refused.left(40).toStdString();

    QStringList opened;
    auto source = std::make_shared<DocumentSource>();
    source->openExternally = [&opened](const QUrl &url) { opened << url.toString(); };
    DocumentContent content(source);
    content.openLink(u"javascript:alert(1)"_s);
    content.openLink(u"https://orlix.example/terms"_s);
    EXPECT_EQ(opened, QStringList{u"https://orlix.example/terms"_s});
    EXPECT_EQ(content.html(), QString()) << "no catalogue: an empty document";
}

} // namespace
} // namespace orlix
