#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QQuickItem;

namespace orlix {

// `FocusKeeper`: where the keyboard focus goes back to, and whether it comes
// back with the kit's ring. Focus handed back while the keys are in use
// (KeyboardFocus::keysInUse) comes with a Tab reason, so the ring shows where
// the person is. A control that starts an action from the keyboard (Enter in
// a field, Space on a button) is noted, so that when the action fails the
// focus goes back to it rather than staying on nothing, and the next Tab goes
// on from there; a pointer press forgets it.
class FocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FocusKeeper(QObject *parent = nullptr);
    ~FocusKeeper() override;

    // Gives the item the active focus, with its ring when the keys are in
    // use or `ring` says so.
    Q_INVOKABLE void giveFocus(QQuickItem *item, bool ring = false) const;
    // Whether the item shows the kit's ring now.
    Q_INVOKABLE static bool ringShown(const QQuickItem *item);
    // Whether the item is a control a person can reach with Tab: not nothing,
    // not a window's content nor a page that only holds the focus.
    Q_INVOKABLE static bool isControl(const QQuickItem *item);

    Q_INVOKABLE void noteAction(QQuickItem *control);
    // What a dialog opened now gives the focus back to when it closes: the
    // focused control, else the control whose action led here.
    Q_INVOKABLE QQuickItem *opener(QQuickItem *focused) const;
    // After an error: when the focus is on no control, it goes back to the
    // control of the last keyboard action, with its ring. Answers whether it
    // moved.
    Q_INVOKABLE bool returnAfterError();

    // Up or Down on a row of a list: the focus goes to the next row of the
    // same list in that direction, scrolling a list that makes its rows only
    // as they come into sight; at either end it stays where it is. Answers
    // whether it moved.
    Q_INVOKABLE bool moveInList(QQuickItem *row, bool forward) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> lastAction_;
};

} // namespace orlix
