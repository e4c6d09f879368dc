// Every text item of the views names its format. Text's own default,
// AutoText, reads anything that looks like a tag as markup: a server's
// "<img src=http://...>" in a name would fetch a picture and "<b>" would
// change the look. Texts show plain text; the few texts that are ours and
// styled (written by the program, the server's parts escaped or cleaned)
// are named here.

#include "support/source_scan.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

struct TextItem {
    QString where;  // file:line
    QString format; // the textFormat binding, or empty
};

// The text items of one QML file, with their depth-1 textFormat.
QList<TextItem> textItems(const QString &path, const QString &source)
{
    static const QRegularExpression opening(QStringLiteral("(^|[\\s;{])(Text|Label|TextEdit|TextArea)\\s*\\{"));
    static const QRegularExpression format(QStringLiteral("(^|[\\s;{])textFormat\\s*:\\s*([A-Za-z.]+)"));
    const QString code = codeOnly(source);
    QList<TextItem> items;
    for (auto it = opening.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The item's own bindings: its body with nested objects blanked.
        QString own;
        int depth = 1;
        for (qsizetype i = m.capturedEnd(0); i < code.size() && depth > 0; ++i) {
            const QChar c = code[i];
            if (c == u'{')
                ++depth;
            else if (c == u'}')
                --depth;
            own += depth == 1 && c != u'}' ? c : QChar(u' ');
        }
        const QRegularExpressionMatch f = format.match(own);
        items.append({path + u':' + QString::number(lineAt(source, m.capturedStart(2))),
                      f.hasMatch() ? f.captured(2) : QString()});
    }
    return items;
}

TEST(TextFormatRule, EveryTextOfTheViewsIsPlainUnlessItIsOursAndStyled)
{
    // Styled texts the program writes itself.
    const QStringList styled = {
        QStringLiteral("src/app/onboarding/qml/GreetingScreen.qml"),    // the consent sentence
        QStringLiteral("src/app/common_ui/qml/RegistrationDialog.qml"), // parts escaped by KitRules
        QStringLiteral("src/app/onboarding/qml/DocumentsScreen.qml"),   // the cleaned documents
    };
    const QString root = QStringLiteral(ORLIX_SOURCE_DIR);
    int seen = 0;
    for (QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = it.next();
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString path = file.mid(root.size() + 1);
        for (const TextItem &item : textItems(path, QString::fromUtf8(in.readAll()))) {
            ++seen;
            SCOPED_TRACE(item.where.toStdString());
            if (item.format.isEmpty()) {
                ADD_FAILURE() << "a text without textFormat (Text.PlainText for anything that shows data)";
                continue;
            }
            const bool plain = item.format == u"Text.PlainText" || item.format == u"TextEdit.PlainText";
            if (!plain) {
                EXPECT_TRUE(styled.contains(path)) << item.format.toStdString() << " in a file not known as styled";
            }
        }
    }
    EXPECT_GT(seen, 50) << "the views' text items were not found";
}

TEST(TextFormatRule, TheScanFindsTextItemsAndTheirFormat)
{
    const QString qml =
        QStringLiteral("Item {\n"
                       "    Text { text: \"a\" }\n"
                       "    Text {\n        textFormat: Text.PlainText\n        text: x\n    }\n"
                       "    Text { Rectangle { textFormat: Text.RichText } text: y }\n"
                       "    // Text { text: z }\n"
                       "    Label { text: \"{ textFormat: Text.RichText }\"; textFormat: Text.StyledText }\n"
                       "}\n");
    const QList<TextItem> items = textItems(QStringLiteral("f.qml"), qml);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].where, QStringLiteral("f.qml:2"));
    EXPECT_EQ(items[0].format, QString());
    EXPECT_EQ(items[1].format, QStringLiteral("Text.PlainText"));
    EXPECT_EQ(items[2].format, QString()) << "a nested object's binding is not the text's";
    EXPECT_EQ(items[3].format, QStringLiteral("Text.StyledText"));
}

} // namespace
} // namespace orlix::test
