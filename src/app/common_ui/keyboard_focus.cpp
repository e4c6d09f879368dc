/*
 * Tracks keyboard use with two separate event filters. One sits on the application and remembers
 * whether a key or a pointer was pressed last; the other sits on the attached item and derives
 * `shown` from the reason of its focus events. The first attached object made while an application
 * exists installs the application's filter.
 */
#include "app/common_ui/keyboard_focus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QQuickItem>

namespace orlix {

namespace {

bool keysPressedLast = false;

// Sees every key and pointer press of the program before it is delivered.
class InputWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            keysPressedLast = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            keysPressedLast = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchInput()
{
    // The application owns the watch, and QPointer turns null when it is deleted, so a later
    // application in the same process gets a new one.
    static QPointer<InputWatch> watch;
    QCoreApplication *application = QCoreApplication::instance();
    if (watch || !application)
        return;
    watch = new InputWatch(application);
    application->installEventFilter(watch);
}

} // namespace

// An attachee that is not a QQuickItem leaves item_ null: no filter is installed and `shown` stays
// false.
KeyboardFocus::KeyboardFocus(QObject *attachee) : QObject(attachee), item_(qobject_cast<QQuickItem *>(attachee))
{
    watchInput();
    if (item_)
        item_->installEventFilter(this);
}

bool KeyboardFocus::keysInUse()
{
    return keysPressedLast;
}

KeyboardFocus *KeyboardFocus::qmlAttachedProperties(QObject *object)
{
    return new KeyboardFocus(object);
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == item_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The window losing or regaining activation leaves the mark as it
        // was: the person did not move.
        if (reason != Qt::ActiveWindowFocusReason) {
            // Losing focus clears the mark even when Tab caused it, since the reason counts only
            // on FocusIn.
            const bool fromKeys =
                event->type() == QEvent::FocusIn &&
                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
            setShown(fromKeys);
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
}

} // namespace orlix
