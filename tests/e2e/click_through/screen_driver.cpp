/*
 * Finds items in a running Qt Quick window by objectName and acts on them through the separate
 * xdotool program. Lookups walk the visual item tree afresh at each call, so no item pointer is
 * kept between steps. A click turns the item's centre into screen coordinates and hands them to
 * xdotool, whose wrapper then runs the event loop briefly so the window can react. Waiting steps
 * poll a condition between short runs of that same loop. A failed step returns false and leaves
 * its reason in a shared error string, which later successes do not clear, so read it right after
 * the failure.
 */
#include "e2e/click_through/screen_driver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace orlix::test {

namespace {

// isVisible() already accounts for hidden parents, but opacity() is the item's own value, so a
// parent's transparency is not considered here.
bool isShown(const QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

// Pumps the event loop for `ms`, so the window keeps answering the X server
// while another program acts on it.
void pump(int ms)
{
    // The loop is also the timer's context object, so if exec() ends early the pending quit is
    // dropped along with it.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Only a reference to the window is kept, so the window must outlive the driver.
ScreenDriver::ScreenDriver(QQuickWindow &window, QString shots) : window_(window), shots_(std::move(shots))
{
    QDir().mkpath(shots_);
    // Pictures of an earlier run would mix with this run's.
    for (const QString &old : QDir(shots_).entryList({QStringLiteral("*.png")}, QDir::Files))
        QFile::remove(QDir(shots_).filePath(old));
}

QQuickItem *ScreenDriver::find(const QString &objectName) const
{
    const QList<QQuickItem *> items = all(objectName);
    for (QQuickItem *item : items) {
        if (isShown(item))
            return item;
    }
    return nullptr;
}

QList<QQuickItem *> ScreenDriver::all(const QString &objectName) const
{
    // What is drawn: the item tree under the window's content item (items a
    // repeater makes are not QObject children of the window).
    QList<QQuickItem *> found;
    // Taking from the front and appending children at the back walks the tree level by level, so
    // find() prefers the match nearest the root.
    QList<QQuickItem *> pending{window_.contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == objectName)
            found.append(item);
        pending.append(item->childItems());
    }
    return found;
}

QString ScreenDriver::page() const
{
    auto *stack = window_.findChild<QQuickItem *>(QStringLiteral("pageStack"));
    auto *top = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    const QString name = top ? top->objectName() : QString();
    // The five characters cut off are the prefix itself: "page:/home" gives "/home". No stack, no
    // current item or another name gives an empty path.
    return name.startsWith(u"page:") ? name.mid(5) : QString();
}

QString ScreenDriver::text(const QString &objectName) const
{
    const QQuickItem *item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

bool ScreenDriver::waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // pumping, even with a limit of zero.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        pump(25);
    }
    return true;
}

bool ScreenDriver::waitForPage(const QString &path, std::chrono::milliseconds limit)
{
    const bool shown = waitFor([&] { return page() == path; }, limit);
    if (!shown)
        lastError_ = QStringLiteral("the page %1 did not show (shown: \"%2\")").arg(path, page());
    return shown;
}

bool ScreenDriver::waitForExposed(QWindow *window, std::chrono::milliseconds limit)
{
    const bool exposed = window && waitFor([window] { return window->isExposed(); }, limit);
    if (!exposed)
        lastError_ = QStringLiteral("the window was not shown on the X server");
    return exposed;
}

bool ScreenDriver::waitForItem(const QString &objectName, std::chrono::milliseconds limit)
{
    const bool shown = waitFor([&] { return find(objectName) != nullptr; }, limit);
    if (!shown)
        lastError_ = QStringLiteral("%1 did not show on %2").arg(objectName, page());
    return shown;
}

bool ScreenDriver::click(const QString &objectName)
{
    // A page that is still sliding in drops the press, as it would a person's.
    waitFor(
        [this] {
            const QQuickItem *stack = window_.findChild<QQuickItem *>(QStringLiteral("pageStack"));
            return !stack || !stack->property("busy").toBool();
        },
        std::chrono::seconds(10));
    // Looked up only after the wait, because an item on a sliding page changes its position. The
    // wait's result is ignored: after ten seconds the click is tried anyway.
    QQuickItem *item = find(objectName);
    if (!item) {
        lastError_ = QStringLiteral("nothing visible to click named %1 on %2").arg(objectName, page());
        // Listing the hidden matches tells a missing item apart from one that is invisible,
        // transparent or without size.
        const QList<QQuickItem *> hidden = all(objectName);
        for (const QQuickItem *match : hidden)
            lastError_ += QStringLiteral("; one is there: visible %1, opacity %2, %3 x %4")
                              .arg(match->isVisible())
                              .arg(match->opacity())
                              .arg(match->width())
                              .arg(match->height());
        return false;
    }
    const QPointF centre = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
    return clickAt(centre.toPoint());
}

bool ScreenDriver::clickAt(QPoint global, int button)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QString::number(button)});
}

bool ScreenDriver::type(const QString &text)
{
    // The "--" ends the options, so text starting with a dash is still typed. At 20 ms a
    // character, about 500 characters would use up the ten seconds xdotool() allows.
    return xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), text});
}

bool ScreenDriver::key(const QStringList &keys)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--")} + keys);
}

bool ScreenDriver::focusWindow()
{
    const bool focused = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                  QString::number(static_cast<qulonglong>(window_.winId()))});
    // The X server's focus change reaches Qt as an event, so the window counts as active only once
    // the loop has handled it.
    return focused && waitFor([this] { return window_.isActive(); }, std::chrono::seconds(30));
}

bool ScreenDriver::drag(QPoint from, QPoint to, int steps)
{
    if (!xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                  QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing keeps the fractions and makes the last step land exactly on
        // `to`: for 220 pixels in 12 steps, the first offset is 18 and the last 220.
        const QPoint at = from + (to - from) * step / steps;
        if (!xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})) {
            // The X server keeps the button down after xdotool exits, so without this release
            // every later move would go on dragging.
            xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            return false;
        }
    }
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

QList<QQuickItem *> ScreenDriver::findAll(const QString &objectName) const
{
    QList<QQuickItem *> shown;
    for (QQuickItem *item : all(objectName)) {
        if (isShown(item))
            shown.append(item);
    }
    return shown;
}

QString ScreenDriver::shot(const QString &name)
{
    // What the last step changed is drawn before the picture is taken.
    pump(300);
    // The counter is raised first and padded to two digits, giving names like "01-tickets.png"
    // that sort in the order taken.
    const QString path =
        QDir(shots_).filePath(QStringLiteral("%1-%2.png").arg(++shotCount_, 2, 10, QLatin1Char('0')).arg(name));
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window 0 stands for the whole screen. A failed save is only recorded in lastError_; the path
    // is returned either way.
    if (!screen || !screen->grabWindow(0).save(path))
        lastError_ = QStringLiteral("could not save %1").arg(path);
    return path;
}

bool ScreenDriver::xdotool(const QStringList &arguments)
{
    // Waited for without running the event loop: what xdotool does to the
    // window queues at the X server until the window reads it, and a nested
    // loop would end early when a click quits the application.
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool finished = process.waitForFinished(10000);
    if (!finished) {
        process.kill();
        // Gives the killed process up to a second to end before the QProcess object is destroyed.
        process.waitForFinished(1000);
    }
    // The exit code means something only after a normal exit, so a crash is checked for first.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        lastError_ = QStringLiteral("xdotool %1 failed: %2 %3")
                         .arg(arguments.join(u' '), process.errorString(),
                              QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    // The window handles what the X server now sends it.
    pump(50);
    return true;
}

} // namespace orlix::test
