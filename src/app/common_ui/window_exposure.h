#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QQuickItem;
class QWindow;

namespace orlix {

// `WindowExposure.exposed`, attached to any item: whether the item's window is
// on screen. An animation bound to an item's visibility alone keeps running
// behind a hidden or minimised window and wakes the process for nothing;
// animations bind `running` to this as well.
class WindowExposure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("WindowExposure is only an attached property")
    QML_ATTACHED(orlix::WindowExposure)
    Q_PROPERTY(bool exposed READ exposed NOTIFY exposedChanged FINAL)

public:
    explicit WindowExposure(QObject *attachee);

    static WindowExposure *qmlAttachedProperties(QObject *object);

    bool exposed() const { return exposed_; }

Q_SIGNALS:
    void exposedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWindow *window);
    void update();

    QPointer<QQuickItem> item_;
    QPointer<QWindow> window_;
    bool exposed_ = false;
};

} // namespace orlix
