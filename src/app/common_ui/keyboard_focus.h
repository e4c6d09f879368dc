#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QQuickItem;

namespace orlix {

// `KeyboardFocus.shown`, attached to an item: whether the item holds the
// active focus and reached it from the keyboard (Tab, Shift+Tab, a shortcut).
// The kit draws its focus ring only then, so a click into a field or a focus
// a page gives its first field draws none, and a person moving with the
// keyboard always sees where they are.
class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KeyboardFocus is only an attached property")
    QML_ATTACHED(orlix::KeyboardFocus)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)

public:
    explicit KeyboardFocus(QObject *attachee);

    static KeyboardFocus *qmlAttachedProperties(QObject *object);

    bool shown() const { return shown_; }

    // Whether the person moves with the keys: from a key press until the
    // next press of a pointer, anywhere in the program. Watched from the
    // first control made on, so the key that opened a page counts.
    static bool keysInUse();

Q_SIGNALS:
    void shownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShown(bool shown);

    QPointer<QQuickItem> item_;
    bool shown_ = false;
};

} // namespace orlix
