#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QQuickItem;
class QQuickWindow;
class QWindow;

namespace orlix::test {

// Drives the application's window the way a person does: the pointer and the
// keyboard go through the X server (xdotool), never as events posted into Qt,
// so what is clicked is what is drawn on top at that place. Items are found
// by their objectName among the visible ones; every step can leave a picture
// of the whole screen, the tray included.
class ScreenDriver {
public:
    // `shots`: the folder the pictures go to (made when missing).
    ScreenDriver(QQuickWindow &window, QString shots);

    // The first visible item of that objectName, or null.
    QQuickItem *find(const QString &objectName) const;
    // The path of the page on top of the root view's stack ("/home"), or empty.
    QString page() const;
    // The text an item shows ("text" property), or empty when there is none.
    QString text(const QString &objectName) const;

    // Runs the event loop until `done` answers true; false when the time ran
    // out. The limits guard against a hang and are long enough for a loaded
    // two-core machine, where one step may take many seconds.
    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(60));
    bool waitForPage(const QString &path, std::chrono::milliseconds limit = std::chrono::seconds(60));
    bool waitForItem(const QString &objectName, std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Until the window (a menu's, say) is mapped and drawn on the X server:
    // a click before that goes to whatever lies below it.
    bool waitForExposed(QWindow *window, std::chrono::milliseconds limit = std::chrono::seconds(60));

    // Moves the pointer to the item's centre and presses the button there;
    // false when the item is not visible or xdotool failed.
    bool click(const QString &objectName);
    bool clickAt(QPoint global, int button = 1);
    // Types into whatever has the keyboard.
    bool type(const QString &text);
    bool key(const QStringList &keys);
    // Gives the window the keyboard (there is no window manager to do it).
    bool focusWindow();
    // Presses the left button at `from`, moves to `to` in `steps` steps (the
    // window handles each one) and lets go there.
    bool drag(QPoint from, QPoint to, int steps = 8);
    // Every visible item of that objectName.
    QList<QQuickItem *> findAll(const QString &objectName) const;

    // Saves the screen as NN-name.png in the folder; answers the file path.
    QString shot(const QString &name);
    // What went wrong last, for the test's failure message.
    QString lastError() const { return lastError_; }

private:
    // Every item of that objectName in the window, shown or not.
    QList<QQuickItem *> all(const QString &objectName) const;
    bool xdotool(const QStringList &arguments);

    QQuickWindow &window_;
    QString shots_;
    int shotCount_ = 0;
    QString lastError_;
};

} // namespace orlix::test
