/*
 * Decides which item gets the keyboard focus after a dialog, a failed action or an arrow key in a
 * list. An application-wide event filter watches for pointer presses, which clear the control
 * remembered by noteAction(); opener() and returnAfterError() fall back on that control while it
 * is still in a window and visible. List movement finds the row's list, gathers rows of the same
 * role, picks the nearest one in the wanted direction by position, and scrolls step by step when
 * none exists yet.
 */
#include "app/common_ui/focus_keeper.h"

#include "app/common_ui/keyboard_focus.h"

#include <QGuiApplication>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace orlix {

namespace {

// The list a row stands in: its nearest scrolling or stacking ancestor (a
// list view, a column of rows), else the whole window.
QQuickItem *listOf(QQuickItem *row)
{
    // The nearest match wins: for a row in a column inside a scrolling view the list is the
    // column, and scrollOn() then does nothing.
    QQuickItem *top = row;
    for (QQuickItem *up = row->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable") || up->inherits("QQuickBasePositioner"))
            return up;
        top = up;
    }
    return top;
}

// Positions are compared inside what scrolls, so scrolling moves none.
QQuickItem *frameOf(QQuickItem *list)
{
    // An item without this property gives a null pointer, and positions are then taken relative to
    // the list itself.
    auto *content = list->property("contentItem").value<QQuickItem *>();
    return content ? content : list;
}

void collectRows(QQuickItem *item, int role, QList<QQuickItem *> &rows)
{
    // Leaves out the whole subtree, not just this item.
    if (!item->isVisible() || !item->isEnabled())
        return;
    const QVariant itemRole = item->property("accessibleRole");
    // The validity test matters because a missing role converts to 0 and would match a starting
    // row that has no role either.
    if (item->activeFocusOnTab() && itemRole.isValid() && itemRole.toInt() == role)
        rows << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectRows(child, role, rows);
}

QQuickItem *nextRow(QQuickItem *row, QQuickItem *list, bool forward)
{
    QList<QQuickItem *> rows;
    collectRows(list, row->property("accessibleRole").toInt(), rows);
    QQuickItem *frame = frameOf(list);
    const double mine = row->mapToItem(frame, QPointF(0, 0)).y();
    QQuickItem *best = nullptr;
    double bestY = 0;
    for (QQuickItem *candidate : std::as_const(rows)) {
        if (candidate == row)
            continue;
        const double y = candidate->mapToItem(frame, QPointF(0, 0)).y();
        // The half pixel keeps rows at practically the same height from counting as next. With
        // rows at 0, 40 and 80, going forward from 40 leaves only 80, and going back only 0.
        const bool beyond = forward ? y > mine + 0.5 : y < mine - 0.5;
        if (beyond && (!best || (forward ? y < bestY : y > bestY))) {
            best = candidate;
            bestY = y;
        }
    }
    return best;
}

// One step of scrolling toward the rows not made yet; false at the end.
bool scrollOn(QQuickItem *list, double step, bool forward)
{
    if (!list->inherits("QQuickFlickable"))
        return false;
    const double y = list->property("contentY").toDouble();
    const double origin = list->property("originY").toDouble();
    const double least = origin - list->property("topMargin").toDouble();
    // With an origin and margins of 0, content of 500 and a height of 200, the furthest position
    // is 300: from 280 a step of 40 stops at 300, and the next call returns false. The outer max
    // covers content shorter than the view.
    const double most = std::max(least, origin + list->property("contentHeight").toDouble() +
                                            list->property("bottomMargin").toDouble() - list->height());
    const double wanted = forward ? std::min(most, y + step) : std::max(least, y - step);
    if (std::abs(wanted - y) < 0.5)
        return false;
    list->setProperty("contentY", wanted);
    // Makes the list create the rows for the new position at once, so that the next search can
    // find them. A plain Flickable lacks the method, hence the lookup.
    if (list->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(list, "forceLayout");
    return true;
}

} // namespace

FocusKeeper::FocusKeeper(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

FocusKeeper::~FocusKeeper()
{
    // The application may already be gone when this object is destroyed.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // The person moved on with the pointer: a later failure is not the
        // noted control's.
        lastAction_.clear();
        break;
    default:
        break;
    }
    // The filter only watches; the base class returns false, so the event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

void FocusKeeper::giveFocus(QQuickItem *item, bool ring) const
{
    if (item)
        item->forceActiveFocus(KeyboardFocus::keysInUse() || ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

bool FocusKeeper::ringShown(const QQuickItem *item)
{
    // Passing false looks up an existing attached object without creating one, so asking does not
    // change the item.
    const auto *attached = qobject_cast<KeyboardFocus *>(qmlAttachedPropertiesObject<KeyboardFocus>(item, false));
    return attached && attached->shown();
}

bool FocusKeeper::isControl(const QQuickItem *item)
{
    return item && item->window() && item != item->window()->contentItem() && item->activeFocusOnTab();
}

void FocusKeeper::noteAction(QQuickItem *control)
{
    // Only the latest control is kept, through a weak pointer that turns null if the item is
    // destroyed.
    lastAction_ = control;
}

QQuickItem *FocusKeeper::opener(QQuickItem *focused) const
{
    if (isControl(focused))
        return focused;
    if (lastAction_ && lastAction_->window() && lastAction_->isVisible())
        return lastAction_;
    // May be null or an item that is not a control, so the caller can get back just what it passed
    // in.
    return focused;
}

bool FocusKeeper::returnAfterError()
{
    QQuickItem *control = lastAction_;
    if (!control || !control->window() || !control->isVisible())
        return false;
    // A control that already has the focus keeps it, so someone who has moved on is not pulled
    // back.
    if (isControl(control->window()->activeFocusItem()))
        return false;
    control->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

bool FocusKeeper::moveInList(QQuickItem *row, bool forward) const
{
    if (!row)
        return false;
    QQuickItem *list = listOf(row);
    const double before = list->property("contentY").toDouble();
    // One row height per step keeps rows from being jumped over; the minimum of 20 still makes
    // progress for a row of no height.
    const double step = std::max(20.0, row->height());
    // A list made while shown has no row beyond its edge until it scrolls
    // there; the bound keeps a list that never ends from holding the key.
    QQuickItem *next = nextRow(row, list, forward);
    // With rows 40 high, the 200 tries cover at most 8000 pixels.
    for (int tries = 0; !next && tries < 200 && scrollOn(list, step, forward); ++tries)
        next = nextRow(row, list, forward);
    if (!next) {
        if (list->inherits("QQuickFlickable"))
            list->setProperty("contentY", before);
        return false;
    }
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace orlix
