#pragma once

#include "app/l10n/localized_texts.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <memory>

namespace orlix::test {

// Records every warning and error Qt reports while it lives (QML, images,
// SVG, fonts), and passes them on to the previous handler.
class WarningRecorder {
public:
    WarningRecorder();
    ~WarningRecorder();
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    QStringList warnings() const;
    void clear();
};

// One QML scene over the kit: an engine readied by installKit with the
// interface texts exposed, an offscreen window, and the root item made from
// QML text that imports Orlix.App.
class KitView {
public:
    explicit KitView(int width = 400, int height = 300);
    ~KitView();

    // Makes the root item from `qml` (a whole file's text); answers it, or
    // null with the errors in `errors()`.
    QQuickItem *load(const QString &qml);
    QQuickItem *root() const { return root_; }
    QString errors() const { return errors_; }

    // The first item (the root included) with this objectName.
    QQuickItem *find(const QString &objectName) const;
    template <typename T = QObject>
    T *findObject(const QString &objectName) const
    {
        return root_ ? root_->findChild<T *>(objectName) : nullptr;
    }

    void click(QQuickItem *item, QPointF at = QPointF(-1, -1));
    void hover(QQuickItem *item);
    // Runs the event loop until the scene has been drawn; `ms` more of
    // animations may pass (with a little real time).
    void settle(int ms = 0);
    QImage grab();

    QQuickWindow &window() { return *window_; }
    QQmlEngine &engine() { return *engine_; }
    LocalizedTexts &texts() { return *texts_; }

private:
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<LocalizedTexts> texts_;
    QPointer<QQuickItem> root_;
    QString errors_;
};

} // namespace orlix::test
