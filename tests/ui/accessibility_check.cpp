/*
 * Walks a window's two trees and gathers the faults as text. Reader first follows the
 * accessibility tree from the window's interface and notes the shown entries with their items and
 * dialogs; the name checks then run over that list. Last it walks the tree of Qt Quick items and
 * looks up, for those that take the pointer, which entry stands for them. Both later passes rest
 * on what collect stored, so it must run first. A Reader serves one call of faults, since its
 * lists are filled and not cleared.
 */
#include "accessibility_check.h"

#include <QAccessible>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>

namespace orlix::test {

namespace {

// Dialog is not among these roles: checkNames asks for it separately, because a dialog needs a
// name but is not compared with others for a shared one.
bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::Link:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    return QString::number(int(role), 16).prepend(QStringLiteral("role 0x"));
}

// The object QML's `Accessible.…` made for an item, or null where none was.
QObject *accessibleAttached(const QQuickItem *item)
{
    // The class is private to Qt, so it can only be told by its name; the attached object is a
    // QObject child of its item.
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QString describe(const QQuickItem *item)
{
    // An accessibility entry may stand for an object that is no QQuickItem, and then there is no
    // item to describe.
    if (!item)
        return QStringLiteral("(no item)");
    QString name = item->objectName();
    // A type written in QML has a class name such as Card_QMLTYPE_12; the part before the first
    // underscore leaves Card.
    if (name.isEmpty())
        name = QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0);
    // The nearest named ancestor says where it is.
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty()) {
            name += QStringLiteral(" in ") + up->objectName();
            break;
        }
    }
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return name + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// One entry of the accessibility tree. The pointers are borrowed, so they hold only while the
// scene stays as it was when collect ran.
struct Published {
    QAccessibleInterface *face = nullptr;
    QQuickItem *item = nullptr;
    // The dialog it belongs to, or null for the page.
    QQuickItem *layer = nullptr;
};

class Reader {
public:
    explicit Reader(QQuickWindow &window) : window_(window) {}

    QStringList faults()
    {
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&window_);
        if (!root)
            return {QStringLiteral("the window publishes no accessibility interface")};
        // A window that has no title itself is not reported.
        if (root->text(QAccessible::Name).isEmpty() && !window_.title().isEmpty())
            faults_ << QStringLiteral("the window is published without its title");
        collect(root, nullptr, 0);
        checkNames();
        walkPointerItems(window_.contentItem());
        return faults_;
    }

