// What a screen reader is told is on the screen, read over Qt's accessibility
// interfaces as the desktop's bridge reads them: the published tree from the
// window down, each node with its role, name and states.

#include "kit_view.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orlix::test {
namespace {

struct Node {
    QAccessibleInterface *face = nullptr;
    QQuickItem *item = nullptr;
};

void collect(QAccessibleInterface *face, QList<Node> &found, int depth = 0)
{
    if (!face || depth > 128)
        return;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        if (!child)
            continue;
        found << Node{child, qobject_cast<QQuickItem *>(child->object())};
        collect(child, found, depth + 1);
    }
}

// The published node of that item, or null when the tree leaves it out.
QAccessibleInterface *published(QQuickWindow &window, const QQuickItem *item)
{
    QList<Node> found;
    collect(QAccessible::queryAccessibleInterface(&window), found);
    for (const Node &node : std::as_const(found)) {
        if (node.item == item)
            return node.face;
    }
    return nullptr;
}

// What the bridge turns into the desktop's "showing".
bool showing(QAccessibleInterface *face)
{
    return face && !face->state().invisible && !face->state().offscreen;
}

class ScreenReaderStates : public ::testing::Test {
protected:
    void TearDown() override
    {
        view.reset();
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }

    void load(const QString &body, int width = 400, int height = 300)
    {
        view = std::make_unique<KitView>(width, height);
        ASSERT_NE(view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n") + body), nullptr)
            << view->errors().toStdString();
        view->settle();
    }

    QQuickItem *row(int index) { return view->find(QStringLiteral("row%1").arg(index)); }

    WarningRecorder recorder;
    std::unique_ptr<KitView> view;
};

} // namespace

// A snack bar's message reaches a screen reader as an alert while it shows,
// and nothing of it stays on the screen once it went.
TEST_F(ScreenReaderStates, ASnackBarIsAnAlertNamedByItsMessageWhileItShows)
{
    load(QStringLiteral(R"(Item { SnackBarWidget { objectName: "host" } })"));
    QQuickItem *host = view->find(QStringLiteral("host"));
    QQuickItem *bar = view->find(QStringLiteral("snackBar"));
    EXPECT_FALSE(showing(published(view->window(), bar)));

    QMetaObject::invokeMethod(host, "getSnackBar", Q_ARG(QVariant, QStringLiteral("Incorrect password")),
                              Q_ARG(QVariant, 0));
    view->settle();
    QAccessibleInterface *alert = published(view->window(), bar);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), QStringLiteral("Incorrect password"));
    EXPECT_TRUE(showing(alert));

    QMetaObject::invokeMethod(host, "dismiss");
    view->settle();
    alert = published(view->window(), bar);
    EXPECT_FALSE(showing(alert));
    EXPECT_TRUE(!alert || alert->text(QAccessible::Name).isEmpty());
}

// Only the rows in the list's sight are on the screen: those scrolled out of
// it are left out of the tree until they come back, unless the keyboard
// focus is on one (it scrolls into sight).
TEST_F(ScreenReaderStates, OnlyTheRowsInTheListsSightArePublished)
{
    load(QStringLiteral(R"(ListView {
        anchors.fill: parent
        clip: true
        model: 30
        cacheBuffer: 2000
        delegate: CustomInkWell {
            required property int index
            objectName: "row" + index
            width: 400; height: 50
            accessibleRole: Accessible.ListItem
            accessibleName: "Row " + index
            tapAction: function() {}
        }
    })"));
    struct Case {
        int row;
        bool shown;
    };
    const auto check = [&](std::initializer_list<Case> cases, const char *where) {
        for (const Case &c : cases) {
            QAccessibleInterface *face = published(view->window(), row(c.row));
            EXPECT_EQ(face != nullptr, c.shown) << where << ": row " << c.row;
            if (c.shown) {
                EXPECT_TRUE(showing(face)) << where << ": row " << c.row;
                EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Row %1").arg(c.row));
            }
        }
    };
    ASSERT_NE(row(29), nullptr);
    // 300 px show rows 0 to 5 (the sixth is cut at its top edge).
    check({{0, true}, {5, true}, {6, false}, {29, false}}, "at the top");

    auto *list = view->root();
    list->setProperty("contentY", 50 * 24 + 25);
    view->settle();
    check({{0, false}, {23, false}, {24, true}, {29, true}}, "at the end");

    row(2)->forceActiveFocus(Qt::TabFocusReason);
    view->settle();
    check({{2, true}}, "focused out of sight");
}

// A password field is published as one, and a screen reader reads what it
// shows (the mask), never what was typed; shown on purpose (the eye), it
// reads the text, as any field's.
TEST_F(ScreenReaderStates, APasswordFieldIsPublishedAsOneAndReadsItsMask)
{
    load(QStringLiteral(R"(Column {
        CustomInputField { objectName: "secret"; width: 300; hintText: "Password"; passwordToggle: true
                           initiallyObscured: true; text: "hunter22" }
        CustomInputField { objectName: "mail"; width: 300; hintText: "Email"; text: "a@b.example" }
    })"));
    const auto inputOf = [&](const char *field) {
        return view->find(QString::fromLatin1(field))->findChild<QQuickItem *>(QStringLiteral("inputText"));
    };
    struct Case {
        const char *field;
        bool obscured;
        QString read;
    };
    const QString mask(8, QChar(0x2981));
    for (const Case &c : {Case{"secret", true, mask}, Case{"mail", false, QStringLiteral("a@b.example")}}) {
        QAccessibleInterface *face = published(view->window(), inputOf(c.field));
        ASSERT_NE(face, nullptr) << c.field;
        EXPECT_EQ(face->role(), QAccessible::EditableText) << c.field;
        EXPECT_EQ(face->state().passwordEdit, c.obscured) << c.field;
        EXPECT_TRUE(showing(face)) << c.field;
        EXPECT_EQ(face->text(QAccessible::Value), c.read) << c.field;
        QAccessibleTextInterface *text = face->textInterface();
        ASSERT_NE(text, nullptr) << c.field;
        EXPECT_EQ(text->text(0, text->characterCount()), c.read) << c.field;
        int start = 0;
        int end = 0;
        EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), c.read) << c.field;
        EXPECT_EQ(text->textAtOffset(1, QAccessible::CharBoundary, &start, &end), c.read.mid(1, 1)) << c.field;
    }
    EXPECT_EQ(published(view->window(), inputOf("secret"))->text(QAccessible::Name), QStringLiteral("Password"));

    view->find(QStringLiteral("secret"))->setProperty("obscured", false);
    view->settle();
    QAccessibleInterface *shown = published(view->window(), inputOf("secret"));
    EXPECT_FALSE(shown->state().passwordEdit);
    EXPECT_EQ(shown->text(QAccessible::Value), QStringLiteral("hunter22"));
}

} // namespace orlix::test
