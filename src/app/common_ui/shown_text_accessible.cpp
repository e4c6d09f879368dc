/*
 * Replaces Qt Quick's accessible view of a TextInput with one that reports the displayed text, so
 * a masked password is read as its mask. publishShownTextOfInputs registers a factory; when Qt
 * asks for the interface of an object, the factory makes a ShownTextInput for a text input that
 * QML marked accessible and leaves other objects to other factories. The interface keeps no copy
 * of the text or caret: its methods read the item's properties at the time of the call. The text
 * methods build on shown and segment, so their offsets index the displayed text.
 */
#include "app/common_ui/shown_text_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBoundaryFinder>

namespace orlix::kit {

namespace {

// The object QML's `Accessible.…` made for an item, or null where none was.
QObject *accessibleAttached(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        // The attached type is private to Qt Quick, so it is found by class name among the item's
        // children.
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

// A text input as Qt Quick publishes it (role, name, description, states,
// caret, selection, actions), but whose text is the one it shows.
class ShownTextInput final : public QAccessibleObject,
                             public QAccessibleTextInterface,
                             public QAccessibleActionInterface {
public:
    explicit ShownTextInput(QQuickItem *input) : QAccessibleObject(input) {}

    // The cast holds because the constructor takes a QQuickItem. The input's own class is private
    // to Qt, so the methods below reach its properties by name; a misspelt name compiles and reads
    // as 0 or an empty string.
    QQuickItem *input() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return input()->window(); }
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = input()->window();
        // Items without an accessible interface are skipped, so the parent is the nearest ancestor
        // that has one. The content item ends the climb and the window answers in its place.
        for (QQuickItem *up = input()->parentItem(); up && (!window || up != window->contentItem());
             up = up->parentItem()) {
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(up))
                return face;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QString text(QAccessible::Text kind) const override
    {
        const QObject *attached = accessibleAttached(input());
        switch (kind) {
        case QAccessible::Name:
            return attached ? attached->property("name").toString() : QString();
        case QAccessible::Description:
            return attached ? attached->property("description").toString() : QString();
        case QAccessible::Value:
            return shown();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        QQuickItem *item = input();
        // An empty rectangle tells state() that the input is not on show.
        if (!item->window() || !item->isVisible() || qFuzzyIsNull(item->opacity()))
            return {};
        const QPoint origin = item->window()->mapToGlobal(item->mapToScene(QPointF(0, 0)).toPoint());
        return {origin, QSize(int(item->width()), int(item->height()))};
    }

    QAccessible::State state() const override
    {
        QQuickItem *item = input();
        QQuickWindow *window = item->window();
        QAccessible::State state;
        const QRect view = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
        const QRect place = rect();
        // The order matters: without a window, view is null and the test stops before window is
        // used.
        state.invisible = view.isNull() || place.isNull() || !window->isVisible();
        state.offscreen = !view.intersects(place);
        state.focusable = item->isEnabled();
        state.focused = item->hasActiveFocus();
        state.readOnly = item->property("readOnly").toBool();
        state.editable = !state.readOnly;
        state.selectableText = true;
        // TextInput.Normal is 0: anything else masks the text.
        state.passwordEdit = item->property("echoMode").toInt() != 0;
        state.disabled = !item->isEnabled();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts move the pointer to the right base of this multiply inherited object; a plain
        // this would reach the caller as the wrong address.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The text interface, over the shown text.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && selectionCount() == 1) {
            *start = input()->property("selectionStart").toInt();
            *end = input()->property("selectionEnd").toInt();
        }
    }
    int selectionCount() const override
    {
        // Equal ends mean no selection; otherwise there is one, and index 0 is the one selection()
        // answers for.
        return input()->property("selectionStart").toInt() != input()->property("selectionEnd").toInt() ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { QMetaObject::invokeMethod(input(), "deselect"); }
    void setSelection(int, int start, int end) override
    {
        QMetaObject::invokeMethod(input(), "select", Q_ARG(int, start), Q_ARG(int, end));
    }
    int cursorPosition() const override { return input()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override { input()->setProperty("cursorPosition", position); }
    QString text(int start, int end) const override
    {
        const QString all = shown();
        start = qBound(0, start, int(all.size()));
        // A negative end means up to the end of the text. With 8 characters, (2, -1) gives 2 to 8,
        // and (5, 3) gives an empty string because end is raised to start.
        end = end < 0 ? int(all.size()) : qBound(start, end, int(all.size()));
        return all.mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        segment(offset, type, start, end);
        // The piece around the offset starts the text, so nothing lies before it; -1 marks that.
        // The boundary types that take the whole text end here.
        if (*start <= 0) {
            *start = *end = -1;
            return {};
        }
        // The position just before that piece lies in the previous one, so its segment is the
        // answer.
        return segmentText(*start - 1, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        segment(offset, type, start, end);
        if (*end >= int(shown().size())) {
            *start = *end = -1;
            return {};
        }
        return segmentText(*end, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return segmentText(offset, type, start, end);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int offset) const override
    {
        QRectF box;
        QMetaObject::invokeMethod(input(), "positionToRectangle", Q_RETURN_ARG(QRectF, box), Q_ARG(int, offset));
        if (!input()->window())
            return {};
        const QRectF scene = input()->mapRectToScene(box);
        return {input()->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

    // The actions: a screen reader may put the keyboard focus into it.
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (name == setFocusAction())
            input()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // displayText follows echoMode: what is masked on screen comes out masked here. Reading the
    // text property instead would hand a typed password to the screen reader.
    QString shown() const { return input()->property("displayText").toString(); }

    // The character, word or sentence around `offset`; the whole text for
    // lines and more (the input has one line).
    void segment(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
    {
        const QString all = shown();
        const int size = int(all.size());
        offset = qBound(0, offset, size);
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
            type == QAccessible::NoBoundary || size == 0) {
            *start = 0;
            *end = size;
            return;
        }
        const auto kind = type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                              : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(kind, all);
        // For words in "one two", offset 5 gives 4 to 7, while offset 3 is itself a boundary and
        // gives 3 to 4, the space.
        finder.setPosition(offset);
        *start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
        // toPreviousBoundary may have moved the finder, so it is put back before looking forward.
        finder.setPosition(offset);
        // There is no next boundary from the end of the text; the finder then answers -1 and the
        // size is used.
        const int next = int(finder.toNextBoundary());
        *end = next < 0 ? size : next;
        if (*start < 0)
            *start = 0;
    }
    QString segmentText(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
    {
        segment(offset, type, start, end);
        return shown().mid(*start, *end - *start);
    }
};

QAccessibleInterface *shownTextFactory(const QString &className, QObject *object)
{
    // Qt asks with the class names up the inheritance chain, so a QML type based on TextInput
    // matches as well. Null lets Qt try its other factories.
    if (className != u"QQuickTextInput")
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    // Published only where QML made it accessible and did not leave it out,
    // as Qt Quick's own interface is.
    const QObject *attached = item ? accessibleAttached(item) : nullptr;
    if (!attached || attached->property("ignored").toBool())
        return nullptr;
    return new ShownTextInput(item);
}

} // namespace

void publishShownTextOfInputs()
{
    // Qt ignores a factory it already has, so repeated calls from installKit add nothing.
    QAccessible::installFactory(&shownTextFactory);
}

} // namespace orlix::kit