private:
    // Goes depth first and stores a parent before its children. A child that is skipped takes
    // everything below it along.
    void collect(QAccessibleInterface *face, QQuickItem *layer, int depth)
    {
        // Bounds the recursion, whatever shape the tree has.
        if (depth > 256)
            return;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface *child = face->child(i);
            if (!child || child->state().invisible)
                continue;
            auto *item = qobject_cast<QQuickItem *>(child->object());
            // Opacity needs its own test, as an item at opacity 0 still counts as visible in Qt
            // Quick.
            if (item && (!item->isVisible() || item->opacity() < 0.01))
                continue;
            // A dialog is the layer of itself and of all below it, until a dialog nested in it
            // starts another.
            QQuickItem *childLayer = child->role() == QAccessible::Dialog ? item : layer;
            published_ << Published{child, item, childLayer};
            if (item)
                publishedItems_.insert(item, child);
            collect(child, childLayer, depth + 1);
        }
    }

    void checkNames()
    {
        QHash<QString, QQuickItem *> seen;
        for (const Published &entry : std::as_const(published_)) {
            const QAccessible::Role role = entry.face->role();
            if (!isControlRole(role) && role != QAccessible::Dialog)
                continue;
            const QString name = entry.face->text(QAccessible::Name).trimmed();
            if (name.isEmpty() && !framesNamedDialog(entry)) {
                faults_ << QStringLiteral("no name: %1 %2").arg(roleName(role), describe(entry.item));
                continue;
            }
            if (!isControlRole(role))
                continue;
            // With the layer and the role in the key, "Close" on the page does not clash with
            // "Close" in a dialog, nor a button with a link of the same name.
            const QString key = QStringLiteral("%1|%2|%3").arg(quintptr(entry.layer)).arg(int(role)).arg(name);
            // An entry stored without an item reads as null here, just like a missing key, and so
            // is not reported as half of a pair.
            if (QQuickItem *other = seen.value(key); other && !sameRowTwice(other, entry.item)) {
                faults_
                    << QStringLiteral("shared name \"%1\": %2 and %3").arg(name, describe(other), describe(entry.item));
                continue;
            }
            // A repeat that sameRowTwice let through replaces the earlier item, so a third row is
            // compared with the second.
            seen.insert(key, entry.item);
        }
    }

    // A popup's frame cannot be named from QML in Qt 6.4; a named dialog
    // inside it says what the window is.
    bool framesNamedDialog(const Published &frame) const
    {
        if (frame.face->role() != QAccessible::Dialog || !frame.item || !frame.item->inherits("QQuickPopupItem"))
            return false;
        for (const Published &entry : std::as_const(published_)) {
            if (entry.item && entry.item != frame.item && frame.item->isAncestorOf(entry.item) &&
                entry.face->role() == QAccessible::Dialog && !entry.face->text(QAccessible::Name).trimmed().isEmpty())
                return true;
        }
        return false;
    }

    // The line of a list view an item is drawn in, or null outside one.
    static QQuickItem *listLineOf(QQuickItem *item)
    {
        // Delegates sit in the view's content item, whose parent is the view. For button, row,
        // content, view the climb stops at row, the item whose grandparent is the view.
        for (QQuickItem *up = item; up && up->parentItem(); up = up->parentItem()) {
            QQuickItem *content = up->parentItem();
            if (content->parentItem() && content->parentItem()->inherits("QQuickItemView"))
                return up;
        }
        return nullptr;
    }

    // What a screen reader can tell of a list line: the names of the controls in it.
    QStringList lineNames(QQuickItem *line) const
    {
        QStringList names;
        for (const Published &entry : std::as_const(published_)) {
            if (entry.item && (entry.item == line || line->isAncestorOf(entry.item)))
                names << entry.face->text(QAccessible::Name).trimmed();
        }
        return names;
    }

    // Two lines of one list that show the same data may read the same: the
    // screen reader tells them apart by their place in the list, as the eye does.
    bool sameRowTwice(QQuickItem *a, QQuickItem *b) const
    {
        QQuickItem *lineA = listLineOf(a);
        QQuickItem *lineB = listLineOf(b);
        // One shared parent means one list. Two equal names within a single row stay a fault, as
        // lineA and lineB are then the same.
        if (!lineA || !lineB || lineA == lineB || lineA->parentItem() != lineB->parentItem())
            return false;
        // Order counts. Two rows reading "Berlin, Connect" are equal; with "Paris, Connect" as the
        // second they differ, and the shared "Connect" is reported.
        return lineNames(lineA) == lineNames(lineB);
    }

    // Judges the item alone, not its parents or child items. Mouse areas that accept no button and
    // read-only text fields do not count.
    static bool takesPointer(const QQuickItem *item)
    {
        if (!item->isEnabled())
            return false;
        if (item->inherits("QQuickMouseArea"))
            return item->acceptedMouseButtons() != Qt::NoButton;
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return !item->property("readOnly").toBool();
        for (const QObject *child : item->children()) {
            if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
                return true;
        }
        return false;
    }

    void walkPointerItems(QQuickItem *item)
    {
        if (!item || !item->isVisible() || item->opacity() < 0.01)
            return;
        // An item with no area cannot be hit, so nobody has to own it; its children are still
        // walked, as they may reach outside it.
        if (takesPointer(item) && !window_.contentItem()->mapRectFromItem(item, item->boundingRect()).isEmpty())
            checkOwner(item);
        for (QQuickItem *child : item->childItems())
            walkPointerItems(child);
    }

    // The pointer place belongs to the nearest item above it that says what
    // it is for a screen reader.
    void checkOwner(QQuickItem *item)
    {
        // The search starts at the item itself, and the first one with an attached object settles
        // the result. Items without one are passed over.
        for (QQuickItem *up = item; up; up = up->parentItem()) {
            QObject *attached = accessibleAttached(up);
            if (!attached)
                continue;
            // Ends the search without a fault, so nothing further up is asked.
            if (attached->property("ignored").toBool())
                return;
            QAccessibleInterface *face = publishedItems_.value(up);
            if (face && isControlRole(face->role()))
                return;
            if (!face && up->isVisible())
                faults_ << QStringLiteral("not published: ") + describe(up);
            else if (face)
                faults_ << QStringLiteral("takes the pointer but is no control (%1): %2")
                               .arg(roleName(face->role()), describe(item));
            return;
        }
        // Reached only when neither the item nor any ancestor has an attached object, as with a
        // bare mouse area in plain rectangles.
        faults_ << QStringLiteral("takes the pointer with no role: ") + describe(item);
    }

    QQuickWindow &window_;
    QList<Published> published_;
    // Finds the entry of an item for checkOwner. Entries without an item are in published_ alone.
    QHash<QQuickItem *, QAccessibleInterface *> publishedItems_;
    QStringList faults_;
};

} // namespace

QStringList accessibilityFaults(QQuickWindow &window)
{
    // Accessibility is normally inactive until an assistive tool asks for it, so it is switched on
    // before the first query. It is not switched off again.
    if (!QAccessible::isActive())
        QAccessible::setActive(true);
    return Reader(window).faults();
}

} // namespace orlix::test
