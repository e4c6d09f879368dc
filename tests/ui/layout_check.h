#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QQuickWindow;

namespace orlix::test {

class KitView;

// What a person would see as wrong in a drawn scene: a visible text that is
// elided or cut short, a text cut by an item that clips it or by the window,
// two visible texts that overlap, and a text or control that lies partly
// over another control. Popups and the overlay count as layers of their own.
QStringList layoutFaults(QQuickWindow &window);

// While one lives, a text whose objectName it names may be cut with an
// ellipsis without that being a layout fault: for the few texts whose screen
// is meant to cut them (one line of a server's text in a row).
class ElisionAllowed {
public:
    explicit ElisionAllowed(QStringList objectNames);
    ~ElisionAllowed();
    ElisionAllowed(const ElisionAllowed &) = delete;
    ElisionAllowed &operator=(const ElisionAllowed &) = delete;

private:
    QStringList before_;
};

// What a person would find hard to read in a drawn scene (`image`, the
// window's picture): a visible text whose colour, at its opacity, reaches
// less than 4.5:1 contrast (3:1 for large text) against what is drawn behind
// it, and a field's hint and error sharing one line.
QStringList readabilityFaults(QQuickWindow &window, const QImage &image);

// The six languages of the interface, in the order the application offers them.
const QStringList &interfaceLanguages();

// Where the scene pictures go: <build>/ui-gallery/<set>/<language>/<name>.png.
QString shotFile(const QString &set, const QString &language, const QString &name);

// Draws the view's scene as it stands, saves the picture and reports every
// layout fault as a test failure naming the language and the scene.
void expectCleanScene(KitView &view, const QString &set, const QString &name);

// Every screen's test calls this: the scene in each of the six languages,
// `afterSwitch` (optional) readying it after each switch. The view's texts are
// left in English.
void expectCleanInAllLanguages(KitView &view, const QString &set, const QString &name,
                               const std::function<void()> &afterSwitch = {});

} // namespace orlix::test
